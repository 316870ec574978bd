#include "game/RegisterTypes.h"

#include "game/BridgeProviders.h"
#include "game/EntityComponents.h"
#include "game/EntityTemplates.h"
#include "game/GameConfig.h"
#include "game/PhysicsListeners.h"
#include "game/PlayerNameController.h"
#include "game/RigidbodyRef.h"
#include "game/SharedComponents.h"
#include "game/ViewElement.h"
#include "game/WHProvider.h"

namespace wh::game {

void RegisterTypes(serial::Registry& r) {
    r.Asset<GameConfig>("GameConfig");
    r.Asset<WHProvider>("WHProvider");
    r.Asset<UPhysicsProvider>("UPhysicsProvider");
    r.Asset<ViewHubProvider>("ViewHubProvider");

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
    r.Behaviour<PlayerCameraTargetTemplate>("PlayerCameraTargetTemplate").Base<ViewElement>();
    r.Behaviour<PlayerNameController>("PlayerNameController");
}

} // namespace wh::game
