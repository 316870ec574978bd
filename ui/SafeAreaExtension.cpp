/*
 * Init reuses a fitter already on the panel and adds one only when there is none, then overwrites
 * its two settings with the authored ones.
 */
#include "ui/SafeAreaExtension.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace wh::uicore {

void SafeAreaExtension::Init(ecs::World&, ecs::Entity) {
    scene::SceneObject* panel = _panel.Get();
    if (!panel) panel = &Object();
    ui::SafeAreaFitter* fitter = panel->GetComponent<ui::SafeAreaFitter>();
    if (!fitter) fitter = &panel->AddComponent<ui::SafeAreaFitter>();
    fitter->ConformX = _conformX;
    fitter->ConformY = _conformY;
    fitter->SetEnabled(true);
}

} // namespace wh::uicore
