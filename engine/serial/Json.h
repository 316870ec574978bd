// JSON documents as the readers see them: read in one pass into a flat array of nodes that keeps the
// file's own order, with keys and strings as views into the document's copy of the text (a string with
// escapes is decoded once, into the document's arena). No node allocates on its own, so freeing a document
// is freeing three buffers.
//
// Limits that bound what a file can make the reader do: nesting at most kMaxJsonDepth arrays and objects
// deep; numbers within the range of a double (1e400 is an error); every object's keys distinct; strings
// valid UTF-8. Errors name the line and column, and, past the syntax, the JSON pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wh::serial {

constexpr size_t kMaxJsonDepth = 256;

enum class JsonType : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

// One value of a document. Children follow their parent in document order; `Skip` jumps over a subtree.
// Plain data, left unset until the parser writes it, so that growing the array costs no stores.
struct JsonNode {
    JsonType Type;
    uint32_t KeyLength;
    uint32_t Skip;   // nodes in this subtree, itself included
    uint32_t Count;  // string length, or elements/members of an array/object
    const char* Key; // for object members, else null
    union {
        const char* String;
        double Float;
        int64_t Integer; // also the bits of an Unsigned above the range of int64_t
        bool Bool;
    };
};

// The nodes of one document: an array that grows by doubling, with the add inline (a vector's
// emplace_back is not inlined on every target).
class JsonNodes {
public:
    JsonNodes() = default;
    JsonNodes(JsonNodes&& other) noexcept { *this = std::move(other); }
    JsonNodes& operator=(JsonNodes&& other) noexcept {
        _data = std::move(other._data);
        _size = other._size;
        _capacity = other._capacity;
        other._size = other._capacity = 0;
        return *this;
    }

    JsonNode& Add() {
        if (_size == _capacity) Grow(_capacity * 2 + 16);
        return _data[_size++];
    }
    void Reserve(size_t capacity) {
        if (capacity > _capacity) Grow(capacity);
    }
    void Clear() {
        _data.reset();
        _size = _capacity = 0;
    }
    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    JsonNode* data() { return _data.get(); }
    const JsonNode* data() const { return _data.get(); }
    JsonNode& operator[](size_t i) { return _data[i]; }
    const JsonNode& operator[](size_t i) const { return _data[i]; }
    const JsonNode* begin() const { return _data.get(); }
    const JsonNode* end() const { return _data.get() + _size; }

private:
    void Grow(size_t capacity);

    std::unique_ptr<JsonNode[]> _data;
    size_t _size = 0;
    size_t _capacity = 0;
};

// Key comparison for the short keys of content files, without a call to memcmp.
inline bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A view of one node; an absent value (a key not found) is false-like and of no type.
class JsonValue {
public:
    JsonValue() = default;
    explicit JsonValue(const JsonNode* node) : _node(node) {}

    explicit operator bool() const { return _node != nullptr; }
    JsonType Type() const { return _node->Type; }
    bool IsNull() const { return _node && _node->Type == JsonType::Null; }
    bool IsBool() const { return _node && _node->Type == JsonType::Bool; }
    bool IsNumber() const {
        return _node && (_node->Type == JsonType::Integer || _node->Type == JsonType::Unsigned ||
                         _node->Type == JsonType::Float);
    }
    // Written without a fraction or exponent (and within the range of a 64-bit integer).
    bool IsInteger() const {
        return _node && (_node->Type == JsonType::Integer || _node->Type == JsonType::Unsigned);
    }
    bool IsString() const { return _node && _node->Type == JsonType::String; }
    bool IsArray() const { return _node && _node->Type == JsonType::Array; }
    bool IsObject() const { return _node && _node->Type == JsonType::Object; }

    bool Bool() const { return _node->Bool; }
    // Any number as a double.
    double Number() const;
    int64_t Int() const { return _node->Integer; }                          // JsonType::Integer
    uint64_t UInt() const { return static_cast<uint64_t>(_node->Integer); } // JsonType::Unsigned
    std::string_view String() const { return {_node->String, _node->Count}; }
    std::string_view Key() const { return {_node->Key, _node->KeyLength}; }
    // Elements of an array or members of an object; 0 for anything else.
    size_t Size() const { return IsArray() || IsObject() ? _node->Count : 0; }

    // The member with this key (absent if none, or if this is not an object).
    JsonValue Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return static_cast<bool>(Find(key)); }
    // Element `index` of an array (absent past the end), walking the elements before it.
    JsonValue At(size_t index) const;

    class Iterator {
    public:
        explicit Iterator(const JsonNode* node) : _node(node) {}
        JsonValue operator*() const { return JsonValue(_node); }
        Iterator& operator++() {
            _node += _node->Skip;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return _node != other._node; }
        bool operator==(const Iterator& other) const { return _node == other._node; }

    private:
        const JsonNode* _node;
    };
    // The elements or members (with their keys); empty for a scalar.
    Iterator begin() const { return Iterator(IsArray() || IsObject() ? _node + 1 : _node); }
    Iterator end() const { return Iterator(IsArray() || IsObject() ? _node + _node->Skip : _node); }

    const JsonNode* Node() const { return _node; }

private:
    const JsonNode* _node = nullptr;
};

class JsonDocument {
public:
    JsonDocument() = default;
    JsonDocument(JsonDocument&&) noexcept = default;
    JsonDocument& operator=(JsonDocument&&) noexcept = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

    // Parses `text` (copied); on failure the document is empty and `error` is
    // "malformed JSON at line L, column C: <why>" or "<pointer>: <why> (line L, column C)".
    bool Parse(std::string_view text, std::string& error);
    bool Parse(std::vector<char> text, std::string& error);

    // The top value; absent for an empty document.
    JsonValue Root() const { return _nodes.empty() ? JsonValue() : JsonValue(_nodes.data()); }
    // Every value, in document order (for walks that need no structure).
    const JsonNodes& Nodes() const { return _nodes; }

private:
    std::vector<char> _text;
    JsonNodes _nodes;
    std::vector<std::unique_ptr<char[]>> _decoded; // strings that held escapes
};

// One file read and parsed, as handed from a loader thread to the main thread.
struct ParsedFile {
    std::string Path;    // relative to the asset root, with "/" separators
    std::string Display; // how messages name it: the asset folder as given, then Path
    JsonDocument Document;
};

// Parses `text`; on failure writes "<display>: " and the document's error to `error`.
bool ParseJson(std::string_view text, const std::string& display, JsonDocument& out, std::string& error);
bool ParseJson(std::vector<char> text, const std::string& display, JsonDocument& out, std::string& error);

} // namespace wh::serial
