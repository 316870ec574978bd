/*
 * Switches one panel between two looks by toggling scene objects: level name with bar, or race
 * place. The level last set is remembered, so repeated SetValue calls move only the bar, while a
 * changed level also rewrites name, fill and visibility. References that resolve to nothing are
 * skipped.
 */
#include "ui/hud/WealthLevelPanel.h"

#include "engine/scene/SceneObject.h"
#include "ui/hud/HudViewRefs.h"

namespace wh::hud {
namespace {

template <class T> void SetElementActive(const scene::Ref<T>& ref, bool active) {
    if (T* c = ref.Get()) c->Object().SetActive(active);
}

const std::string* Entry(const std::vector<std::string>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}

} // namespace

void WealthLevelPanel::Init(ecs::World& world, ecs::Entity) {
    ecs::Entity e = world.NewEntity();
    world.Get<WealthLevelPanelViewRef>(e).Value = this;
    // -1 matches no entry, so the first valid level counts as a change and shows the panel.
    _wealthLevel = -1;
}

void WealthLevelPanel::SetValue(int32_t newLevel, float newProgress) {
    const std::string* name = Entry(WealthLevelNames, newLevel);
    // Leaving before the slider is touched keeps the -1 of an undefined ratio off the bar.
    if (!name) return;
    if (ui::Slider* slider = Slider.Get()) slider->SetValueWithoutNotify(newProgress);
    if (newLevel == _wealthLevel) return;
    _wealthLevel = newLevel;
    if (ui::TextLabel* text = Text.Get()) text->Text = *name;
    if (const std::string* sprite = Entry(SliderFillSprites, newLevel))
        if (ui::Image* fill = SliderFillImage.Get()) fill->Sprite = *sprite;
    SetElementActive(TextPlace, false);
    SetElementActive(Text, true);
    SetElementActive(Slider, true);
    SetActive(true);
}

void WealthLevelPanel::SetPlace(int32_t place) {
    SetElementActive(Text, false);
    SetElementActive(Slider, false);
    SetElementActive(TextPlace, true);
    // A place without an entry keeps the label's previous text, though the label is already
    // switched on.
    if (const std::string* name = Entry(PlacesNames, place))
        if (ui::TextLabel* text = TextPlace.Get()) text->Text = *name;
}

void WealthLevelPanel::SetActive(bool value) {
    if (scene::SceneObject* panel = MainGameObject.Get()) panel->SetActive(value);
}

} // namespace wh::hud
