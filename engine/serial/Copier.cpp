// Copying behaviours through their registered fields, re-targeting references, and walking asset refs.
#include "engine/serial/AssetStore.h"

#include "engine/scene/SceneObject.h"

namespace wh::serial {
namespace {

void RetargetValue(const Registry& registry, const ValueType& type, void* value, const scene::CopyMap& map);

void RetargetFields(const Registry& registry, const TypeRecord& record, void* self,
                    const scene::CopyMap& map) {
    for (const FieldInfo& f : record.Fields())
        if (f.Type->MayHoldReferences) RetargetValue(registry, *f.Type, f.In(self), map);
}

void RetargetValue(const Registry& registry, const ValueType& type, void* value, const scene::CopyMap& map) {
    switch (type.Kind) {
    case ValueKind::ObjectRef: {
        auto& ref = *static_cast<scene::ObjectRef*>(value);
        if (scene::SceneObject* copy = map.Object(ref.Id())) ref = scene::ObjectRef(copy);
        break;
    }
    case ValueKind::TransformRef: {
        auto& ref = *static_cast<scene::TransformRef*>(value);
        if (scene::SceneObject* copy = map.Object(ref.Object().Id())) ref = scene::TransformRef(copy);
        break;
    }
    case ValueKind::BehaviourRef:
        if (scene::Behaviour* copy = map.BehaviourOf(type.GetId(value))) type.SetId(value, copy->Id());
        break;
    case ValueKind::AnyRef: {
        auto& ref = *static_cast<AnyRef*>(value);
        if (scene::Behaviour* copy = map.BehaviourOf(ref.Behaviour.Id())) ref.Behaviour = copy;
        break;
    }
    case ValueKind::List: {
        if (!type.Element->MayHoldReferences) break;
        const size_t n = type.ListSize(value);
        for (size_t i = 0; i < n; ++i) RetargetValue(registry, *type.Element, type.ListAt(value, i), map);
        break;
    }
    case ValueKind::Record:
        if (const TypeRecord* r = registry.Find(*type.CppType)) RetargetFields(registry, *r, value, map);
        break;
    default:
        break;
    }
}

class RegistryCopier final : public scene::BehaviourCopier {
public:
    explicit RegistryCopier(Registry& registry) : _registry(registry) {}

    std::unique_ptr<scene::Behaviour> Copy(const scene::Behaviour& original, std::string& error) override {
        const TypeRecord* record = _registry.TypeOf(original);
        if (!record) {
            error = std::string("the behaviour type ") + typeid(original).name() + " on object \"" +
                    original.Object().Name() + "\" is not registered";
            return nullptr;
        }
        std::unique_ptr<scene::Behaviour> copy = record->NewBehaviour();
        if (!copy) {
            error = "the behaviour type " + record->Name() + " cannot be constructed";
            return nullptr;
        }
        const void* from = record->SelfOf(const_cast<scene::Behaviour*>(&original));
        void* to = record->SelfOf(copy.get());
        for (const FieldInfo& f : record->Fields()) f.Type->Assign(f.In(to), f.In(from));
        return copy;
    }

    void Retarget(scene::Behaviour& copy, const scene::CopyMap& map) override {
        const TypeRecord* record = _registry.TypeOf(copy);
        if (!record || !record->HoldsReferences()) return;
        RetargetFields(_registry, *record, record->SelfOf(&copy), map);
    }

private:
    Registry& _registry;
};

void VisitValue(const Registry& registry, const ValueType& type, void* value,
                const std::function<void(StoredAsset*)>& visit, int depth);

void VisitFields(const Registry& registry, const TypeRecord& record, void* self,
                 const std::function<void(StoredAsset*)>& visit, int depth) {
    if (depth > 64) return;
    for (const FieldInfo& f : record.Fields()) VisitValue(registry, *f.Type, f.In(self), visit, depth + 1);
}

void VisitValue(const Registry& registry, const ValueType& type, void* value,
                const std::function<void(StoredAsset*)>& visit, int depth) {
    switch (type.Kind) {
    case ValueKind::AssetRef:
        if (StoredAsset* a = type.GetAsset(value)) visit(a);
        break;
    case ValueKind::AnyRef:
        if (StoredAsset* a = static_cast<AnyRef*>(value)->Asset) visit(a);
        break;
    case ValueKind::List: {
        const ValueKind k = type.Element->Kind;
        if (k != ValueKind::AssetRef && k != ValueKind::AnyRef && k != ValueKind::List &&
            k != ValueKind::Record)
            break;
        const size_t n = type.ListSize(value);
        for (size_t i = 0; i < n; ++i)
            VisitValue(registry, *type.Element, type.ListAt(value, i), visit, depth);
        break;
    }
    case ValueKind::Record:
        if (const TypeRecord* r = registry.Find(*type.CppType))
            VisitFields(registry, *r, value, visit, depth);
        break;
    default:
        break;
    }
}

} // namespace

std::unique_ptr<scene::BehaviourCopier> MakeCopier(Registry& registry) {
    return std::make_unique<RegistryCopier>(registry);
}

void UseForInstantiate(Registry& registry) {
    static std::unique_ptr<scene::BehaviourCopier> copier;
    scene::RemoveBehaviourCopier(copier.get());
    copier = MakeCopier(registry);
    scene::AddBehaviourCopier(copier.get());
}

void VisitAssetRefs(const Registry& registry, scene::Behaviour& behaviour,
                    const std::function<void(StoredAsset*)>& visit) {
    if (const TypeRecord* r = registry.TypeOf(behaviour))
        VisitFields(registry, *r, r->SelfOf(&behaviour), visit, 0);
}

void VisitAssetRefs(const Registry& registry, StoredAsset& asset,
                    const std::function<void(StoredAsset*)>& visit) {
    if (const TypeRecord* r = registry.TypeOf(asset)) VisitFields(registry, *r, r->SelfOf(&asset), visit, 0);
}

} // namespace wh::serial
