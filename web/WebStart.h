// The page's start of the game, shared by the site's build and the browser tests' build: the options the
// page passes (index.html turns its URL's query into arguments), then RunApplication. The page plays on its
// canvas, or with --headless runs the headless loop at once, as natively (the browser tests' pinned trace).
// main returns while the browser runs the frames on; the application tears itself down when they end.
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
    // A start that fails shows its error on the page itself (the platform's start-up call).
    const int code = app::RunApplication(options);
    return code == platform::LoopContinues ? 0 : code;
}

} // namespace wh::web
