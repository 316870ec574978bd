// The whole program: preferences, engine, modules, types and the build list from the asset folder, run by
// the platform's frame loop (a window where a display exists, the browser's page, else headless).
#pragma once

#include "app/main/Options.h"

#include <cstdio>

namespace wh::app {

// The run's analytics events, one JSON object a line, appended in the preferences folder (desktop and
// headless; the web has no file).
inline constexpr const char* AnalyticsFileName = "analytics.jsonl";

// Returns the process exit code; on the web platform::LoopContinues, when the browser runs the frames on
// after the call and the application tears itself down when they end. A start-up that fails part-way
// tears down what it built (scenes, modules, engine) in reverse order.
int RunApplication(const Options& options, std::FILE* out = stdout);

} // namespace wh::app
