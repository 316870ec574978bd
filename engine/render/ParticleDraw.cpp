// Collects the live particles of every particle effect for the renderer.
#include "engine/anim/ParticleEffect.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Runtime.h"

namespace wh::render {

// Renderer::Impl is private to Renderer.cpp; particles reach it through this one call.
void AppendParticle(Renderer& r, const anim::Particle& p);

void Renderer::CollectParticles() {
    if (!Engine::FindCurrentService<scene::Runtime>()) return;
    // The animation service keeps its effect list to itself, so effects are found among the behaviours.
    for (scene::Behaviour* b : Engine::CurrentService<scene::Runtime>().AllBehaviours()) {
        if (!b || !b->IsActiveAndEnabled()) continue;
        const auto* effect = dynamic_cast<const anim::ParticleEffect*>(b);
        if (!effect) continue;
        for (const anim::Particle& p : effect->Particles()) AppendParticle(*this, p);
    }
}

} // namespace wh::render
