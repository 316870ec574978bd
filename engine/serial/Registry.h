// The type registry: every behaviour, stored asset, record and enum that files can name registers its
// name, its factory and its fields here once, at start-up. Readers, the template copier and tools walk
// the same field lists, so a field registered once is readable from files and copied by Instantiate.
//
//     void RegisterTypes(serial::Registry& r) {
//         r.Behaviour<Health>("Health").Field("Max", &Health::Max).Field("Target", &Health::Target);
//         r.Enum<Side>("Side", {{"Left", Side::Left}, {"Right", Side::Right}});
//     }
//
// A type may instead (or as well) declare `static void Reflect(serial::TypeInfo<T>& t)`, called when it is
// registered, so that private fields can be named from inside the class. Reflect must be public, or the
// class must befriend `serial::Registry`.
//
// Registration happens on the main thread before any load starts; afterwards the registry is read-only and
// may be read from loader threads.
#pragma once

#include "engine/core/Assert.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace wh::serial {

class Registry;
class AssetStore;

// Base of every stored asset (configuration, providers, collections, controllers). Loaded once per address
// and shared; its name is the last part of its address ("config/GameConfig" -> "GameConfig").
class StoredAsset {
public:
    StoredAsset() = default;
    virtual ~StoredAsset() = default;
    StoredAsset(const StoredAsset&) = delete;
    StoredAsset& operator=(const StoredAsset&) = delete;

    const std::string& AssetName() const { return _assetName; }
    const std::string& Address() const { return _address; }
    // For assets made in code (tests, tools); the loader sets both itself.
    void SetAssetIdentity(std::string address, std::string name) {
        _address = std::move(address);
        _assetName = std::move(name);
    }

private:
    std::string _assetName;
    std::string _address;
};

// A reference to a stored asset. Stored assets live as long as the store that loaded them, so the pointer
// never dangles while the game runs.
template <class T> struct AssetRef {
    AssetRef() = default;
    AssetRef(T* asset) : _asset(asset), Address(asset ? asset->Address() : std::string()) {} // NOLINT

    T* Get() const { return _asset; }
    T* operator->() const { return _asset; }
    explicit operator bool() const { return _asset != nullptr; }

    T* _asset = nullptr;
    std::string Address;
};

// An object-reference field that may name either a stored asset or a behaviour (for example a list of
// providers, some of them assets and some components in the scene).
struct AnyRef {
    StoredAsset* Asset = nullptr;
    scene::Ref<scene::Behaviour> Behaviour;

    template <class I> I* As() const {
        if (Asset) return dynamic_cast<I*>(Asset);
        if (scene::Behaviour* b = Behaviour.Get()) return dynamic_cast<I*>(b);
        return nullptr;
    }
    bool IsNull() const { return Asset == nullptr && Behaviour.Id().IsNull(); }
};

// ---- Value types: how each supported C++ field type is read, copied and re-targeted ----------------------

enum class ValueKind : uint8_t {
    Bool,
    Int32,
    UInt32,
    Float,
    Double,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    List,
    Record,
    ObjectRef,
    TransformRef,
    BehaviourRef,
    AssetRef,
    AnyRef,
};

// The type-erased description of one field type. Built once per C++ type (see ValueTypeOf<M>()).
struct ValueType {
    ValueKind Kind = ValueKind::Bool;
    const std::type_info* CppType = nullptr;
    void (*Assign)(void* dst, const void* src) = nullptr; // plain copy assignment of the C++ value
    bool MayHoldReferences = false; // object, transform or behaviour references somewhere inside

    // List: element type and vector operations.
    const ValueType* Element = nullptr;
    size_t (*ListSize)(const void* list) = nullptr;
    void (*ListResize)(void* list, size_t size) = nullptr;
    void* (*ListAt)(void* list, size_t index) = nullptr;

    // Enum: the value as a 64-bit integer.
    int64_t (*EnumGet)(const void* value) = nullptr;
    void (*EnumSet)(void* value, int64_t v) = nullptr;

    // Record and Enum: the registered type, found by CppType in the registry.

    // BehaviourRef: the handle's target type check and id access.
    const std::type_info* TargetType = nullptr; // T of Ref<T> or AssetRef<T>
    bool (*AcceptsBehaviour)(const scene::Behaviour* b) = nullptr;
    scene::SlotId (*GetId)(const void* ref) = nullptr;
    void (*SetId)(void* ref, scene::SlotId id) = nullptr;

    // AssetRef: the target type check and pointer access.
    bool (*AcceptsAsset)(const StoredAsset* a) = nullptr;
    void (*SetAsset)(void* ref, StoredAsset* asset, const std::string& address) = nullptr;
    StoredAsset* (*GetAsset)(const void* ref) = nullptr;
};

namespace detail {

template <class M> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type { using Element = E; };
template <class M> struct IsRef : std::false_type {};
template <class T> struct IsRef<scene::Ref<T>> : std::true_type { using Target = T; };
template <class M> struct IsAssetRef : std::false_type {};
template <class T> struct IsAssetRef<AssetRef<T>> : std::true_type { using Target = T; };

template <class M> void AssignAs(void* dst, const void* src) {
    *static_cast<M*>(dst) = *static_cast<const M*>(src);
}

template <class M> ValueType MakeValueType();

} // namespace detail

template <class M> const ValueType* ValueTypeOf() {
    static const ValueType type = detail::MakeValueType<M>();
    return &type;
}

namespace detail {

template <class M> ValueType MakeValueType() {
    ValueType t;
    t.CppType = &typeid(M);
    t.Assign = &AssignAs<M>;
    if constexpr (std::is_same_v<M, bool>) {
        t.Kind = ValueKind::Bool;
    } else if constexpr (std::is_same_v<M, int32_t>) {
        t.Kind = ValueKind::Int32;
    } else if constexpr (std::is_same_v<M, uint32_t>) {
        t.Kind = ValueKind::UInt32;
    } else if constexpr (std::is_same_v<M, float>) {
        t.Kind = ValueKind::Float;
    } else if constexpr (std::is_same_v<M, double>) {
        t.Kind = ValueKind::Double;
    } else if constexpr (std::is_same_v<M, std::string>) {
        t.Kind = ValueKind::String;
    } else if constexpr (std::is_enum_v<M>) {
        t.Kind = ValueKind::Enum;
        t.EnumGet = [](const void* v) -> int64_t { return static_cast<int64_t>(*static_cast<const M*>(v)); };
        t.EnumSet = [](void* v, int64_t x) { *static_cast<M*>(v) = static_cast<M>(x); };
    } else if constexpr (std::is_same_v<M, Vector2>) {
        t.Kind = ValueKind::Vector2;
    } else if constexpr (std::is_same_v<M, Vector3>) {
        t.Kind = ValueKind::Vector3;
    } else if constexpr (std::is_same_v<M, Vector4>) {
        t.Kind = ValueKind::Vector4;
    } else if constexpr (std::is_same_v<M, Quaternion>) {
        t.Kind = ValueKind::Quaternion;
    } else if constexpr (std::is_same_v<M, Color>) {
        t.Kind = ValueKind::Color;
    } else if constexpr (std::is_same_v<M, scene::ObjectRef>) {
        t.Kind = ValueKind::ObjectRef;
        t.MayHoldReferences = true;
    } else if constexpr (std::is_same_v<M, scene::TransformRef>) {
        t.Kind = ValueKind::TransformRef;
        t.MayHoldReferences = true;
    } else if constexpr (std::is_same_v<M, AnyRef>) {
        t.Kind = ValueKind::AnyRef;
        t.MayHoldReferences = true;
    } else if constexpr (IsRef<M>::value) {
        using Target = typename IsRef<M>::Target;
        static_assert(std::is_base_of_v<scene::Behaviour, Target>,
                      "Ref<T> fields need T derived from Behaviour");
        t.Kind = ValueKind::BehaviourRef;
        t.MayHoldReferences = true;
        t.TargetType = &typeid(Target);
        t.AcceptsBehaviour = [](const scene::Behaviour* b) {
            return dynamic_cast<const Target*>(b) != nullptr;
        };
        t.GetId = [](const void* r) { return static_cast<const M*>(r)->Id(); };
        t.SetId = [](void* r, scene::SlotId id) { *static_cast<M*>(r) = M::FromId(id); };
    } else if constexpr (IsAssetRef<M>::value) {
        using Target = typename IsAssetRef<M>::Target;
        static_assert(std::is_base_of_v<StoredAsset, Target>,
                      "AssetRef<T> fields need T derived from StoredAsset");
        t.Kind = ValueKind::AssetRef;
        t.TargetType = &typeid(Target);
        t.AcceptsAsset = [](const StoredAsset* a) { return dynamic_cast<const Target*>(a) != nullptr; };
        t.SetAsset = [](void* r, StoredAsset* a, const std::string& address) {
            auto* ref = static_cast<M*>(r);
            ref->_asset = a ? dynamic_cast<Target*>(a) : nullptr;
            ref->Address = address;
        };
        t.GetAsset = [](const void* r) -> StoredAsset* { return static_cast<const M*>(r)->_asset; };
    } else if constexpr (IsVector<M>::value) {
        using E = typename IsVector<M>::Element;
        static_assert(!std::is_same_v<E, bool>,
                      "std::vector<bool> fields are not supported; use std::vector<int>");
        t.Kind = ValueKind::List;
        t.Element = ValueTypeOf<E>();
        t.MayHoldReferences = t.Element->MayHoldReferences;
        t.ListSize = [](const void* l) { return static_cast<const M*>(l)->size(); };
        t.ListResize = [](void* l, size_t n) { static_cast<M*>(l)->resize(n); };
        t.ListAt = [](void* l, size_t i) -> void* { return &(*static_cast<M*>(l))[i]; };
    } else if constexpr (std::is_class_v<M>) {
        static_assert(std::is_default_constructible_v<M> && std::is_copy_assignable_v<M>,
                      "record fields must be default-constructible and copy-assignable");
        t.Kind = ValueKind::Record;
        // Whether a record holds references is known once it is registered; the copier asks the registry.
        t.MayHoldReferences = true;
    } else {
        static_assert(sizeof(M) == 0, "this field type is not supported by the serial registry");
    }
    return t;
}

// The member types a NumberRange can bound.
template <class M> struct HoldsNumbers {
    static constexpr bool value = std::is_same_v<M, float> || std::is_same_v<M, double> ||
                                  std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3> ||
                                  std::is_same_v<M, Vector4>;
};
template <class E> struct HoldsNumbers<std::vector<E>> {
    static constexpr bool value = HoldsNumbers<E>::value;
};

} // namespace detail

// ---- Registered types
// --------------------------------------------------------------------------------------

enum class TypeKind : uint8_t { Behaviour, Asset, Record, Enum };

// The values a file may give an integer field, for fields whose type is wider than their meaning (a layer
// index held in an int32_t). Readers reject others with "expected <What> from <Min> to <Max>".
struct IntegerRange {
    int64_t Min = 0;
    int64_t Max = 0;
    std::string What = "an integer";
    bool operator==(const IntegerRange&) const = default;
};

// The values a file may give a number field, or each number of a vector field or of a list of numbers or
// vectors (a coordinate, a size, a rate). Readers reject others, naming the number's own pointer, with
// "expected <What> from <Min> to <Max>".
struct NumberRange {
    double Min = 0;
    double Max = 0;
    std::string What = "a number";
    bool operator==(const NumberRange&) const = default;
};

struct FieldInfo {
    std::string Name;
    const ValueType* Type = nullptr;
    std::shared_ptr<const IntegerRange> Range;  // null: any value of the type
    std::shared_ptr<const NumberRange> Numbers; // null: any number the type holds
    // From a pointer to the registered type that owns the field (as void*) to the member.
    void* (*Address)(void* owner, const void* member) = nullptr;
    // The member pointer (of the declaring type), type-erased; passed back to Address.
    std::shared_ptr<const void> Member;
    // For base fields: from the derived registered type to the declaring one.
    std::vector<void* (*)(void*)> Upcasts;

    void* In(void* owner) const {
        for (auto it = Upcasts.rbegin(); it != Upcasts.rend(); ++it) owner = (*it)(owner);
        return Address(owner, Member.get());
    }
    const void* In(const void* owner) const { return In(const_cast<void*>(owner)); }
    // The field of `owner` (a pointer to the registered type, as from SelfOf) as the C++ type it has.
    template <class M> M& Value(void* owner) const {
        WH_ASSERT(*Type->CppType == typeid(M), "field read as a type it is not");
        return *static_cast<M*>(In(owner));
    }
};

struct BaseLink {
    const std::type_info* Type;
    void* (*Upcast)(void* derived);
};

// One registered type. Field lists include the registered bases' fields, first.
class TypeRecord {
public:
    const std::string& Name() const { return _name; }
    TypeKind Kind() const { return _kind; }
    const std::type_info& CppType() const { return *_type; }

    // Own fields after the bases'; resolved on first use, so bases may be registered in any order.
    const std::vector<FieldInfo>& Fields() const;
    const FieldInfo* FindField(std::string_view name) const;
    // True when some field (recursively) is an object, transform or behaviour reference.
    bool HoldsReferences() const;

    // Behaviours: a new default-constructed instance (null for abstract types), and the registered type's
    // view of one.
    bool IsAbstract() const {
        return _kind == TypeKind::Behaviour ? !_newBehaviour : (_kind == TypeKind::Asset && !_newAsset);
    }
    std::unique_ptr<scene::Behaviour> NewBehaviour() const {
        return _newBehaviour ? _newBehaviour() : nullptr;
    }
    void* SelfOf(scene::Behaviour* b) const { return _behaviourSelf(b); }
    // Whether `b` is of this type or derived from it.
    bool IsInstance(const scene::Behaviour* b) const {
        return _behaviourSelf && _behaviourSelf(const_cast<scene::Behaviour*>(b));
    }
    // Stored assets.
    std::unique_ptr<StoredAsset> NewAsset() const { return _newAsset ? _newAsset() : nullptr; }
    void* SelfOf(StoredAsset* a) const { return _assetSelf(a); }

    // Enums.
    const std::vector<std::pair<std::string, int64_t>>& EnumValues() const { return _enumValues; }
    const std::string* EnumName(int64_t value) const;
    bool EnumValue(std::string_view name, int64_t& value) const;

private:
    friend class Registry;
    template <class T> friend class TypeInfo;

    void ResolveFields() const;
    const FieldInfo* FindOwnField(std::string_view name) const;
    void Touch(); // a registration changed this type: field lists are resolved again

    std::string _name;
    TypeKind _kind = TypeKind::Record;
    const std::type_info* _type = nullptr;
    Registry* _registry = nullptr;
    std::vector<FieldInfo> _ownFields;
    std::vector<BaseLink> _bases;
    std::unique_ptr<scene::Behaviour> (*_newBehaviour)() = nullptr;
    void* (*_behaviourSelf)(scene::Behaviour*) = nullptr;
    std::unique_ptr<StoredAsset> (*_newAsset)() = nullptr;
    void* (*_assetSelf)(StoredAsset*) = nullptr;
    std::vector<std::pair<std::string, int64_t>> _enumValues;

    // The resolved list is never changed once made: a registration after it makes a new one and keeps the
    // old one alive with the registry, so a list handed out stays valid while another thread resolves.
    mutable std::shared_ptr<const std::vector<FieldInfo>> _fields;
    mutable std::vector<std::shared_ptr<const std::vector<FieldInfo>>> _retiredFields;
    mutable uint64_t _resolvedAt = 0; // registry version the field list was resolved at
    mutable bool _resolving = false;
    mutable int _holdsReferences = -1; // -1 unknown; read and written under the registry's resolve mutex
};

// Registering again what is registered already (the same field name for the same member, the same base)
// changes nothing, so a module's registration may run more than once; a name reused for something else
// asserts.
template <class T> class TypeInfo {
public:
    explicit TypeInfo(TypeRecord& record) : _record(&record) {}

    template <class M> TypeInfo& Field(std::string name, M T::*member) {
        return AddField(std::move(name), member, {});
    }
    // An integer field (int32_t or uint32_t) whose file values must lie in `range`.
    template <class M>
    requires(std::is_same_v<M, int32_t> || std::is_same_v<M, uint32_t>) TypeInfo& Field(std::string name,
                                                                                        M T::*member,
                                                                                        IntegerRange range) {
        WH_ASSERT(range.Min <= range.Max, "Field(name, member, range): the range is empty");
        return AddField(std::move(name), member, std::make_shared<const IntegerRange>(std::move(range)));
    }
    // A number field, a vector field or a list of either, whose every number in a file must lie in `range`.
    template <class M>
    requires(detail::HoldsNumbers<M>::value) TypeInfo& Field(std::string name, M T::*member,
                                                             NumberRange range) {
        WH_ASSERT(range.Min <= range.Max, "Field(name, member, range): the range is empty");
        return AddField(std::move(name), member, {}, std::make_shared<const NumberRange>(std::move(range)));
    }

    template <class B> TypeInfo& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>, "Base<B>: B must be a base of T");
        for (const BaseLink& link : _record->_bases)
            if (*link.Type == typeid(B)) return *this;
        _record->_bases.push_back(
            {&typeid(B), [](void* d) -> void* { return static_cast<B*>(static_cast<T*>(d)); }});
        _record->Touch();
        return *this;
    }

    const TypeRecord& Record() const { return *_record; }

private:
    template <class M>
    TypeInfo& AddField(std::string name, M T::*member, std::shared_ptr<const IntegerRange> range,
                       std::shared_ptr<const NumberRange> numbers = {}) {
        if (const FieldInfo* existing = _record->FindOwnField(name)) {
            // Own fields of T were all made here, so a field of the same value type holds an `M T::*`.
            const bool sameMember = existing->Type == ValueTypeOf<M>() &&
                                    *static_cast<M T::*const*>(existing->Member.get()) == member;
            const bool sameRange =
                existing->Range == range || (existing->Range && range && *existing->Range == *range);
            const bool sameNumbers = existing->Numbers == numbers ||
                                     (existing->Numbers && numbers && *existing->Numbers == *numbers);
            WH_ASSERT(sameMember && sameRange && sameNumbers, "field registered twice");
            return *this;
        }
        FieldInfo f;
        f.Name = std::move(name);
        f.Type = ValueTypeOf<M>();
        f.Range = std::move(range);
        f.Numbers = std::move(numbers);
        f.Member = std::make_shared<M T::*>(member);
        f.Address = [](void* owner, const void* m) -> void* {
            M T::*const* mp = static_cast<M T::*const*>(m);
            return &(static_cast<T*>(owner)->*(*mp));
        };
        _record->_ownFields.push_back(std::move(f));
        _record->Touch();
        return *this;
    }

    TypeRecord* _record;
};

class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The registry the application fills at start-up and loaders use by default.
    static Registry& Global();

    template <class T> TypeInfo<T>& Behaviour(std::string name) {
        static_assert(std::is_base_of_v<scene::Behaviour, T>,
                      "Behaviour<T>: T must derive from scene::Behaviour");
        static_assert(std::is_abstract_v<T> || std::is_default_constructible_v<T>,
                      "Behaviour<T>: T must be default-constructible (or abstract, as a base of others)");
        bool fresh = false;
        TypeInfo<T>& info = Add<T>(std::move(name), TypeKind::Behaviour, fresh);
        if (fresh) {
            TypeRecord& r = RecordOf(info);
            if constexpr (!std::is_abstract_v<T>)
                r._newBehaviour = []() -> std::unique_ptr<scene::Behaviour> { return std::make_unique<T>(); };
            r._behaviourSelf = [](scene::Behaviour* b) -> void* { return SelfAs<T>(b); };
            CallReflect<T>(info);
        }
        return info;
    }

    template <class T> TypeInfo<T>& Asset(std::string name) {
        static_assert(std::is_base_of_v<StoredAsset, T>, "Asset<T>: T must derive from serial::StoredAsset");
        static_assert(std::is_abstract_v<T> || std::is_default_constructible_v<T>,
                      "Asset<T>: T must be default-constructible (or abstract, as a base of others)");
        bool fresh = false;
        TypeInfo<T>& info = Add<T>(std::move(name), TypeKind::Asset, fresh);
        if (fresh) {
            TypeRecord& r = RecordOf(info);
            if constexpr (!std::is_abstract_v<T>)
                r._newAsset = []() -> std::unique_ptr<StoredAsset> { return std::make_unique<T>(); };
            r._assetSelf = [](StoredAsset* a) -> void* { return SelfAs<T>(a); };
            CallReflect<T>(info);
        }
        return info;
    }

    template <class T> TypeInfo<T>& Record(std::string name) {
        static_assert(std::is_class_v<T> && std::is_default_constructible_v<T>,
                      "Record<T>: T must be a plain struct");
        bool fresh = false;
        TypeInfo<T>& info = Add<T>(std::move(name), TypeKind::Record, fresh);
        if (fresh) CallReflect<T>(info);
        return info;
    }

    template <class E> Registry& Enum(std::string name, std::vector<std::pair<std::string, E>> values) {
        static_assert(std::is_enum_v<E>, "Enum<E>: E must be an enum");
        std::vector<std::pair<std::string, int64_t>> asIntegers;
        for (auto& [n, v] : values) asIntegers.emplace_back(std::move(n), static_cast<int64_t>(v));
        AddEnum(std::move(name), typeid(E), std::move(asIntegers));
        return *this;
    }

    // Look-ups, for readers, the copier and tools.
    const TypeRecord* Find(std::string_view name) const;
    const TypeRecord* Find(const std::type_info& type) const;
    template <class T> const TypeRecord* Find() const { return Find(typeid(T)); }
    // The registered type of a behaviour's dynamic type, or null.
    const TypeRecord* TypeOf(const scene::Behaviour& behaviour) const { return Find(typeid(behaviour)); }
    const TypeRecord* TypeOf(const StoredAsset& asset) const { return Find(typeid(asset)); }
    // Every registered type, in registration order.
    std::vector<const TypeRecord*> All() const;

    uint64_t Version() const { return _version; }

private:
    friend class TypeRecord;
    template <class T> friend class TypeInfo;

    // The record of T, made if new (`fresh`); the TypeInfo<T> is made with it.
    template <class T> TypeInfo<T>& Add(std::string name, TypeKind kind, bool& fresh) {
        Entry& e = AddEntry(std::move(name), kind, typeid(T), fresh);
        if (fresh)
            e.Info = std::shared_ptr<void>(new TypeInfo<T>(*e.Record),
                                           [](void* p) { delete static_cast<TypeInfo<T>*>(p); });
        return *static_cast<TypeInfo<T>*>(e.Info.get());
    }
    void AddEnum(std::string name, const std::type_info& type,
                 std::vector<std::pair<std::string, int64_t>> values);

    template <class T> static TypeRecord& RecordOf(TypeInfo<T>& info) {
        return const_cast<TypeRecord&>(info.Record());
    }

    // `base` as a T, or null. An object of exactly T (the common case: readers and the copier ask about
    // the type they made) needs no search of the class hierarchy.
    template <class T, class B> static T* SelfAs(B* base) {
        if (!base) return nullptr;
        if constexpr (!std::is_abstract_v<T>)
            if (typeid(*base) == typeid(T)) return static_cast<T*>(base);
        return dynamic_cast<T*>(base);
    }

    template <class T> void CallReflect(TypeInfo<T>& info) {
        if constexpr (requires(TypeInfo<T> & t) { T::Reflect(t); }) T::Reflect(info);
    }

    struct Entry {
        std::unique_ptr<TypeRecord> Record;
        std::shared_ptr<void> Info; // the TypeInfo<T> handed to the registering code
    };
    Entry& AddEntry(std::string name, TypeKind kind, const std::type_info& type, bool& fresh);

    std::vector<Entry> _entries;
    std::map<std::string, size_t, std::less<>> _byName;
    std::map<std::type_index, size_t> _byType;
    uint64_t _version = 1;
    mutable std::mutex _resolveMutex;
};

} // namespace wh::serial
