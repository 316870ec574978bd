// The page's start of the game, shared by the site's build and the browser tests' build: the options the
// page passes (index.html turns its URL's query into arguments), then RunApplication. main returns while
// the browser runs the frames on; the application tears itself down when they end.
#pragma once

#include "app/main/Application.h"
#include "app/main/Options.h"
#include "engine/platform/Platform.h"

#include <string>

namespace wh::web {

inline int StartInBrowser(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error)) {
        platform::ShowError("the page's options: " + error);
        return 2;
    }
    options.Headless = false;
    const int code = app::RunApplication(options);
    if (code == platform::LoopContinues) return 0;
    // A start that failed has shown its own error already; the panel keeps the first one.
    if (code != 0) platform::ShowError("the game could not start (see the console)");
    return code;
}

} // namespace wh::web
