#include "engine/scene/Instantiate.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

#include <vector>

namespace wh::scene {
namespace {
std::vector<BehaviourCopier*>& Copiers() {
    static std::vector<BehaviourCopier*> copiers; // oldest first
    return copiers;
}
} // namespace

void AddBehaviourCopier(BehaviourCopier* copier) {
    if (copier) Copiers().push_back(copier);
}
void RemoveBehaviourCopier(BehaviourCopier* copier) {
    std::erase(Copiers(), copier);
}
void SetBehaviourCopier(BehaviourCopier* copier) {
    Copiers().clear();
    AddBehaviourCopier(copier);
}
BehaviourCopier* GetBehaviourCopier() {
    return Copiers().empty() ? nullptr : Copiers().back();
}

namespace {
SceneObject& Copy(const SceneObject& original, SceneObject* parent, Scene* scene, CopyMap* map,
                  const Vector3* position, const Quaternion* rotation) {
    Runtime& runtime = parent ? parent->GetRuntime() : original.GetRuntime();
    BehaviourCopier* const copier = GetBehaviourCopier();
    // The original tree is listed before anything is made, so that copying an object under itself
    // copies the tree as it was.
    struct Item {
        const SceneObject* Original;
        int Parent; // index into items, -1 for the root
    };
    std::vector<Item> items;
    items.push_back({&original, -1});
    size_t behaviourCount = original.Behaviours().size();
    for (size_t i = 0; i < items.size(); ++i) {
        for (SceneObject* child : items[i].Original->Children()) {
            if (child->IsDestroyed()) continue;
            items.push_back({child, static_cast<int>(i)});
            behaviourCount += child->Behaviours().size();
        }
    }

    CopyMap localMap;
    CopyMap& m = map ? *map : localMap;
    m.Reserve(items.size(), behaviourCount);
    std::vector<SceneObject*> copies(items.size(), nullptr);
    std::vector<Behaviour*> copiedBehaviours;
    copiedBehaviours.reserve(behaviourCount);

    runtime.BeginBuild();
    for (size_t i = 0; i < items.size(); ++i) {
        const SceneObject& o = *items[i].Original;
        SceneObject* copyParent = items[i].Parent < 0 ? parent : copies[static_cast<size_t>(items[i].Parent)];
        SceneObject& c = runtime.CreateObject(o.Name(), copyParent, copyParent ? nullptr : scene);
        c.SetLayer(o.Layer());
        c.SetActive(o.ActiveSelf());
        const Transform& t = o.GetTransform();
        c.GetTransform().SetLocal(t.LocalPosition(), t.LocalRotation(), t.LocalScale());
        copies[i] = &c;
        m.AddObject(o.Id(), &c);
        for (const auto& b : o.Behaviours()) {
            if (b->IsDestroyed()) continue;
            WH_ASSERT(copier != nullptr,
                      "Instantiate needs a behaviour copier: call serial::UseForInstantiate");
            std::string error;
            std::unique_ptr<Behaviour> nb = copier->Copy(*b, error);
            if (!nb) Log::Error(Format("Instantiate: %s", error.c_str()));
            WH_ASSERT(nb != nullptr, "Instantiate met a behaviour type the registry cannot copy");
            nb->SetEnabled(b->Enabled());
            Behaviour& added = c.AddBehaviour(std::move(nb));
            m.AddBehaviour(b->Id(), &added);
            copiedBehaviours.push_back(&added);
        }
    }
    if (position) copies[0]->GetTransform().SetPositionAndRotation(*position, *rotation);
    for (Behaviour* b : copiedBehaviours) copier->Retarget(*b, m);
    runtime.EndBuild();
    return *copies[0];
}
} // namespace

SceneObject& Instantiate(const SceneObject& original, SceneObject* parent, Scene* scene, CopyMap* map) {
    return Copy(original, parent, scene, map, nullptr, nullptr);
}

SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent) {
    return Copy(original, parent, nullptr, nullptr, &position, &rotation);
}

} // namespace wh::scene
