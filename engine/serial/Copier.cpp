// Copying behaviours through their registered fields, re-targeting references, and walking asset refs.
#include "engine/serial/AssetStore.h"

#include "engine/scene/SceneObject.h"
#include "engine/serial/Quoting.h"

#include <typeinfo>
#include <unordered_map>

namespace wh::serial {
namespace {

// Copies behaviours field by field. The registry's answers for each type are kept (a level copies the same
// few types thousands of times), and dropped when a registration changes the registry.
class RegistryCopier final : public scene::BehaviourCopier {
public:
    // Keeps a reference, so the registry must outlive the copier.
    explicit RegistryCopier(Registry& registry) : _registry(registry) {}

    // Builds a new behaviour and assigns its registered fields; anything not registered keeps the
    // value its constructor gave it. References in the copy still point at the original tree until
    // Retarget is called.
    std::unique_ptr<scene::Behaviour> Copy(const scene::Behaviour& original, std::string& error) override {
        const Known* known = Lookup(typeid(original));
        if (!known) {
            error = std::string("the behaviour type ") + typeid(original).name() + " on object " +
                    Quote(original.Object().Name()) + " is not registered";
            return nullptr;
        }
        const TypeRecord* record = known->Record;
        std::unique_ptr<scene::Behaviour> copy = record->NewBehaviour();
        if (!copy) {
            error = "the behaviour type " + record->Name() + " cannot be constructed";
            return nullptr;
        }
        // The cast is there because SelfOf takes a non-const pointer; the original is read, not
        // changed. Field access goes through the pointer SelfOf returns, not the Behaviour
        // pointer.
        const void* from = record->SelfOf(const_cast<scene::Behaviour*>(&original));
        void* to = record->SelfOf(copy.get());
        for (const FieldInfo& f : *known->Fields) f.Type->Assign(f.In(to), f.In(from));
        return copy;
    }

    void Retarget(scene::Behaviour& copy, const scene::CopyMap& map) override {
        const Known* known = Lookup(typeid(copy));
        if (!known || !known->HoldsReferences) return;
        RetargetFields(*known, known->Record->SelfOf(&copy), map);
    }

private:
    // Points into the registry's own records, which is why entries cannot be kept across a change
    // of its version.
    struct Known {
        const TypeRecord* Record;
        const std::vector<FieldInfo>* Fields;
        bool HoldsReferences;
    };

    // A returned pointer stays valid while further types are added, because unordered_map does not
    // move its elements. RetargetFields depends on this: it is still looping over one entry when a
    // nested record adds another. Keys are type_info addresses, so a type with two type_info
    // objects merely gets two entries.
    const Known* Lookup(const std::type_info& type) {
        if (_version != _registry.Version()) {
            _known.clear();
            _version = _registry.Version();
        }
        if (auto it = _known.find(&type); it != _known.end()) return &it->second;
        const TypeRecord* record = _registry.Find(type);
        if (!record) return nullptr;
        return &_known.emplace(&type, Known{record, &record->Fields(), record->HoldsReferences()})
                    .first->second;
    }

    void RetargetFields(const Known& known, void* self, const scene::CopyMap& map) {
        for (const FieldInfo& f : *known.Fields)
            if (f.Type->MayHoldReferences) RetargetValue(*f.Type, f.In(self), map);
    }

    // Changes a reference only if its target was copied too. When objects 1 and 2 are copied
    // together, a reference from 1 to 2 moves to the new 2, while one to object 9 outside the tree
    // stays on 9.
    void RetargetValue(const ValueType& type, void* value, const scene::CopyMap& map) {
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
            // The field's concrete reference type is not known here, so the id is read and written
            // through the type's own functions.
            if (scene::Behaviour* copy = map.BehaviourOf(type.GetId(value))) type.SetId(value, copy->Id());
            break;
        case ValueKind::AnyRef: {
            auto& ref = *static_cast<AnyRef*>(value);
            // The asset side of an AnyRef is left alone, so original and copy share the same
            // asset.
            if (scene::Behaviour* copy = map.BehaviourOf(ref.Behaviour.Id())) ref.Behaviour = copy;
            break;
        }
        case ValueKind::List: {
            // Asked once for the whole list, so a long list of plain numbers is not walked.
            if (!type.Element->MayHoldReferences) break;
            const size_t n = type.ListSize(value);
            for (size_t i = 0; i < n; ++i) RetargetValue(*type.Element, type.ListAt(value, i), map);
            break;
        }
        case ValueKind::Record:
            // A record has fields of its own, looked up by its C++ type; if that type is not
            // registered, its content is left as it was copied.
            if (const Known* known = Lookup(*type.CppType)) RetargetFields(*known, value, map);
            break;
        default:
            break;
        }
    }

    Registry& _registry;
    uint64_t _version = 0;
    std::unordered_map<const std::type_info*, Known> _known;
};

void VisitValue(const Registry& registry, const ValueType& type, void* value,
                const std::function<void(StoredAsset*)>& visit, int depth);

void VisitFields(const Registry& registry, const TypeRecord& record, void* self,
                 const std::function<void(StoredAsset*)>& visit, int depth) {
    // Bounds the recursion through nested records. The starting object is at depth 0 and each
    // record inside adds one, so depth 64 is still visited and 65 is silently skipped. Lists pass
    // the depth on unchanged.
    if (depth > 64) return;
    for (const FieldInfo& f : record.Fields()) VisitValue(registry, *f.Type, f.In(self), visit, depth + 1);
}

void VisitValue(const Registry& registry, const ValueType& type, void* value,
                const std::function<void(StoredAsset*)>& visit, int depth) {
    switch (type.Kind) {
    case ValueKind::AssetRef:
        // Null references are not reported, and an asset named by two fields is reported twice.
        // The walk does not enter the asset, so following chains of assets is up to the caller.
        if (StoredAsset* a = type.GetAsset(value)) visit(a);
        break;
    case ValueKind::AnyRef:
        if (StoredAsset* a = static_cast<AnyRef*>(value)->Asset) visit(a);
        break;
    case ValueKind::List: {
        // Skips lists whose elements cannot lead to an asset, without touching the elements.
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

// Holds one copier for the whole program, so a second call replaces the first one's registry. The
// old copier is unregistered before the assignment destroys it; the other order would leave the
// scene code with a dangling pointer. Copiers installed by an AssetStore are separate from this
// one.
void UseForInstantiate(Registry& registry) {
    static std::unique_ptr<scene::BehaviourCopier> copier;
    scene::RemoveBehaviourCopier(copier.get());
    copier = MakeCopier(registry);
    scene::AddBehaviourCopier(copier.get());
}

void VisitAssetRefs(const Registry& registry, scene::Behaviour& behaviour,
                    const std::function<void(StoredAsset*)>& visit) {
    // An unregistered type has no field list, so nothing is visited and no error is raised.
    if (const TypeRecord* r = registry.TypeOf(behaviour))
        VisitFields(registry, *r, r->SelfOf(&behaviour), visit, 0);
}

void VisitAssetRefs(const Registry& registry, StoredAsset& asset,
                    const std::function<void(StoredAsset*)>& visit) {
    if (const TypeRecord* r = registry.TypeOf(asset)) VisitFields(registry, *r, r->SelfOf(&asset), visit, 0);
}

} // namespace wh::serial
