/*
 * Writes each event as one JSON line, flushes it, and feeds the counted ones to the run's hash. A
 * failed write does not stop the run: its errno is kept until Close, which reports it.
 */
#include "app/main/Trace.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace wh::app {

Trace::~Trace() {
    if (_file) std::fclose(_file);
}

bool Trace::Open(const std::string& path, std::string& error) {
    _path = path;
    _writeErrno = 0;
    _hash = TraceHash();
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = "cannot write the trace " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

namespace {
// False when the line did not reach the file.
bool WriteLine(std::FILE* file, const std::string& text) {
    const bool ok = std::fputs(text.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
    // Flushes even after a failed put, so a full disk shows up at the line that hit it instead of
    // staying in the buffer.
    return std::fflush(file) == 0 && ok;
}
} // namespace

bool Trace::Close(std::string& error) {
    if (!_file) return true;
    const bool closed = std::fclose(_file) == 0;
    // Keeps the first failure, and EIO stands in when errno is unset, since 0 means success here.
    if (!closed && _writeErrno == 0) _writeErrno = errno ? errno : EIO;
    _file = nullptr;
    if (_writeErrno == 0) return true;
    error = "cannot write the trace " + _path + ": " + std::strerror(_writeErrno);
    return false;
}

void Trace::Write(uint64_t frame, std::string_view event, const std::vector<Field>& fields) {
    if (!_file) return;
    // The ordered kind keeps fields in the order given; sorted keys would change the text and so
    // the hash.
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["event"] = event;
    for (const auto& [key, value] : fields) {
        if (const auto* number = std::get_if<int64_t>(&value))
            line[key] = *number;
        else if (const auto* real = std::get_if<double>(&value))
            line[key] = *real;
        else
            line[key] = std::get<std::string>(value);
    }
    // Invalid UTF-8 in a log line must not end the run.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // Hashes the exact text before the write, so a failed write does not alter the hash.
    if (TraceHash::Counts(event)) _hash.Add(text);
    if (!WriteLine(_file, text) && _writeErrno == 0) _writeErrno = errno ? errno : EIO;
}

} // namespace wh::app
