/*
 * Keeps one binding per type in a vector searched linearly, and asks the parent for types not
 * bound here. Init installs if that has not happened yet, injects the bound objects that have
 * fields, and then runs the initialisables, which can therefore rely on injected members.
 */
#include "app/Container.h"

namespace wh::app {

const Binding* Container::Find(std::type_index type) const {
    for (const auto& [key, binding] : _components)
        if (key == type) return &binding;
    return nullptr;
}

// Rebinding a type keeps its original slot, and so its place in the injection order.
void Container::Bind(std::type_index type, Binding binding) {
    for (auto& [key, existing] : _components) {
        if (key == type) {
            existing = std::move(binding);
            return;
        }
    }
    _components.emplace_back(type, std::move(binding));
}

BoundObject Container::Component(std::type_index type) {
    if (const Binding* b = Find(type)) return b->Object;
    if (_topContainer) return _topContainer->Component(type);
    throw InjectorException(type);
}

bool Container::SafeGetComponent(std::type_index type, BoundObject& component) {
    if (const Binding* b = Find(type)) {
        component = b->Object;
        return true;
    }
    if (!_topContainer) {
        component = {};
        return false;
    }
    return _topContainer->SafeGetComponent(type, component);
}

// Throws at the first field whose type is bound nowhere; fields set before it stay set.
void Container::InjectFields(void* target, const FieldSet& fields) {
    for (const InjectableField& field : fields) field.Set(target, Component(field.Type));
}

void Container::Install() {
    if (!_installed)
        for (IInstaller* installer : _installers) installer->Install(*this);
    _installed = true;
}

void Container::Init() {
    if (!_installed) Install();
    if (_initialized) return;
    // Index loops: injection and initialisation may bind or register more.
    for (size_t i = 0; i < _components.size(); ++i) {
        // Copied, because a Bind made during injection can reallocate the vector.
        const Binding b = _components[i].second;
        if (b.InjectTarget && b.Fields) InjectFields(b.InjectTarget, *b.Fields);
    }
    // Injection is over by now: a type bound from one of these calls gets no field injection.
    for (size_t i = 0; i < _initializables.size(); ++i) _initializables[i]->Init();
    _initialized = true;
}

} // namespace wh::app
