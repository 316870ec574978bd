/*
 * Shows and hides a screen by starting its switcher chains, or by plain activation when it has
 * none. Init must run first, since it gives the switchers the screen they continue through. Enable
 * and Disable stop the lock's holder before they start a walk, so two directions do not run
 * against each other.
 */
#include "ui/ECSUIScreen.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/ScreenComponents.h"

namespace wh::uicore {

ECSUIScreen& ECSUIScreen::Init(ecs::World& world, ecs::Entity entity, int32_t id, int32_t layer) {
    for (const auto& s : _showSwitchersChain)
        if (AScreenSwitcher* switcher = s.Get()) switcher->Init(*this);
    for (const auto& s : _hideSwitchersChain)
        if (AScreenSwitcher* switcher = s.Get()) switcher->Init(*this);
    _world = world;
    ID = id;
    Layer = layer;
    if (auto* rect = Object().GetComponent<ui::RectTransform>()) {
        // Read before the anchors and pivot change and set again afterwards, so the screen keeps
        // its offsets under the stretched anchors.
        const Vector2 offsetMin = rect->OffsetMin();
        const Vector2 offsetMax = rect->OffsetMax();
        rect->AnchorMin = {0, 0};
        rect->AnchorMax = {1, 1};
        rect->Pivot = {0.5f, 0.5f};
        rect->SetOffsetMin(offsetMin);
        rect->SetOffsetMax(offsetMax);
    }
    for (const auto& e : _extensions)
        if (AUIEntity* extension = e.Get()) extension->Init(world, entity);
    return *this;
}

void ECSUIScreen::Show() {
    Enable();
    _onShow.Invoke();
}

void ECSUIScreen::Hide() {
    _onHide.Invoke();
    Disable();
}

// Returns whether the chain has entries, not whether a step ran: a missing first switcher is
// logged and still gives true, so the caller does not fall back to SetActive.
bool ECSUIScreen::StartChain(const SwitcherChain& chain, bool show, const char* which) {
    if (chain.empty()) return false;
    AScreenSwitcher* first = chain.front().Get();
    if (!first) {
        Log::Error(Format("screen '%s' (layer %d, id %d): the first switcher of its %s chain is missing",
                          Object().Name().c_str(), Layer, ID, which));
        return true;
    }
    if (show)
        first->Show(0);
    else
        first->Hide(0);
    return true;
}

void ECSUIScreen::Enable() {
    UnlockSwithcer(true);
    if (!StartChain(_showSwitchersChain, true, "show")) Object().SetActive(true);
}

void ECSUIScreen::Disable() {
    UnlockSwithcer(true);
    if (StartChain(_hideSwitchersChain, false, "hide")) return;
    // Without a hide chain the first show switcher undoes its own step; HideNext walks the (empty) hide
    // chain, so the walk ends there.
    if (!StartChain(_showSwitchersChain, false, "show")) Object().SetActive(false);
}

void ECSUIScreen::ShowSelf() {
    ecs::World* world = _world.Get();
    if (!world) return;
    world->Get<ShowScreenTag>(world->NewEntity()) = {Layer, ID};
}

void ECSUIScreen::LockSwithcer(AScreenSwitcher& switcher) {
    if (AScreenSwitcher* held = _lock.Get()) held->StopChain();
    _lock = &switcher;
}

// With checkLock the holder's routine is stopped as well; a switcher giving back its own lock
// passes false.
void ECSUIScreen::UnlockSwithcer(bool checkLock) {
    AScreenSwitcher* held = _lock.Get();
    // Cleared first: StopChain may start nothing, but must not find itself still holding the lock.
    _lock = {};
    if (checkLock && held) held->StopChain();
}

AScreenSwitcher* ECSUIScreen::Next(const SwitcherChain& chain, int current) const {
    // A current of -1 wraps round to position 0; in a chain of three, 2 gives 3 and so null.
    const size_t next = static_cast<size_t>(current) + 1;
    if (current < -1 || next >= chain.size()) return nullptr;
    return chain[next].Get();
}

} // namespace wh::uicore
