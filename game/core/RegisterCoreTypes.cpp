/*
 * Binds name strings to the core's C++ types in the registry passed in. Assets, records and
 * behaviours go through separate calls. The two records list their fields here, whereas
 * RigidbodyRef and ViewElement describe theirs in a static Reflect.
 */
#include "game/core/RegisterCoreTypes.h"

#include "game/core/BridgeProviders.h"
#include "game/core/EntityComponents.h"
#include "game/core/EntityTemplates.h"
#include "game/core/GameConfig.h"
#include "game/core/PhysicsListeners.h"
#include "game/core/RigidbodyRef.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewElement.h"

namespace wh::game {

void RegisterCoreTypes(serial::Registry& r) {
    r.Asset<GameConfig>("GameConfig");
    r.Asset<UPhysicsProvider>("UPhysicsProvider");
    r.Asset<ViewHubProvider>("ViewHubProvider");

    // A field added to LevelData or RagdollComponent needs its own Field line here as well, since
    // neither struct describes itself.
    r.Record<LevelData>("LevelData")
        .Field("InitialMoney", &LevelData::InitialMoney)
        .Field("Finish", &LevelData::Finish);
    r.Record<RagdollComponent>("RagdollComponent")
        .Field("Colliders", &RagdollComponent::Colliders)
        .Field("Rigidbodies", &RagdollComponent::Rigidbodies)
        .Field("Animator", &RagdollComponent::Animator)
        .Field("HitTrigger", &RagdollComponent::HitTrigger);

    r.Behaviour<EntityRef>("EntityRef");
    r.Behaviour<ViewElement>("ViewElement");
    r.Behaviour<TriggerListener>("TriggerListener");
    r.Behaviour<CollisionListener>("CollisionListener");
    r.Behaviour<RigidbodyRef>("RigidbodyRef");
    r.Behaviour<PlayerTemplate>("PlayerTemplate");
    r.Behaviour<LevelTemplate>("LevelTemplate");
    r.Behaviour<RoadTemplate>("RoadTemplate");
    // The one entry that names a base: ViewElement, whose Reflect describes the _components list.
    r.Behaviour<PlayerCameraTargetTemplate>("PlayerCameraTargetTemplate").Base<ViewElement>();
}

} // namespace wh::game
