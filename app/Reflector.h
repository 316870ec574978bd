// Injectable fields. C++ has no field attributes, so a type marks its injectable fields once, in a static
// member that the reflector calls the first time the type is injected:
//
//     class HudView : public scene::Behaviour {
//     public:
//         static void InjectFields(app::FieldList<HudView> f) { f.Field(&HudView::_wallets); }
//     private:
//         WalletsFacade* _wallets = nullptr;
//     };
//
// A type without its own InjectFields inherits its base's list; a type with its own list that wants its
// base's fields too calls `Base::InjectFields(f)` from it. An injectable field is a pointer `F*`; it
// receives the object bound under F.
//
// A type's own list is known from program start-up (naming a field in InjectFields makes the type's
// collector known), so an object reached through a base pointer (a generic installer's behaviour, an
// `Inject(base)`) is injected with its runtime type's fields. A type that only inherits a list is injected
// with the list of the type it is reached as.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace wh::app {

// The namespace-qualified, demangled name of a type ("wh::app::TimeService").
std::string TypeFullName(std::type_index type);

// Raised by a failed container look-up: "<type's full name> is not at container".
class InjectorException : public std::runtime_error {
public:
    explicit InjectorException(std::type_index type);
    std::type_index Type;
};

// A value asked for as a type it is not (the container's counterpart of a failed cast).
class ConversionError : public std::bad_cast {
public:
    explicit ConversionError(std::string message) : _message(std::move(message)) {}
    const char* what() const noexcept override { return _message.c_str(); }

private:
    std::string _message;
};

[[noreturn]] void ThrowConversionError(std::type_index from, std::type_index to);

// What a container holds under one type: a pointer stored as exactly that type (possibly null).
struct BoundObject {
    void* Ptr = nullptr;
    std::type_index Type = typeid(void);

    // The object as T; a ConversionError when it was bound as another type.
    template <class T> T* As() const {
        if (Ptr == nullptr) return nullptr;
        if (Type != std::type_index(typeid(T))) ThrowConversionError(Type, typeid(T));
        return static_cast<T*>(Ptr);
    }
};

struct InjectableField {
    std::type_index Type;                                          // the field's pointee type
    std::function<void(void* self, const BoundObject& value)> Set; // `self` points at the registered type
};
using FieldSet = std::vector<InjectableField>;

template <class T> class FieldList;

namespace detail {
using FieldCollector = void (*)(FieldSet& out);
// Makes the collector of T's own list known by type; returns true (for a start-up initialiser).
bool AddFieldCollector(std::type_index type, FieldCollector collect);
template <class T> void CollectFields(FieldSet& out);
} // namespace detail

template <class T> class FieldList {
public:
    FieldList(FieldSet& out, std::function<T*(void*)> self) : _out(&out), _self(std::move(self)) {}
    // A list for a derived type serves its bases' InjectFields too.
    template <class D>
    requires(std::is_base_of_v<T, D> && !std::is_same_v<T, D>)
        FieldList(const FieldList<D>& derived) // NOLINT: implicit by design
        : _out(derived._out), _self([self = derived._self](void* p) -> T* { return self(p); }) {}

    template <class F, class C> FieldList& Field(F* C::*member) {
        static_assert(std::is_base_of_v<C, T>, "Field: the member must belong to T or one of its bases");
        (void)_collectorKnown; // instantiated with T's InjectFields: its initialiser runs at start-up
        auto self = _self;
        _out->push_back({std::type_index(typeid(F)), [self, member](void* p, const BoundObject& value) {
                             static_cast<C*>(self(p))->*member = value.As<F>();
                         }});
        return *this;
    }

private:
    template <class> friend class FieldList;
    static inline const bool _collectorKnown =
        detail::AddFieldCollector(std::type_index(typeid(T)), &detail::CollectFields<T>);
    FieldSet* _out;
    std::function<T*(void*)> _self;
};

namespace detail {
template <class T> void CollectFields(FieldSet& out) {
    if constexpr (requires(FieldList<T> list) { T::InjectFields(list); }) {
        FieldList<T> list(out, [](void* p) { return static_cast<T*>(p); });
        T::InjectFields(list); // by value or by reference; by value lets a derived list serve a base
    }
}
} // namespace detail

// Per-type cache of injectable fields, collected once per type.
class Reflector {
public:
    // T's fields: its own list, or the list it inherits.
    template <class T> static const FieldSet& FieldsOf() {
        if (const FieldSet* fields = CachedFieldsOf(typeid(T))) return *fields;
        return Collect(typeid(T), &detail::CollectFields<T>);
    }
    // Collects T's fields now rather than on first use. Not needed for injection through a base: a type's
    // own list is known from start-up.
    template <class T> static void Register() { FieldsOf<T>(); }
    // The fields of a type with a list of its own (collected on first use) or of one already collected,
    // else null.
    static const FieldSet* OwnFieldsOf(std::type_index type);
    // Every type's fields, for an object bound under its runtime type: its own list, or none.
    static const FieldSet& FieldsOfRuntimeType(std::type_index type);

    // Where the fields of `object` live: its dynamic type's when that type has a list of its own, else U's.
    template <class U> static std::pair<void*, const FieldSet*> Resolve(U* object) {
        using Plain = std::remove_cv_t<U>;
        if constexpr (std::is_polymorphic_v<Plain>) {
            const std::type_index dynamicType = typeid(*object);
            if (dynamicType != std::type_index(typeid(Plain)))
                if (const FieldSet* fields = OwnFieldsOf(dynamicType))
                    return {dynamic_cast<void*>(const_cast<Plain*>(object)), fields};
        }
        return {const_cast<Plain*>(object), &FieldsOf<Plain>()};
    }

private:
    static const FieldSet* CachedFieldsOf(std::type_index type);
    static const FieldSet& Collect(std::type_index type, detail::FieldCollector collect);
    static std::unordered_map<std::type_index, FieldSet>& CachedFieldInfos();
    // Scratch list the collector fills before the exact-size copy goes into the cache.
    static FieldSet& ReusableList();
};

} // namespace wh::app
