// The screens' part of the platform's read-out (on the page `window.whState.screens`, `.hud` and
// `.buttons`), so that browser tests can see which screen is up, read the HUD as shown and tap a button by
// name:
//   screens  {"<layer>": <id of its active screen, or -100>}; the main layer 0 is always listed
//   hud      {"money": "120$", "diamonds": "4", "level": "LEVEL 1"}: each label's text while it is shown
//            on an active screen, else null
//   buttons  [{"name", "x", "y", "w", "h"}]: every active, interactable button of the active screens, in
//            CSS pixels from the canvas' top left
// Each is published when its text changes; the texts are built in buffers kept from frame to frame. With a
// trace, each change of the HUD's texts is also traced as a "hud" event (money, diamonds, level; "" for a
// label not shown), so that a window's run can be checked from outside as the page is.
#pragma once

#include "app/main/Trace.h"
#include "engine/scene/Handle.h"

#include <cstdint>

#include <string>
#include <vector>

namespace wh {
class Engine;
}
namespace wh::app {
class EcsStartup;
}
namespace wh::ecs {
class World;
}
namespace wh::ui {
class Button;
}
namespace wh::hud {
class CurrentLevelPanel;
}

namespace wh::app {

class ScreenReadout {
public:
    static constexpr const char* ScreensKey = "screens";
    static constexpr const char* HudKey = "hud";
    static constexpr const char* ButtonsKey = "buttons";

    // `trace` may be null or closed (nothing traced); it must outlive the read-out.
    explicit ScreenReadout(Trace* trace = nullptr) : _trace(trace) {}
    ~ScreenReadout();
    ScreenReadout(const ScreenReadout&) = delete;
    ScreenReadout& operator=(const ScreenReadout&) = delete;

    // Publishes what changed; reads the game's world, when there is one, and the UI's draw list.
    void AfterFrame(uint64_t frame = 0);
    // Runs AfterFrame after each of the engine's frames until this is destroyed.
    void InstallAfterFrame(Engine& engine);

    const std::string& Screens() const { return _screens; }
    const std::string& Hud() const { return _hud; }
    const std::string& Buttons() const { return _buttons; }

private:
    ecs::World* GameWorld();
    void DescribeScreens(ecs::World* world);
    void DescribeHud(ecs::World* world);
    void DescribeButtons(ecs::World* world);
    static void Publish(const char* key, const std::string& text, std::string& published);

    Trace* _trace;
    scene::Ref<EcsStartup> _startup;
    std::string _money, _diamonds, _level; // the labels' texts as shown, "" when not shown
    std::string _screens, _hud, _buttons;
    std::string _publishedScreens, _publishedHud, _publishedButtons;
    std::vector<ui::Button*> _buttonScratch;
    std::vector<hud::CurrentLevelPanel*> _levelScratch;
    Engine* _hookEngine = nullptr;
    int _hook = 0;
};

} // namespace wh::app
