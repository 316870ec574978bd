#include "engine/serial/Json.h"

#include <cstdio>

namespace wh::serial {
namespace {

// Finds where and why a document failed to parse; only used once a parse has failed.
struct ErrorFinder : nlohmann::json_sax<Json> {
    size_t Position = 0;
    std::string Message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) override {
        Position = position;
        Message = ex.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error while ..." -> the
        // why.
        const size_t colon = Message.find(": ");
        if (colon != std::string::npos) Message = Message.substr(colon + 2);
        (void)lastToken;
        return false;
    }
};

} // namespace

bool ParseJson(std::string_view text, const std::string& display, Json& out, std::string& error) {
    out = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!out.is_discarded()) return true;
    ErrorFinder finder;
    Json::sax_parse(text.begin(), text.end(), &finder, nlohmann::detail::input_format_t::json, false);
    // Line and column of the byte where parsing stopped (1-based).
    size_t line = 1, column = 1;
    const size_t end = finder.Position > 0 ? std::min(finder.Position - 1, text.size()) : 0;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    error =
        display + ": malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column);
    if (!finder.Message.empty()) error += ": " + finder.Message;
    out = Json();
    return false;
}

std::string Describe(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

void AppendPointer(std::string& pointer, std::string_view token) {
    pointer += '/';
    for (char c : token) {
        if (c == '~')
            pointer += "~0";
        else if (c == '/')
            pointer += "~1";
        else
            pointer += c;
    }
}

void AppendPointer(std::string& pointer, size_t index) {
    pointer += '/';
    pointer += std::to_string(index);
}

} // namespace wh::serial
