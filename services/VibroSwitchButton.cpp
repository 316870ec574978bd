#include "services/VibroSwitchButton.h"
#include "engine/core/Engine.h"

#include "app/MonoContainer.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "services/VibroSettings.h"

namespace wh::services {
namespace {

void SetActive(const scene::TransformRef& view, bool active) {
    if (scene::SceneObject* object = view.Object().Get()) object->SetActive(active);
}

} // namespace

void VibroSwitchButton::Reflect(serial::TypeInfo<VibroSwitchButton>& t) {
    t.Field("_activeView", &VibroSwitchButton::_activeView)
        .Field("_inActiveView", &VibroSwitchButton::_inActiveView);
}

void VibroSwitchButton::OnCreated() {
    app::AppContainer* container = app::AppContainer::Instance();
    if (!container || !container->SafeGetComponent(_playerSettings) || !_playerSettings) {
        // The init scene installs the setting; without it the button can show the switch but not change it.
        Log::Error(Format("VibroSwitchButton on '%s': the application container holds no VibroSettings; "
                          "presses are ignored",
                          Object().Name().c_str()));
        _playerSettings = nullptr;
    }
    UpdateView();
}

void VibroSwitchButton::UpdateView() {
    const bool enabled = VibroSettings::VibroEnabled();
    SetActive(_activeView, enabled);
    SetActive(_inActiveView, !enabled);
}

void VibroSwitchButton::OnPointerDown(const scene::PointerEvent& event) {
    if (!_playerSettings) return;
    _playerSettings->SetVibro(!VibroSettings::VibroEnabled());
    _playerSettings->Save();
    UpdateView();

    if (!Engine::FindCurrentService<tween::TweenManager>()) return;
    tween::TweenManager& tweens = Engine::CurrentService<tween::TweenManager>();
    // A pop still running from the previous press is dropped where it stands and restarted from the top.
    tweens.KillTweensOf(Object().Handle());
    GetTransform().SetLocalScale(Vector3(PopScale));
    tweens.Scale(scene::TransformRef(&Object()), 1.0f, PopDuration);
}

} // namespace wh::services
