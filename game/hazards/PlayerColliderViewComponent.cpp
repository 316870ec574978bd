#include "game/hazards/PlayerColliderViewComponent.h"

#include "engine/scene/SceneObject.h"
#include "game/core/RunComponents.h"
#include "game/hazards/NurseViewComponent.h"

namespace wh::game::hazards {

void PlayerColliderViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld,
                                             bool parentOnScene) {
    _playerEntity = ecsEntity;
    _world = &ecsWorld;
}

void PlayerColliderViewComponent::OnTriggerBegin(const scene::TriggerContact& contact) {
    if (!_playerEntity.IsAlive()) return;
    // Only the EntityRef on the other collider's own object counts, not one on its ancestors.
    const scene::SceneObject* otherObject = contact.Other.Get();
    const EntityRef* ref = otherObject ? otherObject->GetComponent<EntityRef>() : nullptr;
    if (!ref || !ref->Entity.IsAlive()) return;
    const ecs::Entity other = ref->Entity;

    if (other.Has<CrashObstacle>()) {
        _playerEntity.Get<CrashDamageSignal>();
        _playerEntity.Get<DelayRagdollEnable>().Delay = other.Get<CrashObstacle>().RagdollDelay;
        return;
    }
    if (other.Has<NurseViewRef>()) {
        const NurseViewComponent* nurse = other.Get<NurseViewRef>().Value.Get();
        if (!nurse) return; // the nurse's object is gone with her level
        NurseInject& inject = _playerEntity.Get<NurseInject>();
        inject.AddHealth = nurse->AddHealth;
        inject.InjectTime = nurse->AnimationTime;
        return;
    }
    // Pedestals: a contact with a PedestalComponent starts the money throwing (ThrowingMoney and the
    // "moneyThrow" animation); it comes with the pedestals.
}

} // namespace wh::game::hazards
