// wh-level: the level tools.
//   wh-level layout-sprint <level.json>   lays the sprint track out for the finish's SprintDistance
//   wh-level check <level.json>...        reports every finish fault, with file, JSON pointer and what was
//                                          expected; exits with 1 when any level has one
#include "tools/level/LevelDocument.h"
#include "tools/level/SprintFinish.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: wh-level layout-sprint <level.json>\n       wh-level check <level.json>...\n");
    return 2;
}

void Report(const std::vector<wh::tools::Problem>& problems) {
    for (const wh::tools::Problem& p : problems) std::fprintf(stderr, "%s\n", p.Text().c_str());
}

} // namespace

static int Run(int argc, char** argv) {
    const std::string command = argv[1];
    if (command == "layout-sprint") {
        if (argc != 3) return Usage();
        std::vector<wh::tools::Problem> problems;
        auto level = wh::tools::LevelDocument::Load(argv[2], problems);
        const bool ok = level && wh::tools::LayoutSprint(*level, problems) && level->Save(problems);
        Report(problems);
        if (ok) std::printf("%s: sprint track laid out\n", argv[2]);
        return ok ? 0 : 1;
    }
    if (command == "check") {
        int faulty = 0;
        for (int i = 2; i < argc; ++i) {
            std::vector<wh::tools::Problem> problems;
            if (auto level = wh::tools::LevelDocument::Load(argv[i], problems))
                wh::tools::CheckFinish(*level, problems);
            Report(problems);
            if (problems.empty())
                std::printf("%s: ok\n", argv[i]);
            else
                ++faulty;
        }
        return faulty == 0 ? 0 : 1;
    }
    return Usage();
}

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        // A value of an unexpected kind somewhere the steps do not guard: reported, never a crash.
        std::fprintf(stderr, "wh-level: %s: unexpected content: %s\n", argv[2], e.what());
        return 1;
    }
}
