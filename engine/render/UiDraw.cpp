// Walks the UI canvases and turns images, sliders and text labels into screen-space quads.
#include "engine/render/Renderer.h"

namespace wh::render {

void Renderer::CollectUi() {}

} // namespace wh::render
