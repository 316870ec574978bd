// A fingerprint of what a run did: a 64-bit FNV-1a hash of the trace's frame events, line by line as the
// trace writes them. Log lines are left out: they name files and folders, which differ between machines
// and the browser, while the events they come with are counted anyway. The same input script, level and
// seed give the same hash on every platform, which tests/data/trace-hash.txt pins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wh::app {

class TraceHash {
public:
    // Whether an event of this name counts.
    static bool Counts(std::string_view event) { return event != "log"; }

    // Adds one line of the trace (without its line end).
    void Add(std::string_view line);
    uint64_t Value() const { return _value; }
    // 16 lower-case hex digits.
    std::string Hex() const;

private:
    uint64_t _value = 14695981039346656037ull; // the FNV-1a offset basis
};

} // namespace wh::app
