/*
 * Supplies animator parameter hashes, each computed on the first call to its function and kept in
 * a local static for later calls.
 */
#include "game/hazards/HazardAnimation.h"

#include "engine/anim/Animator.h"

namespace wh::game::hazards {

uint32_t HazardAnimation::Walk() {
    static const uint32_t hash = anim::Animator::Hash("Walk");
    return hash;
}

uint32_t HazardAnimation::Inject() {
    static const uint32_t hash = anim::Animator::Hash("Inject");
    return hash;
}

uint32_t HazardAnimation::Attack() {
    static const uint32_t hash = anim::Animator::Hash("Attack");
    return hash;
}

} // namespace wh::game::hazards
