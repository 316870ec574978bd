/*
 * Rewrites the label from scratch on each call as the prefix followed by the stored zero-based
 * level plus one.
 */
#include "ui/hud/CurrentLevelPanel.h"

#include "levels/ProgressionInfo.h"

#include <charconv>

namespace wh::hud {

void CurrentLevelPanel::UpdateView() {
    ui::TextLabel* view = _view.Get();
    if (!view) return;
    char digits[16];
    // Widened before the addition, so adding one cannot overflow a 32-bit level. Level 0 is
    // written as 1.
    const auto written = std::to_chars(digits, digits + sizeof digits,
                                       static_cast<int64_t>(levels::ProgressionInfo::CurrentLevel) + 1);
    view->Text.assign(_levelPrefix);
    view->Text.append(digits, written.ptr);
}

} // namespace wh::hud
