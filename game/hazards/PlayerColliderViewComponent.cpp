/*
 * Translates trigger contacts into components on the player's entity and keeps the throw animation
 * in step with them. A pedestal contact records its entity and the time; continuing contacts renew
 * both. Throwing ends when that pedestal's contact ends, while a per-frame timeout stops the
 * animation if contacts just cease. Every callback first checks that the player's entity is alive.
 */
#include "game/hazards/PlayerColliderViewComponent.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "game/core/PedestalComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/hazards/NurseViewComponent.h"

namespace wh::game::hazards {
namespace {

// The game clock (seconds since start, scaled), so the timeout follows the game's own time.
double Now() {
    return Engine::HasCurrent() ? Engine::Current().Time().Time : 0.0;
}

} // namespace

void PlayerColliderViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld,
                                             bool parentOnScene) {
    _playerEntity = ecsEntity;
    _world = &ecsWorld;
}

ecs::Entity PlayerColliderViewComponent::OtherEntity(const scene::TriggerContact& contact) {
    // Only the EntityRef on the other collider's own object counts, not one on its ancestors.
    const scene::SceneObject* otherObject = contact.Other.Get();
    const EntityRef* ref = otherObject ? otherObject->GetComponent<EntityRef>() : nullptr;
    // A dead entity is reported as null, so callers need a single IsAlive check.
    if (!ref || !ref->Entity.IsAlive()) return {};
    return ref->Entity;
}

void PlayerColliderViewComponent::OnTriggerBegin(const scene::TriggerContact& contact) {
    if (!_playerEntity.IsAlive()) return;
    const ecs::Entity other = OtherEntity(contact);
    if (!other.IsAlive()) return;

    if (other.Has<CrashObstacle>()) {
        _playerEntity.Get<CrashDamageSignal>();
        // The delay is copied now, so the knock-out does not depend on the obstacle's entity
        // afterwards.
        _playerEntity.Get<DelayRagdollEnable>().Delay = other.Get<CrashObstacle>().RagdollDelay;
        return;
    }
    if (other.Has<NurseViewRef>()) {
        const NurseViewComponent* nurse = other.Get<NurseViewRef>().Value.Get();
        if (!nurse) return; // the nurse's object is gone with her level
        // Get returns the component already there, so touching another nurse during an injection
        // replaces its amount and restarts its time.
        NurseInject& inject = _playerEntity.Get<NurseInject>();
        inject.AddHealth = nurse->AddHealth;
        inject.InjectTime = nurse->AnimationTime;
        return;
    }
    if (other.Has<PedestalViewRef>()) {
        ThrowAt(other);
        SetThrowAnimation(true);
    }
}

void PlayerColliderViewComponent::OnTriggerContinue(const scene::TriggerContact& contact) {
    if (!_playerEntity.IsAlive()) return;
    const ecs::Entity other = OtherEntity(contact);
    // With overlapping pedestals, the last one to report a contact becomes the one being paid.
    if (other.IsAlive() && other.Has<PedestalViewRef>()) ThrowAt(other);
}

void PlayerColliderViewComponent::OnTriggerEnd(const scene::TriggerContact& contact) {
    if (!_playerEntity.IsAlive() || !_playerEntity.Has<ThrowingMoney>()) return;
    const ecs::Entity other = OtherEntity(contact);
    if (!other.IsAlive() || !other.Has<PedestalViewRef>()) return;
    if (_playerEntity.Get<ThrowingMoney>().PedestalEntity != other) return; // another pedestal is being paid
    _inPedestalTrigger = false;
    SetThrowAnimation(false);
    // Leaving a paid-off pedestal stops the animation but keeps ThrowingMoney on the player.
    if (other.Get<PedestalViewRef>().PaidOff) return;
    _playerEntity.Del<ThrowingMoney>();
}

void PlayerColliderViewComponent::OnFrame() {
    if (!_inPedestalTrigger) return;
    // With the last contact at 10.0 s, the animation goes on at 10.4 s (10.0 >= 9.9) and stops at
    // 10.6 s (10.0 < 10.1). Only the animation stops here; ThrowingMoney stays.
    if (_lastPedestalTriggerStayTime >= Now() - ThrowAnimationTimeout) return;
    _inPedestalTrigger = false;
    SetThrowAnimation(false);
}

void PlayerColliderViewComponent::ThrowAt(ecs::Entity pedestal) {
    _playerEntity.Get<ThrowingMoney>().PedestalEntity = pedestal;
    _inPedestalTrigger = true;
    _lastPedestalTriggerStayTime = Now();
}

void PlayerColliderViewComponent::SetThrowAnimation(bool on) {
    // The view may be absent, in which case throwing goes on without animation or particles.
    if (!_playerEntity.IsAlive() || !_playerEntity.Has<PlayerView>()) return;
    const PlayerView& view = _playerEntity.Get<PlayerView>();
    anim::Animator* animator = view.Animator.Get();
    if (!animator) return;
    animator->SetBool(_moneyThrow, on);
    if (anim::ParticleEffect* fx = view.ThrowMoneyFx.Get()) on ? fx->Play() : fx->Stop();
}

} // namespace wh::game::hazards
