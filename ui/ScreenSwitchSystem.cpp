/*
 * Run handles each request entity in turn, adds a UIUpdate on a new entity whether or not a screen
 * was shown, and destroys the request. Handle walks the screen records of the requested layer, and
 * CreateScreen steps in when none of them matched. _screenFound carries the outcome of that walk
 * and is reset for each request.
 */
#include "ui/ScreenSwitchSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "ui/ECSUIScreen.h"

namespace wh::uicore {

void ScreenSwitchSystem::Run() {
    for (int i : _filter) {
        // The request is passed by value, so entities and components added while it is handled
        // cannot move it away.
        Handle(_filter.Get1(i));
        _world->Get<UIUpdate>(_world->NewEntity());
        _filter.GetEntity(i).Destroy();
    }
}

void ScreenSwitchSystem::Handle(ShowScreenTag request) {
    _screenFound = false;
    for (int i : _screens) {
        // Read before the calls: a show or hide may add components and move the record.
        UIScreen& s = _screens.Get1(i);
        if (s.Layer != request.Layer) continue;
        ECSUIScreen* screen = s.Screen.Get();
        const ecs::Entity entity = _screens.GetEntity(i);
        if (!screen) {
            // The screen's object went with its scene; the record is dropped so a request creates it anew.
            entity.Destroy();
            continue;
        }
        // With screens 2 (active) and 3 on layer 1, a request for layer 1, id 3 hides 2 and shows
        // 3, and leaves other layers alone. A screen already active is shown again.
        if (s.ID == request.ID) {
            s.Active = true;
            _screenFound = true;
            screen->Show();
            entity.Get<ScreenUpdateTag>();
        } else if (s.Active) {
            s.Active = false;
            screen->Hide();
        }
    }
    if (!_screenFound && request.ID != NoScreenID) CreateScreen(request);
}

void ScreenSwitchSystem::CreateScreen(ShowScreenTag request) {
    serial::Template* screenTemplate =
        _screensCollection ? _screensCollection->GetScreen(request.ID, request.Layer) : nullptr;
    if (!screenTemplate || !screenTemplate->Root()) {
        Log::Error(Format("ScreenSwitchSystem: no screen template for layer %d, id %d in %s; nothing shown",
                          request.Layer, request.ID,
                          _screensCollection ? _screensCollection->AssetName().c_str() : "(no collection)"));
        return;
    }
    scene::Transform* root = _screensRoot.Get();
    scene::SceneObject& instance =
        scene::Instantiate(*screenTemplate->Root(), root ? &root->Object() : nullptr);
    ECSUIScreen* screen = instance.GetComponent<ECSUIScreen>();
    if (!screen) {
        Log::Error(
            Format("ScreenSwitchSystem: the template %s of layer %d, id %d has no ECSUIScreen on its root; "
                   "nothing shown",
                   screenTemplate->Address().c_str(), request.Layer, request.ID));
        // The copy is already in the scene at this point and would stay there without a record.
        Engine::CurrentService<scene::Runtime>().Destroy(instance);
        return;
    }
    const ecs::Entity e = _world->NewEntity();
    // Init has to come before Show, because it sets up the switchers that the show chain runs.
    screen->Init(*_world, e, request.ID, request.Layer);
    // Written before Show, so listeners of the show event already find the record, marked active.
    e.Get<UIScreen>() = {request.Layer, request.ID, true, screen};
    screen->Show();
    e.Get<ScreenUpdateTag>();
}

} // namespace wh::uicore
