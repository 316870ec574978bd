/*
 * Each run first fits every boxed pedestal's column to its price, then, only while a play state
 * exists, lets the throwers act. Run sends a thrower to Pay, which lowers the holder's
 * CurrentHealth and the price and starts a cooldown, or to Complete once the price is 0. The
 * cooldown drops the thrower from _throwers, so whoever makes the last payment can complete the
 * pedestal in a later run at the earliest. Heights are set before payments, so a payment reaches
 * the column in the next run.
 */
#include "game/run/PedestalSystem.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "game/run/GirlComponents.h"
#include "game/run/GirlViewComponent.h"
#include "game/run/JoinCrowd.h"
#include "game/run/PedestalViewComponent.h"
#include "services/PlayHaptic.h"
#include "ui/hud/Number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wh::game::run {

void PedestalSystem::SetPedestalHeight(PedestalComponent& pedestal) const {
    scene::Transform* box = pedestal.PedestalBox.Get();
    if (!box) return;
    const float h = _config->HeightPerOneDollar * static_cast<float>(pedestal.CurrentCost);
    // The box's own y scale records what is shown. The tolerance is the smallest positive float,
    // so in effect the heights must be equal, and the steps below repeat while a tween is still
    // under way.
    if (std::fabs(box->LocalScale().y - h) <= std::numeric_limits<float>::denorm_min()) return;
    if (hud::Number* label = pedestal.Number.Get()) label->UpdateNumber(pedestal.CurrentCost, "");
    if (pedestal.CurrentCost == 0) {
        if (PedestalPack* pack = pedestal.Pack.Get()) pack->DisablePedestals();
        return;
    }
    if (auto* tweens = Engine::FindCurrentService<tween::TweenManager>())
        tweens->ScaleAxis(pedestal.PedestalBox, 1, h, HeightTweenSeconds);
    const Vector3 at = box->Position();
    // Half the height keeps the foot of a centred unit box at y 0: a height of 4 puts the middle
    // at 2 and the girls' parent at 4.
    box->SetPosition({at.x, h * 0.5f, at.z});
    if (scene::Transform* top = pedestal.GirlsParent.Get()) {
        const Vector3 topAt = top->Position();
        top->SetPosition({topAt.x, h, topAt.z});
    }
}

void PedestalSystem::Run() {
    for (int i : _pedestals) SetPedestalHeight(_pedestals.Get1(i));
    if (_play.IsEmpty()) return;

    for (int i : _throwers) {
        const ecs::Entity thrower = _throwers.GetEntity(i);
        const ecs::Entity pedestalEntity = _throwers.Get1(i).PedestalEntity;
        // The pedestal's level may be gone while the player still stands where it was.
        if (!pedestalEntity.IsAlive() || !pedestalEntity.Has<PedestalComponent>()) {
            thrower.Del<ThrowingMoney>();
            continue;
        }
        PedestalComponent& pedestal = pedestalEntity.Get<PedestalComponent>();
        if (pedestal.CurrentCost == 0) {
            Complete(thrower, pedestal);
            continue;
        }
        // With a price of 250 and a portion of 12, twenty full throws leave 10; the other branch
        // takes that as a smaller last throw, so the price lands exactly on 0.
        if (pedestal.CurrentCost >= pedestal.MoneyToThrow) {
            for (int w : _walkers)
                _walkers.GetEntity(w).Get<SpeedModeComponent>().Value = _config->ThrowMoneySpeedMultiplier;
            Pay(thrower, pedestalEntity, pedestal, pedestal.MoneyToThrow);
        } else {
            Pay(thrower, pedestalEntity, pedestal, pedestal.CurrentCost);
        }
    }
}

void PedestalSystem::Pay(ecs::Entity thrower, ecs::Entity pedestalEntity, PedestalComponent& pedestal,
                         int32_t amount) {
    _holder->CurrentHealth = std::max(_holder->CurrentHealth - amount, 0);
    _holder->AllowFailCheck = true;
    pedestal.CurrentCost -= amount;
    // Has is asked first because Get would add a missing PedestalViewRef.
    if (pedestal.CurrentCost == 0 && pedestalEntity.Has<PedestalViewRef>())
        pedestalEntity.Get<PedestalViewRef>().PaidOff = true;
    if (hud::Number* label = pedestal.Number.Get())
        label->UpdateNumberGradually(pedestal.CurrentCost, LabelCountSeconds);
    thrower.Get<Cooldown>().Value = GameConfig::MoneyThrowCooldown;
}

void PedestalSystem::Complete(ecs::Entity thrower, PedestalComponent& pedestal) {
    if (physics::Collider* trigger = pedestal.Collider.Get()) trigger->SetEnabled(false);
    GirlViewComponent* girl = pedestal.GirlView.Get();
    for (int c : _crowds) {
        const int32_t joined = _leftCounter++;
        // The count is read before it grows: the first girl gets 0 and goes right, the second gets
        // 1 and goes left.
        const bool left = joined % 2 == 1;
        // A girl joins once; a second crowd (or a girl without her entity) only advances the count.
        if (girl && girl->Entity.IsAlive() && girl->Entity.Has<Girl>() && girl->Entity.Has<UnityView>() &&
            !girl->Entity.Has<WalkAround>() && !girl->Entity.Has<GoingToPointTag>() &&
            !girl->Entity.Has<FollowingTag>())
            JoinCrowd(girl->Entity, _crowds.Get1(c), left);
        services::PlayHaptic(haptics::HapticPattern::MediumImpact);
    }
    if (scene::SceneObject* obstacle = pedestal.Obstacle.Get()) obstacle->SetActive(false);
    thrower.Del<ThrowingMoney>();
    thrower.Del<Cooldown>();
    for (int w : _walkers) _walkers.GetEntity(w).Del<SpeedModeComponent>();
}

} // namespace wh::game::run
