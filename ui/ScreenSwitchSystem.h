// Handles the screen requests: shows the requested screen of a layer (creating it from its template under
// the screens' root on first use), hides every other active screen of that layer, and tells the UI to
// refresh. A request for a screen the collection lacks is reported and shows nothing.
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/scene/Handle.h"
#include "ui/ScreenComponents.h"
#include "ui/ScreensCollection.h"

namespace wh::uicore {

class ScreenSwitchSystem : public ecs::IRunSystem {
public:
    ScreenSwitchSystem(const ScreensCollection* screensCollection, scene::TransformRef screensRoot)
        : _screensCollection(screensCollection), _screensRoot(screensRoot) {}

    void Inject(ecs::Injector& in) override { in(_filter)(_screens)(_world); }
    void Run() override;
    std::string Name() const override { return "ScreenSwitchSystem"; }

private:
    void Handle(ShowScreenTag request);
    void CreateScreen(ShowScreenTag request);

    ecs::Filter<ecs::Inc<ShowScreenTag>> _filter;
    ecs::Filter<ecs::Inc<UIScreen>> _screens;
    ecs::World* _world = nullptr;
    bool _screenFound = false;
    const ScreensCollection* _screensCollection;
    scene::TransformRef _screensRoot;
};

} // namespace wh::uicore
