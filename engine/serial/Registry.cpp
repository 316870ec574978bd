/*
 * Holds the registered types and works out each one's full field list on demand. Entries sit in
 * registration order, and two maps lead from name and from C++ type to an index in them. Each
 * registration that changes something raises the version; a record whose list was resolved at an
 * older version rebuilds it, under one mutex shared by the registry. Look-ups and registration
 * take no lock, so registration has to be over before other threads read.
 */
#include "engine/serial/Registry.h"

namespace wh::serial {

// ---- TypeRecord
// --------------------------------------------------------------------------------------------

const std::vector<FieldInfo>& TypeRecord::Fields() const {
    std::lock_guard<std::mutex> lock(_registry->_resolveMutex);
    // _resolvedAt starts at 0 and the version at 1, so the first call always resolves.
    if (_resolvedAt != _registry->_version) ResolveFields();
    // The list behind the pointer is immutable and outlives this call (see _retiredFields).
    return *_fields;
}

void TypeRecord::ResolveFields() const {
    // Called with the registry's resolve mutex held.
    WH_ASSERT(!_resolving, "registered base types form a cycle");
    _resolving = true;
    std::vector<FieldInfo> fields;
    for (const BaseLink& base : _bases) {
        const TypeRecord* b = _registry->Find(*base.Type);
        WH_ASSERT(b != nullptr, "Base<B>() names a type that was never registered");
        // Calls ResolveFields and not Fields(), which would lock the mutex this thread already
        // holds.
        if (b->_resolvedAt != _registry->_version) b->ResolveFields();
        for (const FieldInfo& f : *b->_fields) {
            FieldInfo copy = f;
            copy.Upcasts.insert(copy.Upcasts.begin(), base.Upcast);
            fields.push_back(std::move(copy));
        }
    }
    for (const FieldInfo& f : _ownFields) fields.push_back(f);
    // Callers may still hold references into the old list, so it is kept until the record is
    // destroyed.
    if (_fields) _retiredFields.push_back(std::move(_fields));
    _fields = std::make_shared<const std::vector<FieldInfo>>(std::move(fields));
    _resolvedAt = _registry->_version;
    // The fields may have changed, so the cached answer of HoldsReferences is dropped with the old
    // list.
    _holdsReferences = -1;
    _resolving = false;
}

// Bases' fields come first in the list, so if a base and this type use the same name, the base's
// field is returned.
const FieldInfo* TypeRecord::FindField(std::string_view name) const {
    for (const FieldInfo& f : Fields())
        if (f.Name == name) return &f;
    return nullptr;
}

// Needs neither the lock nor a resolved list, so AddField can look for duplicates during
// registration. The pointer is good only until another own field is added.
const FieldInfo* TypeRecord::FindOwnField(std::string_view name) const {
    for (const FieldInfo& f : _ownFields)
        if (f.Name == name) return &f;
    return nullptr;
}

void TypeRecord::Touch() {
    // The version belongs to the whole registry because derived types hold copies of this type's
    // fields and must resolve again too.
    ++_registry->_version;
}

namespace {
bool TypeHoldsReferences(const Registry& registry, const ValueType& type, int depth);

bool FieldsHoldReferences(const Registry& registry, const TypeRecord& record, int depth) {
    for (const FieldInfo& f : record.Fields())
        if (TypeHoldsReferences(registry, *f.Type, depth + 1)) return true;
    return false;
}

bool TypeHoldsReferences(const Registry& registry, const ValueType& type, int depth) {
    switch (type.Kind) {
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef:
    case ValueKind::BehaviourRef:
    case ValueKind::AnyRef:
        return true;
    case ValueKind::List:
        return TypeHoldsReferences(registry, *type.Element, depth);
    case ValueKind::Record: {
        // The depth grows by one per record entered, not per list. A record that contains a list
        // of itself and no references therefore ends here, with true as its answer.
        if (depth > 32) return true; // a record nested in itself through lists: be safe
        const TypeRecord* r = registry.Find(*type.CppType);
        // A record type that is not registered has no known fields and counts as holding none.
        return r ? FieldsHoldReferences(registry, *r, depth) : false;
    }
    default:
        return false;
    }
}
} // namespace

bool TypeRecord::HoldsReferences() const {
    {
        std::lock_guard<std::mutex> lock(_registry->_resolveMutex);
        if (_resolvedAt != _registry->_version) ResolveFields();
        if (_holdsReferences >= 0) return _holdsReferences == 1;
    }
    // Worked out without the lock (it resolves other records); every thread finds the same answer.
    const int holds = FieldsHoldReferences(*_registry, *this, 0) ? 1 : 0;
    std::lock_guard<std::mutex> lock(_registry->_resolveMutex);
    // If a registration came in between, the answer is returned but not stored, since it may
    // describe an older field list.
    if (_resolvedAt == _registry->_version) _holdsReferences = holds;
    return holds == 1;
}

// When several names share a value, the one registered first is returned.
const std::string* TypeRecord::EnumName(int64_t value) const {
    for (const auto& [name, v] : _enumValues)
        if (v == value) return &name;
    return nullptr;
}

// Leaves `value` untouched when the name is unknown.
bool TypeRecord::EnumValue(std::string_view name, int64_t& value) const {
    for (const auto& [n, v] : _enumValues)
        if (n == name) {
            value = v;
            return true;
        }
    return false;
}

// ---- Registry
// ----------------------------------------------------------------------------------------------

Registry::Registry() = default;
Registry::~Registry() = default;

Registry& Registry::Global() {
    static Registry registry;
    return registry;
}

const TypeRecord* Registry::Find(std::string_view name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : _entries[it->second].Record.get();
}

// Matches the exact type only; a class derived from a registered one is not found through its
// base.
const TypeRecord* Registry::Find(const std::type_info& type) const {
    auto it = _byType.find(std::type_index(type));
    return it == _byType.end() ? nullptr : _entries[it->second].Record.get();
}

std::vector<const TypeRecord*> Registry::All() const {
    std::vector<const TypeRecord*> out;
    out.reserve(_entries.size());
    for (const Entry& e : _entries) out.push_back(e.Record.get());
    return out;
}

// The reference points into _entries and is valid only until the next entry is added. The
// TypeRecord itself is on the heap and keeps its address.
Registry::Entry& Registry::AddEntry(std::string name, TypeKind kind, const std::type_info& type,
                                    bool& fresh) {
    auto it = _byType.find(std::type_index(type));
    if (it != _byType.end()) {
        Entry& e = _entries[it->second];
        WH_ASSERT(e.Record->_name == name && e.Record->_kind == kind,
                  "type registered twice under different names");
        fresh = false;
        return e;
    }
    WH_ASSERT(Find(name) == nullptr, "type name registered twice");
    auto record = std::make_unique<TypeRecord>();
    record->_name = std::move(name);
    record->_kind = kind;
    record->_type = &type;
    record->_registry = this;
    const size_t index = _entries.size();
    // `name` has been moved from by now, so the key is copied from the record. The maps hold
    // indices because the vector may move its entries as it grows.
    _byName.emplace(record->_name, index);
    _byType.emplace(std::type_index(type), index);
    _entries.push_back({std::move(record), nullptr});
    ++_version;
    fresh = true;
    return _entries.back();
}

void Registry::AddEnum(std::string name, const std::type_info& type,
                       std::vector<std::pair<std::string, int64_t>> values) {
    bool fresh = false;
    Entry& e = AddEntry(std::move(name), TypeKind::Enum, type, fresh);
    if (!fresh) {
        // The order counts as well: the same pairs listed differently also assert.
        WH_ASSERT(e.Record->_enumValues == values, "enum registered twice with different values");
        return;
    }
    e.Record->_enumValues = std::move(values);
    ++_version;
}

} // namespace wh::serial
