/*
 * Each frame the wealth level computed from the collected money is compared with the appearance
 * stored in each PlayerView, and Apply runs only when they differ. Apply swaps the models, fires
 * the animator triggers and stores the new level, which keeps the next frame quiet. A level
 * without a model goes to WarnOnce instead and leaves the view untouched.
 */
#include "game/run/AppearanceChangeSystem.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "game/core/WealthLevel.h"

#include <cstddef>

namespace wh::game::run {
namespace {

// An index outside the list or a reference that yields no object is skipped, so callers need not
// check either.
void SetActive(const std::vector<scene::ObjectRef>& objects, int32_t index, bool active) {
    if (index < 0 || static_cast<size_t>(index) >= objects.size()) return;
    if (scene::SceneObject* o = objects[static_cast<size_t>(index)].Get()) o->SetActive(active);
}

} // namespace

AppearanceChangeSystem::AppearanceChangeSystem()
    : _upgradeHash(anim::Animator::Hash("Upgrade")), _degradeHash(anim::Animator::Hash("degarde")),
      _stageBlendHash(anim::Animator::Hash("StageBlend")) {}

void AppearanceChangeSystem::Run() {
    for (int i : _players) {
        PlayerView& view = _players.Get1(i);
        const int32_t level =
            GetWealthLevel(_levelDataHolder->CurrentHealth, _levelDataHolder->HealthOnLevel, *_gameConfig);
        const bool hasModel = level >= 0 && static_cast<size_t>(level) < view.Visuals.size();
        if (!hasModel) {
            // Bad level data or a short model list: nothing to show, so the shown appearance stays.
            WarnOnce(_players.GetEntity(i), level, view);
            continue;
        }
        if (level != view.CurrentAppearance) Apply(view, level);
    }
}

void AppearanceChangeSystem::Apply(PlayerView& view, int32_t level) {
    const int32_t current = view.CurrentAppearance;
    // A negative appearance means none was applied yet, so any model may still be active from the
    // scene and all are hidden; later only the current one needs hiding.
    if (current < 0) {
        for (size_t v = 0; v < view.Visuals.size(); ++v)
            SetActive(view.Visuals, static_cast<int32_t>(v), false);
    } else {
        SetActive(view.Visuals, current, false);
    }
    anim::Animator* animator = view.Animator.Get();
    // Going from 1 to 3 is one upgrade, not two. A first appearance, coming from a negative value,
    // also counts when the level is 1 or more, while starting at level 0 fires neither trigger.
    if (level >= 1 && level > current) {
        if (anim::ParticleEffect* fx = view.ChangeVisualFx.Get()) fx->Play();
        if (animator) animator->SetTrigger(_upgradeHash);
    }
    if (level < current && animator) animator->SetTrigger(_degradeHash);
    for (size_t s = 0; s < view.Sticks.size(); ++s)
        SetActive(view.Sticks, static_cast<int32_t>(s), level == 1);
    // Level 3, for example, gives 0.75.
    if (animator) animator->SetFloat(_stageBlendHash, static_cast<float>(level) * 0.25f);
    SetActive(view.Visuals, level, true);
    view.CurrentAppearance = level;
}

// Run comes here every frame while the data stays bad, so the entity check is what keeps the log
// from filling.
void AppearanceChangeSystem::WarnOnce(ecs::Entity player, int32_t level, const PlayerView& view) {
    if (player == _warnedPlayer) return;
    _warnedPlayer = player;
    const GameConfig& c = *_gameConfig;
    if (level < 0) {
        Log::Warning(
            Format("AppearanceChangeSystem: money %d of %d on the level gives no wealth level (the "
                   "level needs a positive amount to collect, and the thresholds %g, %g, %g, %g must "
                   "not fall); the player keeps appearance %d",
                   _levelDataHolder->CurrentHealth, _levelDataHolder->HealthOnLevel,
                   static_cast<double>(c.DisabledCarriagePercent), static_cast<double>(c.CrutchesPercent),
                   static_cast<double>(c.LamePercent), static_cast<double>(c.HospitalGownPercent),
                   view.CurrentAppearance));
    } else {
        Log::Warning(
            Format("AppearanceChangeSystem: the player has %zu appearance models, none for wealth level "
                   "%d; it keeps appearance %d",
                   view.Visuals.size(), level, view.CurrentAppearance));
    }
}

} // namespace wh::game::run
