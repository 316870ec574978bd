// libFuzzer target: the preferences reader, on text (prefs::Parse) and as the file store reads a file it
// finds at start-up. Besides any sanitizer report, it stops when a failure has no reason, when what was read
// does not come back the same after a save and a new read, or when the file store loses what it read.
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>

namespace wh::fuzz {
namespace {

using Values = std::map<std::string, int, std::less<>>;

void Require(bool condition, const char* what, const std::string& detail = {}) {
    if (condition) return;
    std::fprintf(stderr, "prefs fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// The file store's folder, removed when the fuzzer exits.
struct Folder {
    std::string Path;
    Folder() {
        // /dev/shm where there is one: the file store writes and syncs a file on every input.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        Path = (base / ("wh_fuzz_prefs_" + std::to_string(getpid()))).string();
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
};

void CheckText(std::string_view text) {
    Values values;
    std::string error;
    if (!prefs::Parse(text, values, error)) {
        Require(!error.empty(), "a damaged text was refused without a reason");
        return;
    }
    for (const auto& [key, value] : values) {
        std::string back;
        Require(prefs::UnescapeKey(prefs::EscapeKey(key), back) && back == key,
                "a key does not survive escaping", key);
    }
    Values again;
    const std::string written = prefs::Serialize(values);
    Require(prefs::Parse(written, again, error), "a written text does not read back", error + "\n" + written);
    Require(again == values, "a written text reads back different values", written);
}

// The store reads whatever file it finds; what it keeps must survive its own save.
void CheckFileStore(std::string_view text) {
    static const Folder scratch;
    const std::string& folder = scratch.Path;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/prefs.txt", std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    Values kept;
    {
        prefs::FileStore store(folder);
        kept = store.Values();
        store.SetInt("fuzz_written", 1);
        store.Save();
        kept["fuzz_written"] = 1;
    }
    prefs::FileStore reread(folder);
    Require(reread.Values() == kept, "the file store lost values across a save");
}

} // namespace
} // namespace wh::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        wh::Log::SetConsoleEnabled(false);
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    wh::fuzz::CheckText(text);
    wh::fuzz::CheckFileStore(text);
    return 0;
}
