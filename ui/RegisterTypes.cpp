/*
 * Tells the serial registry the names of the framework's behaviours, records and asset, together
 * with the members that stored data can set, and names the methods that authored events can call.
 * Derived switchers and extensions point to their base with Base. Run-time members such as locks,
 * worlds, tweens and listener numbers are left out, because they are set while the game runs.
 */
#include "ui/RegisterTypes.h"

#include "engine/ui/UiEvent.h"
#include "ui/ECSUIScreen.h"
#include "ui/FadeScreenSwitch.h"
#include "ui/InstantSwitchers.h"
#include "ui/MoveScreenSwitch.h"
#include "ui/SafeAreaExtension.h"
#include "ui/ScreensCollection.h"
#include "ui/ShowScreenButton.h"
#include "ui/SleepSwithcer.h"
#include "ui/UICoreSystemsProvider.h"
#include "ui/UnityAnimScreenSwitch.h"
#include "ui/WordEventButton.h"

namespace wh::uicore {

// The strings are the names stored data uses. When a member is renamed in the code, its string has
// to stay, or data saved under the old name no longer finds it.
void RegisterTypes(serial::Registry& r) {
    // The three bases have no fields here and come before the types that name them in Base.
    r.Behaviour<AUIEntity>("AUIEntity");
    r.Behaviour<AScreenSwitcher>("AScreenSwitcher");
    r.Behaviour<ATimedSwitcher>("ATimedSwitcher").Base<AScreenSwitcher>();
    // ID and Layer can be authored, but Init replaces them with the requested id and layer.
    r.Behaviour<ECSUIScreen>("ECSUIScreen")
        .Field("ID", &ECSUIScreen::ID)
        .Field("Layer", &ECSUIScreen::Layer)
        .Field("_extensions", &ECSUIScreen::_extensions)
        .Field("_showSwitchersChain", &ECSUIScreen::_showSwitchersChain)
        .Field("_hideSwitchersChain", &ECSUIScreen::_hideSwitchersChain)
        .Field("_onShow", &ECSUIScreen::_onShow)
        .Field("_onHide", &ECSUIScreen::_onHide);
    r.Behaviour<ActiveSwitcher>("ActiveSwitcher")
        .Base<AScreenSwitcher>()
        .Field("_screen", &ActiveSwitcher::_screen);
    r.Behaviour<CanvasSwitcher>("CanvasSwitcher")
        .Base<AScreenSwitcher>()
        .Field("_canvas", &CanvasSwitcher::_canvas)
        .Field("_raycaster", &CanvasSwitcher::_raycaster);
    r.Behaviour<RaycasterSwitcher>("RaycasterSwitcher")
        .Base<AScreenSwitcher>()
        .Field("_raycaster", &RaycasterSwitcher::_raycaster);
    // This type and the next two run as routines, so their base is ATimedSwitcher, which leads on
    // to AScreenSwitcher, the type the chains refer to.
    r.Behaviour<MoveScreenSwitch>("MoveScreenSwitch")
        .Base<ATimedSwitcher>()
        .Field("_hidepoint", &MoveScreenSwitch::_hidepoint)
        .Field("_showPoint", &MoveScreenSwitch::_showPoint)
        .Field("_screenTransform", &MoveScreenSwitch::_screenTransform)
        .Field("_transitionTime", &MoveScreenSwitch::_transitionTime);
    r.Behaviour<SleepSwithcer>("SleepSwithcer")
        .Base<ATimedSwitcher>()
        .Field("_sleepTime", &SleepSwithcer::_sleepTime)
        .Field("_unscaledTime", &SleepSwithcer::_unscaledTime);
    // _animTime is the length of the show; _hideTime counts only when _hideAnim is set.
    r.Behaviour<UnityAnimScreenSwitch>("UnityAnimScreenSwitch")
        .Base<ATimedSwitcher>()
        .Field("_anim", &UnityAnimScreenSwitch::_anim)
        .Field("_showAnimKeyword", &UnityAnimScreenSwitch::_showAnimKeyword)
        .Field("_hideAnimKeyword", &UnityAnimScreenSwitch::_hideAnimKeyword)
        .Field("_animTime", &UnityAnimScreenSwitch::_animTime)
        .Field("_hideTime", &UnityAnimScreenSwitch::_hideTime)
        .Field("_hideAnim", &UnityAnimScreenSwitch::_hideAnim);
    // Takes time as well, but is driven by tweens instead of a routine, hence the plain
    // AScreenSwitcher base.
    r.Behaviour<FadeScreenSwitch>("FadeScreenSwitch")
        .Base<AScreenSwitcher>()
        .Field("_group", &FadeScreenSwitch::_group)
        .Field("_panel", &FadeScreenSwitch::_panel)
        .Field("_transitionTime", &FadeScreenSwitch::_transitionTime)
        .Field("_hiddenScale", &FadeScreenSwitch::_hiddenScale)
        .Field("_unscaledTime", &FadeScreenSwitch::_unscaledTime);
    r.Behaviour<defaultentities::ShowScreenButton>("ShowScreenButton")
        .Base<AUIEntity>()
        .Field("_button", &defaultentities::ShowScreenButton::_button)
        .Field("_targetID", &defaultentities::ShowScreenButton::_targetID)
        .Field("_targetLayer", &defaultentities::ShowScreenButton::_targetLayer);
    // Do is pure virtual, so a usable button has to be a class derived from this one.
    r.Behaviour<WordEventButton>("WordEventButton")
        .Base<AUIEntity>()
        .Field("_button", &WordEventButton::_button);
    r.Behaviour<SafeAreaExtension>("SafeAreaExtension")
        .Base<AUIEntity>()
        .Field("_panel", &SafeAreaExtension::_panel)
        .Field("_conformX", &SafeAreaExtension::_conformX)
        .Field("_conformY", &SafeAreaExtension::_conformY);
    // Plain values nested in the collection: a layer holds entries, and the asset holds layers.
    // They are registered from the inside out.
    r.Record<ScreenIDEntry>("ScreenIDEntry")
        .Field("ID", &ScreenIDEntry::ID)
        .Field("Screen", &ScreenIDEntry::Screen);
    r.Record<ScreenCollectionLayer>("ScreenCollectionLayer")
        .Field("LayerID", &ScreenCollectionLayer::LayerID)
        .Field("Screens", &ScreenCollectionLayer::Screens);
    // No fields are listed for this asset or for the provider below, as each has a static Reflect
    // that names its own.
    r.Asset<ScreensCollection>("ScreensCollection");
    r.Behaviour<UICoreSystemsProvider>("UICoreSystemsProvider");

    ui::RegisterEventMethod<ECSUIScreen>("ShowSelf", &ECSUIScreen::ShowSelf);
    // Bound to the FromStart methods, not to the virtual Show and Hide, which need an index into
    // the chain.
    ui::RegisterEventMethod<AScreenSwitcher>("Show", &AScreenSwitcher::ShowFromStart);
    ui::RegisterEventMethod<AScreenSwitcher>("Hide", &AScreenSwitcher::HideFromStart);
}

} // namespace wh::uicore
