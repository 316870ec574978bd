/*
 * Formats the two amounts into their labels and switches which of them is visible. Init publishes
 * the counter on its own entity, where the update system finds it and keeps the last written
 * values. Writing an amount and choosing the visible one are independent: a hidden label can still
 * receive new text.
 */
#include "ui/hud/MoneyCounter.h"

#include "engine/scene/SceneObject.h"
#include "ui/hud/HudViewRefs.h"

#include <charconv>

namespace wh::hud {
namespace {

void SetActive(const scene::Ref<ui::TextLabel>& label, bool active) {
    if (ui::TextLabel* l = label.Get()) l->Object().SetActive(active);
}

// Writes the digits (and suffix) without building a temporary string.
void WriteNumber(ui::TextLabel* label, int32_t value, std::string_view suffix) {
    if (!label) return;
    // The longest int32_t, -2147483648, takes 11 characters, so the conversion always fits and its
    // error code can be ignored.
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    // to_chars writes no terminator, so the end pointer bounds the text.
    label->Text.assign(digits, end);
    label->Text.append(suffix);
}

} // namespace

void MoneyCounter::Init(ecs::World& world, ecs::Entity) {
    ecs::Entity e = world.NewEntity();
    MoneyCounterViewRef& ref = world.Get<MoneyCounterViewRef>(e);
    ref.Value = this;
    // The update system skips equal values; -1 makes sure that a first amount of 0 is still
    // written.
    ref.CurrentMoney = -1;
    ref.CurrentDiamonds = -1;
}

void MoneyCounter::SetValueMoney(int32_t value) { WriteNumber(TextMoney.Get(), value, "$"); }

void MoneyCounter::SetValueDiamonds(int32_t value) { WriteNumber(TextDiamonds.Get(), value, ""); }

void MoneyCounter::ShowMoney() {
    SetActive(TextMoney, true);
    SetActive(TextDiamonds, false);
    if (ui::Image* icon = DiamondIcon.Get()) icon->Object().SetActive(false);
}

void MoneyCounter::ShowDiamonds() {
    SetActive(TextMoney, false);
    SetActive(TextDiamonds, true);
    if (ui::Image* icon = DiamondIcon.Get()) icon->Object().SetActive(true);
}

} // namespace wh::hud
