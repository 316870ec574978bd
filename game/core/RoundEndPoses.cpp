/*
 * Sets pairs of animator bools that switch a character from walking to its end pose.
 */
#include "game/core/RoundEndPoses.h"

namespace wh::game {

void ShowRoundEnded(anim::Animator* playerAnimator) {
    // The player's parameter is "Walk" and the girl's is "walk"; they hash separately, so the
    // spellings must stay different.
    static const uint32_t walk = anim::Animator::Hash("Walk");
    static const uint32_t roundEnded = anim::Animator::Hash("RoundEnded");
    if (!playerAnimator) return;
    playerAnimator->SetBool(walk, false);
    playerAnimator->SetBool(roundEnded, true);
}

void ShowAngry(anim::Animator* girlAnimator) {
    static const uint32_t walk = anim::Animator::Hash("walk");
    static const uint32_t angry = anim::Animator::Hash("angry");
    if (!girlAnimator) return;
    girlAnimator->SetBool(walk, false);
    girlAnimator->SetBool(angry, true);
}

} // namespace wh::game
