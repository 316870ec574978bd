/*
 * Builds a field list per type on first request and keeps it in a process-wide map. OwnFieldsOf
 * looks for a collector registered at start-up, then for a cached list, and calls Collect only
 * when the collector exists but the list does not. The maps and the scratch list are
 * function-local statics shared by all callers, and nothing here locks them.
 */
#include "app/Reflector.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace wh::app {

std::string TypeFullName(std::type_index type) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, so the deleter has to be std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

void ThrowConversionError(std::type_index from, std::type_index to) {
    throw ConversionError("an object bound as " + TypeFullName(from) + " cannot be used as " +
                          TypeFullName(to));
}

InjectorException::InjectorException(std::type_index type)
    : std::runtime_error(TypeFullName(type) + " is not at container"), Type(type) {}

std::unordered_map<std::type_index, FieldSet>& Reflector::CachedFieldInfos() {
    static std::unordered_map<std::type_index, FieldSet> cachedFieldInfos;
    return cachedFieldInfos;
}

FieldSet& Reflector::ReusableList() {
    static FieldSet reusableList = [] {
        FieldSet list;
        list.reserve(1024);
        return list;
    }();
    return reusableList;
}

namespace {

// Filled by start-up initialisers, so a function-local static: it exists before the first one runs.
std::unordered_map<std::type_index, detail::FieldCollector>& Collectors() {
    static std::unordered_map<std::type_index, detail::FieldCollector> collectors;
    return collectors;
}

} // namespace

bool detail::AddFieldCollector(std::type_index type, FieldCollector collect) {
    // emplace keeps the first collector when a type is registered twice.
    Collectors().emplace(type, collect);
    return true;
}

const FieldSet* Reflector::CachedFieldsOf(std::type_index type) {
    auto& cache = CachedFieldInfos();
    auto it = cache.find(type);
    // The address stays valid as the cache grows, because unordered_map never moves its elements
    // on a rehash.
    return it == cache.end() ? nullptr : &it->second;
}

const FieldSet& Reflector::Collect(std::type_index type, detail::FieldCollector collect) {
    FieldSet& scratch = ReusableList();
    scratch.clear();
    collect(scratch);
    // The copy is sized to its fields while the scratch list keeps its capacity. A collector must
    // not lead back into Collect, which would clear the list being filled.
    FieldSet fields(scratch.begin(), scratch.end());
    scratch.clear();
    return CachedFieldInfos().emplace(type, std::move(fields)).first->second;
}

const FieldSet* Reflector::OwnFieldsOf(std::type_index type) {
    auto it = Collectors().find(type);
    if (it == Collectors().end()) return CachedFieldsOf(type); // collected through FieldsOf<T> alone
    if (const FieldSet* fields = CachedFieldsOf(type)) return fields;
    return &Collect(type, it->second);
}

const FieldSet& Reflector::FieldsOfRuntimeType(std::type_index type) {
    static const FieldSet none;
    const FieldSet* fields = OwnFieldsOf(type);
    return fields ? *fields : none;
}

} // namespace wh::app
