// The poses a lost run ends in, shared by the fail tracker, the failed state and the round barrier: the
// player stops walking and plays its round-ended pose, a following girl turns angry. Parameter names are
// hashed once.
#pragma once

#include "engine/anim/Animator.h"

namespace wh::game {

// "Walk" off, then "RoundEnded" on; nothing when the animator is absent.
void ShowRoundEnded(anim::Animator* playerAnimator);
// "walk" off, then "angry" on; nothing when the animator is absent.
void ShowAngry(anim::Animator* girlAnimator);

} // namespace wh::game
