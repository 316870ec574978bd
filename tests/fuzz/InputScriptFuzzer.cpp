// libFuzzer target: the input-script reader. Besides any sanitizer report, it stops when a refused script
// has no reason or touched the result, or when an accepted one is not in frame order.
#include "engine/input/InputScript.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition, const char* what, const std::string& detail = {}) {
    if (condition) return;
    std::fprintf(stderr, "input-script fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using wh::input::InputScript;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    script.Events.resize(1); // a refused script leaves this untouched
    std::string error;
    if (!InputScript::Parse(text, "fuzz.jsonl", script, error)) {
        Require(!error.empty(), "a bad script was refused without a reason");
        Require(error.rfind("fuzz.jsonl:", 0) == 0, "the error does not name the script", error);
        Require(script.Events.size() == 1, "a refused script changed the result", error);
        return 0;
    }
    for (size_t i = 1; i < script.Events.size(); ++i)
        Require(script.Events[i - 1].Frame <= script.Events[i].Frame, "events out of frame order");
    return 0;
}
