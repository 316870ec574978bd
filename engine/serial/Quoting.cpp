/*
 * Turns JSON values, strings, numbers and pointer tokens into short text for messages. Text goes
 * piece by piece into a BoundedText, which takes nothing more once it has passed its limit.
 * PutEscaped and PutValue watch Full() to stop walking the input, so the work follows the limit
 * and not the size of the content. Escape, Describe and the token form of AppendPointer each fill
 * one such buffer and close it with Finish(), which moves the text out and so is called once.
 */
#include "engine/serial/Quoting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wh::serial {
namespace {

// Text that stops growing past `limit`: a cut lands on the start of a piece (an escape or a whole UTF-8
// sequence is never split) and is marked with "...".
class BoundedText {
public:
    // The limit counts bytes and is at least 4, which leaves room for one plain character before
    // the dots.
    explicit BoundedText(size_t limit) : _limit(limit < 4 ? 4 : limit) {}
    bool Full() const { return _full; }
    bool Put(std::string_view piece) {
        if (_full) return false;
        // Remembers the last piece boundary that still leaves room for the dots. With limit 4,
        // "aaaaa" sets the cut at 0 and then 1, the fifth byte makes it full, and Finish gives
        // "a..."; "aaaa" just fits and stays whole.
        if (_text.size() + 3 <= _limit) _cut = _text.size();
        _text += piece;
        if (_text.size() > _limit) _full = true;
        return !_full;
    }
    bool Put(char c) { return Put(std::string_view(&c, 1)); }
    std::string Finish() {
        if (_full) {
            _text.resize(_cut);
            _text += "...";
        }
        return std::move(_text);
    }

private:
    size_t _limit;
    size_t _cut = 0;
    bool _full = false;
    std::string _text;
};

// Length of the UTF-8 sequence at `s` (1 to 4), or 0 when it is not well formed.
size_t Utf8Length(const unsigned char* s, size_t available) {
    const unsigned char c = s[0];
    size_t n = 0;
    uint32_t min = 0, code = 0;
    // C0 and C1 could only start overlong forms, and bytes above F4 only codes past U+10FFFF, so
    // none of them is accepted as a lead byte.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, min = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, min = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, min = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (available < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (s[i] & 0x3F);
    }
    // The minimum rejects overlong forms, such as E0 80 80, which decodes to 0. ED A0 80 decodes
    // to the surrogate D800 and is refused too. E2 82 AC gives 0x20AC and passes.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

void PutEscaped(BoundedText& out, std::string_view text, bool pointerToken) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size() && !out.Full();) {
        const unsigned char c = s[i];
        char buffer[8];
        if (c < 0x20 || c == 0x7F) {
            const char* shortForm = c == '\n'   ? "\\n"
                                    : c == '\r' ? "\\r"
                                    : c == '\t' ? "\\t"
                                    : c == '\b' ? "\\b"
                                    : c == '\f' ? "\\f"
                                                : nullptr;
            if (shortForm) {
                out.Put(shortForm);
            } else {
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out.Put(buffer);
            }
            ++i;
        } else if (c < 0x80) {
            if (pointerToken && c == '~')
                out.Put("~0");
            else if (pointerToken && c == '/')
                out.Put("~1");
            else if (!pointerToken && (c == '"' || c == '\\'))
                out.Put(c == '"' ? "\\\"" : "\\\\");
            else
                out.Put(static_cast<char>(c));
            ++i;
        } else {
            const size_t n = Utf8Length(s + i, text.size() - i);
            if (n == 0) {
                out.Put("\\ufffd");
                ++i;
            } else if (n == 2 && c == 0xC2 && s[i + 1] < 0xA0) {
                // C1 controls (U+0080 to U+009F): some terminals act on them as on ESC sequences.
                std::snprintf(buffer, sizeof buffer, "\\u%04x", s[i + 1]);
                out.Put(buffer);
                i += 2;
            } else {
                out.Put(std::string_view(text.data() + i, n));
                i += n;
            }
        }
    }
}

// Each array or object writes its bracket before going deeper and stops once the buffer is full,
// so the limit also bounds the recursion, however deeply the value is nested.
void PutValue(BoundedText& out, JsonValue v) {
    switch (v.Type()) {
    case JsonType::Null:
        out.Put("null");
        return;
    case JsonType::Bool:
        out.Put(v.Bool() ? "true" : "false");
        return;
    case JsonType::Integer:
        out.Put(std::to_string(v.Int()));
        return;
    case JsonType::Unsigned:
        out.Put(std::to_string(v.UInt()));
        return;
    case JsonType::Float:
        out.Put(FormatNumber(v.Number()));
        return;
    case JsonType::String:
        out.Put('"');
        PutEscaped(out, v.String(), false);
        out.Put('"');
        return;
    case JsonType::Array:
    case JsonType::Object: {
        const bool object = v.IsObject();
        out.Put(object ? '{' : '[');
        bool first = true;
        for (JsonValue child : v) {
            // Later Puts would be ignored anyway; returning here avoids visiting the remaining
            // children of a huge array.
            if (out.Full()) return;
            if (!first) out.Put(',');
            first = false;
            if (object) {
                out.Put('"');
                PutEscaped(out, child.Key(), false);
                out.Put("\":");
            }
            PutValue(out, child);
        }
        out.Put(object ? '}' : ']');
        return;
    }
    }
}

} // namespace

std::string Escape(std::string_view text, size_t limit) {
    BoundedText out(limit);
    PutEscaped(out, text, false);
    return out.Finish();
}

// The quotes are added after the cut, so the closing one is always there and the result can be two
// bytes longer than kQuoteLimit.
std::string Quote(std::string_view text) {
    return "\"" + Escape(text) + "\"";
}

std::string Describe(JsonValue value) {
    if (!value) return "nothing";
    // Here a string's quotes count towards the limit: one of 100 plain letters shows the opening
    // quote, 76 letters and "...", with no closing quote.
    BoundedText out(kQuoteLimit);
    PutValue(out, value);
    return out.Finish();
}

std::string FormatNumber(double value) {
    if (!std::isfinite(value)) return "null";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // The shortest digits that read back as the same double.
    char buffer[40];
    int precision = 0;
    // Tries 1 to 17 significant digits; 17 are enough for any double. For 2.5, one digit reads
    // back as 2 and fails, and two digits match.
    for (; precision < 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    // buffer: [-]d[.ddd]e[+-]xx
    std::string digits;
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative) ++p;
    // Keeps digits only, so the decimal separator drops out, whatever the locale uses.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = std::atoi(p + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1; // position of the decimal point from the first digit
    std::string text = negative ? "-" : "";
    // With k digits and the point after the n-th: 1500 has digits "15" and n = 4, so two zeros are
    // added for "1500.0". 2.5 has n = 1 and takes the next branch; 0.001 has n = -2 and gets two
    // zeros after "0.". 1e15 has n = 16 and is written with an exponent.
    if (k <= n && n <= 15) {
        text += digits + std::string(static_cast<size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 15) {
        text += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-4 < n && n <= 0) {
        text += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        text += digits.substr(0, 1);
        if (k > 1) text += "." + digits.substr(1);
        const int e = n - 1;
        std::snprintf(buffer, sizeof buffer, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
        text += buffer;
    }
    return text;
}

void AppendPointer(std::string& pointer, std::string_view token) {
    // Most keys are short plain names: they go in as they are.
    if (token.size() <= kQuoteLimit && std::all_of(token.begin(), token.end(), [](char c) {
            // Bytes of 0x80 and above fail this test whether char is signed or not, so non-ASCII
            // keys take the slower path that checks their UTF-8.
            return c > 0x20 && c < 0x7F && c != '~' && c != '/';
        })) {
        pointer += '/';
        pointer += token;
        return;
    }
    // The limit applies to this token alone, not to the whole pointer, which still grows with
    // depth. Escapes count: a key of 80 slashes doubles in length and is cut.
    BoundedText out(kQuoteLimit);
    PutEscaped(out, token, true);
    pointer += '/';
    pointer += out.Finish();
}

void AppendPointer(std::string& pointer, size_t index) {
    pointer += '/';
    pointer += std::to_string(index);
}

} // namespace wh::serial
