// Content values in messages: bounded in size and with control characters escaped, so that a 50 MB name
// or an escape sequence in a file cannot flood or drive the terminal, the log or the trace.
#pragma once

#include "engine/serial/Json.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace wh::serial {

// How much of one content value a message shows before "...".
constexpr size_t kQuoteLimit = 80;

// `text` in double quotes, escaped as in JSON (control characters as \n, \r, \u001b ...), cut at
// kQuoteLimit characters with "...".
std::string Quote(std::string_view text);
// The same without the quotes, for text that a message puts in its own frame.
std::string Escape(std::string_view text, size_t limit = kQuoteLimit);

// A value as compact JSON for "got ..." in messages, cut at kQuoteLimit characters with "...". Walks only
// as much of the value as it shows.
std::string Describe(JsonValue value);

// A number as compact JSON writes it: integers as they are, others in the shortest form that reads back
// (1e+40, 32.0, 2.5).
std::string FormatNumber(double value);

// Appends "/<token>" to a JSON pointer, escaping "~" and "/" (and control characters, and cutting a token
// longer than kQuoteLimit, as messages do).
void AppendPointer(std::string& pointer, std::string_view token);
void AppendPointer(std::string& pointer, size_t index);

} // namespace wh::serial
