#include "engine/render/RenderScene.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace wh::render {

RenderScene::~RenderScene() {
    for (MeshRenderer* r : _renderers)
        if (r) {
            r->_scene = nullptr;
            r->_listIndex = -1;
        }
    for (RenderSettings* s : _settings) s->_scene = nullptr;
}

RenderScene& RenderScene::Of(Engine& engine) {
    if (RenderScene* s = engine.FindService<RenderScene>()) return *s;
    return engine.AddService<RenderScene>();
}

RenderScene* RenderScene::Find() {
    return Engine::FindCurrentService<RenderScene>();
}

const std::vector<MeshRenderer*>& RenderScene::Renderers() {
    if (_holes > 0) CloseHoles();
    return _renderers;
}

void RenderScene::Add(MeshRenderer& renderer) {
    // Reuse the room of leavers before growing, so renderers that leave and come back (objects parked in an
    // inactive pool) never allocate once the list has held them all.
    if (_holes > 0 && _renderers.size() == _renderers.capacity()) CloseHoles();
    renderer._listIndex = static_cast<int>(_renderers.size());
    _renderers.push_back(&renderer);
}

void RenderScene::Remove(MeshRenderer& renderer) {
    const auto index = static_cast<size_t>(renderer._listIndex);
    WH_ASSERT(index < _renderers.size() && _renderers[index] == &renderer, "mesh renderer not at its index");
    _renderers[index] = nullptr;
    renderer._listIndex = -1;
    ++_holes;
    // Closing once holes are half the list keeps leaving O(1) amortised even when nothing reads the list.
    if (_holes * 2 > _renderers.size()) CloseHoles();
}

void RenderScene::CloseHoles() {
    size_t kept = 0;
    for (MeshRenderer* r : _renderers) {
        if (!r) continue;
        if (r->_listIndex != static_cast<int>(kept)) {
            r->_listIndex = static_cast<int>(kept);
            _renderers[kept] = r;
            ++_moves;
        }
        ++kept;
    }
    _renderers.resize(kept);
    _holes = 0;
}

void RenderScene::Add(RenderSettings& settings) {
    _settings.push_back(&settings);
}

void RenderScene::Remove(RenderSettings& settings) {
    std::erase(_settings, &settings); // settings are one or two per scene
}

Environment RenderScene::CurrentEnvironment() const {
    return _settings.empty() ? Environment{} : _settings.front()->Get();
}

} // namespace wh::render
