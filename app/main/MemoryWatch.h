// Memory over a long bot run: a sample every few level ends from the end of the warm-up on. The
// summary gives the figures at the first and the last sample and the growth from the first on, as the
// least-squares slope over all of them: levels differ in what they load, so two samples alone would
// mislead.
#pragma once

#include "app/main/MemoryUse.h"

#include <string>
#include <vector>

namespace wh::app {

class MemoryWatch {
public:
    struct Sample {
        int Levels = 0; // level ends played when it was taken
        MemoryUse Use;
    };

    // A sample after `from` level ends (the warm-up; at least 1) and every `every` (at least 1) after it.
    MemoryWatch(int every, int from);

    bool Due(int levels) const { return levels >= _from && (levels - _from) % _every == 0; }
    // Keeps the sample and returns its line ("soak: after 50 levels: resident 13948 KiB, heap 4790 KiB").
    std::string Add(int levels, MemoryUse use);
    const std::vector<Sample>& Samples() const { return _samples; }

    // Bytes per 100 levels from the first sample on: 0 with fewer than two samples, or when the figure is
    // not known on this platform.
    double ResidentGrowth() const;
    double HeapGrowth() const;

    // "soak: 1000 levels, resident after 50 levels 13.6 MiB, after 1000 13.7 MiB, growth 2.1 KiB per 100
    // levels; heap ..."; says so when no sample was taken.
    std::string Summary(int levels) const;

private:
    double Growth(int64_t MemoryUse::*field) const;
    std::string Figure(const char* name, int64_t MemoryUse::*field) const;

    int _every;
    int _from;
    std::vector<Sample> _samples;
};

} // namespace wh::app
