// The engine's render scene: what there is to draw in one engine, that is its enabled mesh renderers
// and render settings. The GL renderer reads it each frame; headless builds keep it too, so the same
// scene-side components behave the same everywhere.
//
// Components list themselves with the service of the current engine in OnEnabled and leave it in
// OnDisabled (or on destruction); each remembers the service it joined. The service is added to an engine
// on first use; when it goes before the components do, it tells each of them, so none keeps a dangling
// link.
//
// Mesh renderers: leaving is O(1), so tearing down a level of N renderers costs O(N). A renderer that
// leaves leaves a hole; holes are closed, keeping the order, when the list is read or when they make up
// half of it. The list is therefore always in enabling order, and so is the draw order within a batch.
#pragma once

#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::render {

class RenderScene {
public:
    RenderScene() = default;
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    // The engine's render scene, added when it has none yet.
    static RenderScene& Of(Engine& engine);
    // The current engine's render scene, or null.
    static RenderScene* Find();

    // Every enabled mesh renderer, in enabling order.
    const std::vector<MeshRenderer*>& Renderers();
    // The environment of the first enabled settings component, else the defaults; and whether there is one.
    Environment CurrentEnvironment() const;
    bool HasSettings() const { return !_settings.empty(); }

    // List entries moved or renumbered so far by leaving and closing holes; what O(1) leaving is measured by.
    uint64_t ListMoves() const { return _moves; }

private:
    friend class MeshRenderer;
    friend class RenderSettings;
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    void CloseHoles();
    void Add(RenderSettings& settings);
    void Remove(RenderSettings& settings);

    std::vector<MeshRenderer*> _renderers; // null entries are holes
    size_t _holes = 0;
    std::vector<RenderSettings*> _settings;
    uint64_t _moves = 0;
};

} // namespace wh::render
