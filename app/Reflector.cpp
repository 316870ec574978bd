#include "app/Reflector.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace wh::app {

std::string TypeFullName(std::type_index type) {
    int status = 0;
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

const FieldSet* Reflector::CachedFieldsOf(std::type_index type) {
    auto& cache = CachedFieldInfos();
    auto it = cache.find(type);
    return it == cache.end() ? nullptr : &it->second;
}

} // namespace wh::app
