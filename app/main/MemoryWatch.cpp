/*
 * Keeps memory samples by level count and turns them into text. Add stores a sample, Growth fits a
 * line through all of them, and Summary joins the first and last figures with that slope. A
 * pointer to member picks the resident or the heap figure, so both share the same code. Values
 * stay in bytes until they are printed, and a negative one means unknown.
 */
#include "app/main/MemoryWatch.h"

#include <algorithm>
#include <cstdio>

namespace wh::app {
namespace {

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string MiB(int64_t bytes) {
    return bytes < 0 ? std::string("unknown")
                     : Format("%.1f MiB", static_cast<double>(bytes) / (1024 * 1024));
}

// Adding 512 rounds to the nearest KiB: 1535 bytes give 1 and 1536 give 2.
std::string KiB(int64_t bytes) {
    return bytes < 0 ? std::string("unknown") : std::to_string((bytes + 512) / 1024) + " KiB";
}

} // namespace

// An interval of at least 1 keeps the remainder in Due from dividing by zero.
MemoryWatch::MemoryWatch(int every, int from) : _every(std::max(every, 1)), _from(std::max(from, 1)) {}

std::string MemoryWatch::Add(int levels, MemoryUse use) {
    _samples.push_back({levels, use});
    return "soak: after " + std::to_string(levels) + " levels: resident " + KiB(use.ResidentBytes) +
           ", heap " + KiB(use.HeapBytes);
}

// The slope is the sum of dx * dy over the sum of dx * dx, times 100. For 1000 bytes at 50 levels
// and 2000 at 100, that is 25000 / 1250 = 20 bytes a level, so 2000. One unknown sample makes the
// whole result 0.
double MemoryWatch::Growth(int64_t MemoryUse::*field) const {
    const size_t n = _samples.size();
    if (n < 2) return 0;
    double meanX = 0, meanY = 0;
    for (const Sample& s : _samples) {
        if (s.Use.*field < 0) return 0;
        meanX += s.Levels;
        meanY += static_cast<double>(s.Use.*field);
    }
    meanX /= static_cast<double>(n);
    meanY /= static_cast<double>(n);
    double xy = 0, xx = 0;
    for (const Sample& s : _samples) {
        const double dx = s.Levels - meanX;
        xy += dx * (static_cast<double>(s.Use.*field) - meanY);
        xx += dx * dx;
    }
    // xx is 0 when the samples all have the same level count, which has no slope.
    return xx > 0 ? xy / xx * 100 : 0;
}

double MemoryWatch::ResidentGrowth() const {
    return Growth(&MemoryUse::ResidentBytes);
}

double MemoryWatch::HeapGrowth() const {
    return Growth(&MemoryUse::HeapBytes);
}

// Needs at least one sample, which Summary checks first.
std::string MemoryWatch::Figure(const char* name, int64_t MemoryUse::*field) const {
    const Sample& first = _samples.front();
    const Sample& last = _samples.back();
    std::string text = std::string(name) + " after " + std::to_string(first.Levels) + " levels " +
                       MiB(first.Use.*field) + ", after " + std::to_string(last.Levels) + " " +
                       MiB(last.Use.*field);
    // Growth returns 0 for too few samples, which would read as no growth, so the phrase is left
    // out then.
    if (first.Use.*field >= 0 && _samples.size() >= 2)
        text += ", growth " + Format("%.1f", Growth(field) / 1024) + " KiB per 100 levels";
    return text;
}

std::string MemoryWatch::Summary(int levels) const {
    std::string text = "soak: " + std::to_string(levels) + " levels, ";
    if (_samples.empty())
        return text + "no memory sample (the first is taken after " + std::to_string(_from) + " levels)";
    return text + Figure("resident", &MemoryUse::ResidentBytes) + "; " +
           Figure("heap", &MemoryUse::HeapBytes);
}

} // namespace wh::app
