// The player's contact hub, on the player's trigger collider: every contact with a hazard enters the world
// here as components on the player's entity, which the owning systems act on in the next run. Crash
// obstacles become a knock-out request, nurses an injection, pedestals the money throwing (ThrowingMoney)
// with the player's throw animation. Money objects and diamonds report their own
// contacts and do not pass through here.
#pragma once

#include "engine/anim/Animator.h"
#include "game/core/ViewComponents.h"

#include <cstdint>

namespace wh::game::hazards {

class PlayerColliderViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "PlayerColliderViewComponent"; }

    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    // Only the first of these matches acts: a crash obstacle, then a nurse, then a pedestal.
    void OnTriggerBegin(const scene::TriggerContact& contact) override;
    void OnTriggerContinue(const scene::TriggerContact& contact) override;
    void OnTriggerEnd(const scene::TriggerContact& contact) override;
    // Stops the throw animation once no pedestal contact has continued for ThrowAnimationTimeout.
    void OnFrame() override;

    static constexpr double ThrowAnimationTimeout = 0.5;
    bool InPedestalTrigger() const { return _inPedestalTrigger; }

private:
    // The entity named by the EntityRef on the other collider's own object, or null.
    static ecs::Entity OtherEntity(const scene::TriggerContact& contact);
    void ThrowAt(ecs::Entity pedestal);
    void SetThrowAnimation(bool on);

    ecs::Entity _playerEntity;
    ecs::World* _world = nullptr;
    double _lastPedestalTriggerStayTime = 0; // the game clock's time of the last pedestal contact
    bool _inPedestalTrigger = false;         // the throw animation is considered running
    const uint32_t _moneyThrow = anim::Animator::Hash("moneyThrow");
};

} // namespace wh::game::hazards
