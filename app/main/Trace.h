// The run's trace: what the game did, as JSON lines, one event per line with its frame number.
#pragma once

#include "app/main/TraceHash.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace wh::app {

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens (truncates) the file; false with a reason when it cannot.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return _file != nullptr; }

    using Value = std::variant<int64_t, double, std::string>;
    using Field = std::pair<std::string, Value>;
    // {"frame": frame, "event": event, <fields...>}; nothing when not open.
    void Write(uint64_t frame, std::string_view event, const std::vector<Field>& fields = {});
    // Closes the file; false with a reason when a line could not be written (a full disk, say), so that a
    // run with a broken trace does not end as a success.
    bool Close(std::string& error);
    // The hash of the frame events written since Open.
    const TraceHash& Hash() const { return _hash; }

private:
    std::FILE* _file = nullptr;
    std::string _path;
    int _writeErrno = 0; // the first write failure
    TraceHash _hash;
};

} // namespace wh::app
