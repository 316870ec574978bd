// Components shared by many parts of the game: the player's view, the level's data and the lost-run marker.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <vector>

namespace wh::game {

// On the player entity, filled by the player template.
struct PlayerView {
    std::vector<scene::ObjectRef> Visuals; // one appearance per wealth level; exactly one is active
    std::vector<scene::ObjectRef> Sticks;  // crutches, shown at wealth level 1 only
    int32_t CurrentAppearance = 0;         // the wealth level shown; the template sets -1 (none chosen yet)
    scene::Ref<anim::Animator> Animator;
    scene::TransformRef VisualsParent;
    scene::TransformRef PlayerObject;
    scene::Ref<anim::ParticleEffect> ChangeVisualFx;
    scene::Ref<anim::ParticleEffect> ThrowMoneyFx;
    scene::Ref<physics::Rigidbody> Rigidbody;
    scene::TransformRef PlayerCameraTarget;
    scene::ObjectRef PlayerCanvas;
    scene::Ref<anim::ParticleEffect> StunFx;
};

// On the level entity, copied from the level template.
struct LevelData {
    int32_t InitialMoney = 0;
    // The level's finish sprint area.
    scene::Ref<scene::Behaviour> Finish;
};

// On the player entity once the run is lost; any Loser stops the run's movers and hazards.
struct Loser {
    float Timer = 0; // seconds since it was added
};

} // namespace wh::game
