// Collects the live particles of every playing particle effect for the renderer.
#include "engine/render/Renderer.h"

namespace wh::render {

void Renderer::CollectParticles() {}

} // namespace wh::render
