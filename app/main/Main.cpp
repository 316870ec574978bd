// wrenhollow: the game, in a window where a display exists, else headless; see --help.
#include "app/main/Application.h"
#include "app/main/Options.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    wh::app::Options options;
    std::string error;
    if (!wh::app::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "wrenhollow: %s\n%s", error.c_str(), wh::app::Usage().c_str());
        return 2;
    }
    if (options.ShowHelp) {
        std::fputs(wh::app::Usage().c_str(), stdout);
        return 0;
    }
    try {
        return wh::app::RunApplication(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wrenhollow: stopped by an error: %s\n", e.what());
        return 1;
    }
}
