/*
 * Keeps the shown number apart from the target, so a count can be redirected midway and goes on
 * from what is on screen. Both update methods and OnFrame write through Show; a duration of 0
 * means no count is running.
 */
#include "game/run/PriceLabel.h"

#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wh::game::run {

void PriceLabel::Reflect(serial::TypeInfo<PriceLabel>& t) {
    t.Field("Label", &PriceLabel::Label);
}

void PriceLabel::UpdateNumber(int32_t value, std::string_view suffix) {
    _suffix.assign(suffix);
    _duration = 0;
    _target = value;
    Show(value, true);
}

void PriceLabel::UpdateNumberGradually(int32_t value, float seconds) {
    _from = static_cast<float>(_shown);
    _target = value;
    _elapsed = 0;
    _duration = seconds;
    if (seconds <= 0) Show(value, false);
}

void PriceLabel::OnFrame() {
    if (_duration <= 0) return;
    _elapsed += Engine::HasCurrent() ? Engine::Current().Time().DeltaTime : 0;
    const float t = std::min(_elapsed / _duration, 1.0f);
    // Halfway from 100 to 90 this shows 95.
    Show(static_cast<int32_t>(std::lround(_from + (static_cast<float>(_target) - _from) * t)), false);
    if (t >= 1) _duration = 0;
}

void PriceLabel::Show(int32_t value, bool force) {
    ui::TextLabel* label = Label.Get();
    // UpdateNumber forces the write because the suffix may have changed while the number did not.
    if (!force && value == _shown) return;
    _shown = value;
    if (!label) return;
    // Short enough for the string's own buffer: rewriting it allocates nothing.
    char text[32];
    // At most 11 characters of number, 16 of suffix and the terminator make 28, which fits.
    std::snprintf(text, sizeof text, "%d%.*s", value, static_cast<int>(std::min<size_t>(_suffix.size(), 16)),
                  _suffix.data());
    label->Text.assign(text);
}

} // namespace wh::game::run
