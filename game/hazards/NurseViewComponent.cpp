/*
 * Publishes a nurse's money value to the world and drives her animator and particles. The patrol
 * behaviour calls the walk and contact methods; the player's collider finds this view through
 * NurseViewRef and copies AddHealth and AnimationTime from it.
 */
#include "game/hazards/NurseViewComponent.h"

#include "game/core/RunComponents.h"
#include "game/hazards/HazardAnimation.h"

namespace wh::game::hazards {

void NurseViewComponent::Reflect(serial::TypeInfo<NurseViewComponent>& t) {
    t.Field("Animator", &NurseViewComponent::Animator)
        .Field("Particles", &NurseViewComponent::Particles)
        .Field("AddHealth", &NurseViewComponent::AddHealth,
               serial::IntegerRange{-1000000, 1000000, "an amount of money"})
        .Field("AnimationTime", &NurseViewComponent::AnimationTime);
}

void NurseViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    ecsEntity.Get<NurseViewRef>().Value = this;
    ecsEntity.Get<Health>().Value = AddHealth;
}

void NurseViewComponent::StartMoving() {
    if (anim::Animator* a = Animator.Get()) a->SetBool(HazardAnimation::Walk(), true);
}

// Has no once-only guard of its own: each call plays the injection again, so repeats must be
// stopped by the caller.
void NurseViewComponent::ShowCollision() {
    if (anim::Animator* a = Animator.Get()) {
        a->SetTrigger(HazardAnimation::Inject());
        a->SetBool(HazardAnimation::Walk(), false);
    }
    if (anim::ParticleEffect* fx = Particles.Get()) fx->Play(true);
}

} // namespace wh::game::hazards
