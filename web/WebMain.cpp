// wrenhollow in the browser: the native program's start-up (RunApplication) with the options the page
// passes (its URL's query, see index.html). main returns while the browser runs the frames on; the
// application tears itself down when they end.
#include "app/main/Application.h"
#include "app/main/Options.h"
#include "engine/platform/Platform.h"

#include <string>

int main(int argc, char** argv) {
    wh::app::Options options;
    std::string error;
    if (!wh::app::ParseOptions(argc, argv, options, error)) {
        wh::platform::ShowError("the page's options: " + error);
        return 2;
    }
    options.Headless = false;
    const int code = wh::app::RunApplication(options);
    if (code == wh::platform::LoopContinues) return 0;
    if (code != 0) wh::platform::ShowError("Wrenhollow could not start (see the console)");
    return code;
}
