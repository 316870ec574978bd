/*
 * Copies the configured frame rate into the engine and turns vertical sync off as soon as the
 * component is created, then has the runtime destroy the component, its work being done.
 */
#include "app/FPSLocker.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

namespace wh::app {

void FPSLocker::Reflect(serial::TypeInfo<FPSLocker>& t) {
    t.Field("_targetFPS", &FPSLocker::_targetFPS,
            serial::IntegerRange{-1, 1000, "frames per second (0 or -1: not limited)"})
        .Field("_lockInEditor", &FPSLocker::_lockInEditor);
}

void FPSLocker::OnCreated() {
    Engine& engine = Engine::Current();
    engine.VSync = false;
    engine.TargetFrameRate = _targetFPS;
    Engine::CurrentService<scene::Runtime>().Destroy(*this);
}

} // namespace wh::app
