// A screen: the component on the root object of a screen's tree. It holds the screen's show and hide
// chains of switchers, its extensions and its show and hide events, and the lock that lets a newer
// transition stop one still running.
//
// Show: Enable, then the show event. Hide: the hide event, then Disable. Enable and Disable first stop the
// routine of the switcher holding the lock, then start the show chain (or, with none, activate the
// object) and the hide chain (or, with none, Hide(0) on the first show switcher, or deactivate the
// object).
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/ui/UiEvent.h"
#include "ui/AScreenSwitcher.h"
#include "ui/AUIEntity.h"
#include "ui/WorldRef.h"

#include <cstdint>
#include <vector>

namespace wh::uicore {

using SwitcherChain = std::vector<scene::Ref<AScreenSwitcher>>;

class ECSUIScreen : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "ECSUIScreen"; }

    // Initialises the chains' switchers (show chain, then hide chain), stores the world and the requested
    // id and layer, stretches the rectangle over its parent and initialises the extensions in order.
    virtual ECSUIScreen& Init(ecs::World& world, ecs::Entity entity, int32_t id, int32_t layer);
    virtual void Show();
    virtual void Hide();

    void Enable();
    void Disable();
    // Requests this screen (for authored events); nothing before Init or once the world is gone.
    void ShowSelf();
    void LockSwithcer(AScreenSwitcher& switcher);
    void UnlockSwithcer(bool checkLock);
    // The switcher at current + 1 of `chain`, or null.
    AScreenSwitcher* Next(const SwitcherChain& chain, int current) const;

    SwitcherChain& ShowSwitchersChain() { return _showSwitchersChain; }
    SwitcherChain& HideSwitchersChain() { return _hideSwitchersChain; }
    ui::UiEvent& OnShow() { return _onShow; }
    ui::UiEvent& OnHide() { return _onHide; }
    AScreenSwitcher* Lock() const { return _lock.Get(); }
    ecs::World* World() const { return _world.Get(); }

    int32_t ID = 0;
    int32_t Layer = 0;
    std::vector<scene::Ref<AUIEntity>> _extensions;
    SwitcherChain _showSwitchersChain;
    SwitcherChain _hideSwitchersChain;
    ui::UiEvent _onShow;
    ui::UiEvent _onHide;

private:
    // Starts a chain at its first switcher; false when the chain is empty.
    bool StartChain(const SwitcherChain& chain, bool show, const char* which);

    scene::Ref<AScreenSwitcher> _lock; // run time: the switcher whose routine is running for this screen
    WorldRef _world;                   // run time: set by Init
};

} // namespace wh::uicore
