// The JSON pointer of the value a reader is at, kept up to date as it walks a document: appending a key
// and cutting back are inline byte copies, and text is made only when a message needs it.
#pragma once

#include "engine/serial/Quoting.h"

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wh::serial {

class PointerText {
public:
    PointerText() = default;
    PointerText(std::string_view text) { AppendRaw(text); } // NOLINT: built from literals and strings

    size_t size() const { return _size; }
    void resize(size_t size) { _size = size < _size ? size : _size; }

    // "/<token>", escaped as AppendPointer does; plain short keys are copied as they are.
    void Append(std::string_view token) {
        bool plain = token.size() <= kQuoteLimit;
        for (size_t i = 0; plain && i < token.size(); ++i) {
            const char c = token[i];
            plain = c > 0x20 && c < 0x7F && c != '~' && c != '/';
        }
        if (!plain) {
            std::string escaped;
            AppendPointer(escaped, token);
            AppendRaw(escaped);
            return;
        }
        Reserve(token.size() + 1);
        _text[_size++] = '/';
        for (char c : token) _text[_size++] = c;
    }
    void Append(size_t index) {
        char digits[24];
        digits[0] = '/';
        const auto end = std::to_chars(digits + 1, digits + sizeof digits, index).ptr;
        AppendRaw(std::string_view(digits, static_cast<size_t>(end - digits)));
    }
    void AppendRaw(std::string_view text) {
        Reserve(text.size());
        for (char c : text) _text[_size++] = c;
    }
    PointerText& operator+=(std::string_view text) {
        AppendRaw(text);
        return *this;
    }
    PointerText operator+(std::string_view text) const {
        PointerText copy = *this;
        copy.AppendRaw(text);
        return copy;
    }

    std::string Text() const { return std::string(_text.data(), _size); }
    operator std::string() const { return Text(); } // NOLINT: messages take the pointer as text
    bool empty() const { return _size == 0; }

private:
    void Reserve(size_t more) {
        if (_size + more > _text.size()) _text.resize((_size + more) * 2);
    }

    std::vector<char> _text;
    size_t _size = 0;
};

inline void AppendPointer(PointerText& pointer, std::string_view token) {
    pointer.Append(token);
}
inline void AppendPointer(PointerText& pointer, size_t index) {
    pointer.Append(index);
}

} // namespace wh::serial
