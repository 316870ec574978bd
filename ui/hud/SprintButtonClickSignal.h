// One tap on the sprint button; a fresh entity per click, removed at the end of the run.
#pragma once

namespace wh::hud {

struct SprintButtonClickSignal {};

} // namespace wh::hud
