/*
 * Destroys the screen's object if both it and the scene runtime still exist, then puts the
 * record's fields back to their defaults.
 */
#include "ui/ScreenComponents.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "ui/ECSUIScreen.h"

namespace wh::uicore {

void UIScreen::CustomReset(UIScreen& c) {
    if (ECSUIScreen* screen = c.Screen.Get())
        if (auto* runtime = Engine::FindCurrentService<scene::Runtime>()) runtime->Destroy(screen->Object());
    c.Screen = {};
    c.Active = false;
    c.Layer = 0;
    c.ID = 0;
}

} // namespace wh::uicore
