// The number lists a designer types into tuning assets: numbers separated by white space, written with
// "," as the decimal separator and "." as the group separator ("2,5" is 2.5, "1.000" is 1000).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wh::services {

struct NumberTextError {
    size_t Item = 0;  // zero-based position of the bad item
    std::string Text; // "item 2 (\"x\") is not a number"
};

// Parses one item: an optional sign, digits with "." between groups, an optional "," and fraction digits,
// an optional exponent. False for anything else, an empty item included, and for a value beyond float.
bool ParseDesignerFloat(std::string_view item, float& out);

// Splits `text` at every white-space character (two in a row give an empty item, which is an error) and
// parses every item. On failure `out` is left as it was and `error` says which item is wrong.
bool ParseNumberList(std::string_view text, std::vector<float>& out, NumberTextError& error);

} // namespace wh::services
