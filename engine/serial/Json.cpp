/*
 * Grows the node array, looks up children and puts a file's display name in front of its parse
 * errors. Find and At step from sibling to sibling by Skip, so a lookup costs time in proportion
 * to the children it passes, and a wrong type or a miss gives an absent JsonValue.
 */
#include "engine/serial/Json.h"

#include <cstring>

namespace wh::serial {

void JsonNodes::Grow(size_t capacity) {
    std::unique_ptr<JsonNode[]> grown(new JsonNode[capacity]);
    // Nodes move here, so references to them end; an empty array has no source to hand to memcpy.
    if (_size > 0) std::memcpy(grown.get(), _data.get(), _size * sizeof(JsonNode));
    _data = std::move(grown);
    _capacity = capacity;
}

double JsonValue::Number() const {
    switch (_node->Type) {
    case JsonType::Integer:
        return static_cast<double>(_node->Integer);
    case JsonType::Unsigned:
        // Cast back before widening: 2^64 - 1 is stored as -1.
        return static_cast<double>(static_cast<uint64_t>(_node->Integer));
    case JsonType::Float:
        return _node->Float;
    default:
        return 0;
    }
}

JsonValue JsonValue::Find(std::string_view key) const {
    if (!IsObject()) return {};
    for (JsonValue member : *this)
        if (SameKey(member.Key(), key)) return member;
    return {};
}

JsonValue JsonValue::At(size_t index) const {
    if (!IsArray() || index >= _node->Count) return {};
    Iterator it = begin();
    for (size_t i = 0; i < index; ++i) ++it;
    return *it;
}

bool ParseJson(std::string_view text, const std::string& display, JsonDocument& out, std::string& error) {
    std::string why;
    if (out.Parse(text, why)) return true;
    error = display + ": " + why;
    return false;
}

bool ParseJson(std::vector<char> text, const std::string& display, JsonDocument& out, std::string& error) {
    std::string why;
    if (out.Parse(std::move(text), why)) return true;
    error = display + ": " + why;
    return false;
}

} // namespace wh::serial
