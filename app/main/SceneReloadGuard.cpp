/*
 * Counts scene loads that follow each other closely and throws once they form an unbroken chain.
 * Check runs from an engine hook each frame, compares the scene manager's load count with the one
 * it last saw, and keeps the chain's length between frames.
 */
#include "app/main/SceneReloadGuard.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <stdexcept>

namespace wh::app {

void SceneReloadGuard::Install(Engine& engine) {
    // After the pending scene load (Destruction, 100), before the asset collection.
    engine.AddHook(FramePosition{FrameStep::Destruction, 150}, [this, &engine] { Check(engine); });
}

void SceneReloadGuard::Check(Engine& engine) {
    const scene::SceneManager& manager = engine.Service<scene::SceneManager>();
    const uint64_t frame = engine.Time().FrameCount;
    if (manager.LoadCount() == _loads) return;
    const bool quick = _loads > 0 && frame - _lastLoadFrame <= kQuickFrames;
    _loads = manager.LoadCount();
    _lastLoadFrame = frame;
    // One slower load breaks the chain, and the first load seen is not quick. With loads in frames
    // 1 to 11, the ten from frame 2 on are quick, so frame 11 throws and reports 11 loads.
    _quickLoads = quick ? _quickLoads + 1 : 0;
    if (_quickLoads < kLoopLoads) return;
    const scene::Scene* active = engine.Service<scene::Runtime>().ActiveScene();
    throw std::runtime_error(Format(
        "%s: the build list reloads itself: scene %d \"%s\" was loaded %d times in a row within %llu frames "
        "of "
        "each other, each asking for a new load as it started; the first scene of the build list must be "
        "the init scene",
        _buildList.c_str(), active ? active->BuildIndex() : -1, active ? active->Name().c_str() : "?",
        _quickLoads + 1, static_cast<unsigned long long>(kQuickFrames)));
}

} // namespace wh::app
