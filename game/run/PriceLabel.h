// A number shown in a text label: set at once, or counted from the shown value to a new one over a few
// frames. The text is rewritten only when the shown whole number changes.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wh::game::run {

class PriceLabel : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "PriceLabel"; }
    static void Reflect(serial::TypeInfo<PriceLabel>& t);

    // Shows `value` followed by `suffix` at once, ending a count in progress.
    void UpdateNumber(int32_t value, std::string_view suffix);
    // Counts the shown number to `value` over `seconds` (at once when `seconds` is 0 or less).
    void UpdateNumberGradually(int32_t value, float seconds);
    void OnFrame() override;

    int32_t Shown() const { return _shown; }
    int32_t Target() const { return _target; }

    scene::Ref<ui::TextLabel> Label;

private:
    void Show(int32_t value, bool force);

    std::string _suffix;
    float _from = 0;
    int32_t _target = 0;
    int32_t _shown = 0;
    float _elapsed = 0;
    float _duration = 0;
};

} // namespace wh::game::run
