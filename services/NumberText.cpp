/*
 * Reads number lists by rewriting each item into the plain notation the standard float readers
 * take. ParseNumberList cuts the text at white space and passes each piece to ParseDesignerFloat,
 * which checks the form itself and leaves conversion and the range check to ReadPlainFloat.
 * Results gather in locals and reach the caller's output only on success.
 */
#include "services/NumberText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace wh::services {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsSpace(char c) {
    // The cast matters: std::isspace is undefined for negative values, which a char above 0x7f can
    // be.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Makes an item fit for a one-line message: control characters become "?" and text past 40 bytes
// is cut.
std::string Quote(std::string_view item) {
    constexpr size_t shown = 40;
    std::string quoted = "\"";
    for (char c : item.substr(0, shown)) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            quoted += '?';
        else
            quoted += c;
    }
    if (item.size() > shown) quoted += "...";
    return quoted + "\"";
}

// The whole of `plain` as a float; false when out of range. Emscripten's libc++ has no floating-point
// from_chars: strtof reads the same plain form there (the game never changes the C locale).
bool ReadPlainFloat(const std::string& plain, float& value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    return ec == std::errc() && end == plain.data() + plain.size();
#else
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    value = std::strtof(plain.c_str(), &end);
    return errno != ERANGE && end == plain.c_str() + plain.size();
#endif
}

} // namespace

bool ParseDesignerFloat(std::string_view item, float& out) {
    // Rewritten into the plain form "[-]digits[.digits][e[-]digits]" that from_chars reads.
    std::string plain;
    plain.reserve(item.size());
    size_t i = 0;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) {
        if (item[i] == '-') plain += '-';
        ++i;
    }
    size_t digits = 0;
    for (; i < item.size(); ++i) {
        if (IsDigit(item[i])) {
            plain += item[i];
            ++digits;
        } else if (item[i] == '.' && digits > 0) {
            // Dropped without a look at group sizes, so "1.000" gives 1000 and "1.5" gives 15.
            continue; // a group separator
        } else {
            break;
        }
    }
    if (i < item.size() && item[i] == ',') {
        plain += '.';
        for (++i; i < item.size() && IsDigit(item[i]); ++i) {
            plain += item[i];
            ++digits;
        }
    }
    // Digits on both sides of the comma count, so ",5" and "5," are accepted, while a lone sign or
    // comma is not.
    if (digits == 0) return false;
    if (i < item.size() && (item[i] == 'e' || item[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < item.size() && (item[i] == '+' || item[i] == '-')) plain += item[i++];
        size_t exponentDigits = 0;
        for (; i < item.size() && IsDigit(item[i]); ++i, ++exponentDigits) plain += item[i];
        if (exponentDigits == 0) return false;
    }
    if (i != item.size()) return false;
    float value = 0;
    if (!ReadPlainFloat(plain, value) || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ParseNumberList(std::string_view text, std::vector<float>& out, NumberTextError& error) {
    std::vector<float> values;
    size_t start = 0;
    // The loop ends from inside, after the last piece, so that an empty tail is still parsed: "1 "
    // fails at item 2, and an empty text fails at item 1.
    for (size_t item = 0;; ++item) {
        size_t end = start;
        while (end < text.size() && !IsSpace(text[end])) ++end;
        std::string_view piece = text.substr(start, end - start);
        float value = 0;
        if (!ParseDesignerFloat(piece, value)) {
            error.Item = item;
            error.Text = "item " + std::to_string(item + 1) + " (" + Quote(piece) + ") is not a number";
            return false;
        }
        values.push_back(value);
        if (end >= text.size()) break;
        start = end + 1;
    }
    out = std::move(values);
    return true;
}

} // namespace wh::services
