#include "app/main/Trace.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

namespace wh::app {

Trace::~Trace() {
    if (_file) std::fclose(_file);
}

bool Trace::Open(const std::string& path, std::string& error) {
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = "cannot write the trace " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

namespace {
void WriteLine(std::FILE* file, const nlohmann::ordered_json& line) {
    // Invalid UTF-8 in a log line must not end the run.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fputs(text.c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
}
} // namespace

void Trace::Write(uint64_t frame, std::string_view event, const std::vector<Field>& fields) {
    if (!_file) return;
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["event"] = event;
    for (const auto& [key, value] : fields) {
        if (const auto* number = std::get_if<int64_t>(&value))
            line[key] = *number;
        else
            line[key] = std::get<std::string>(value);
    }
    WriteLine(_file, line);
}

} // namespace wh::app
