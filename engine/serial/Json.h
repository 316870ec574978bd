// JSON documents as the readers see them: parsed once, with errors that name the file and the position.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace wh::serial {

using Json = nlohmann::json;

// One file read and parsed, as handed from a loader thread to the main thread.
struct ParsedFile {
    std::string Path;    // relative to the asset root, with "/" separators
    std::string Display; // how messages name it: the asset folder as given, then Path
    Json Document;
};

// Parses `text`; on failure writes "<display>: malformed JSON at line L, column C: <what>" to `error`.
bool ParseJson(std::string_view text, const std::string& display, Json& out, std::string& error);

// A short text for "got ..." in messages: strings quoted, long values cut.
std::string Describe(const Json& value);

// Appends "/<token>" to a JSON pointer, escaping "~" and "/".
void AppendPointer(std::string& pointer, std::string_view token);
void AppendPointer(std::string& pointer, size_t index);

} // namespace wh::serial
