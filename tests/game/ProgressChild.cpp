// A game process for ProgressKillTest, with its preferences in a folder of files as the shipped game keeps
// them. "complete FOLDER": plays into the level, completes the round from outside the pipeline as the end
// of the race does, prints "result-shown N" once the result screen is up and plays on until it is killed.
// "report FOLDER": starts afresh and prints "level N", the level the start prepared, and its address.
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "flow/StateFactory.h"
#include "flow/States.h"
#include "levels/LevelComponents.h"
#include "tests/game/GameTestSupport.h"
#include "ui/ScreenComponents.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace wh::game {
namespace {

ecs::World* GameWorld() {
    for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes())
        for (scene::SceneObject* root : s->Roots())
            if (auto* e = root->GetComponent<app::EcsStartup>()) return e->GetWorld();
    return nullptr;
}

template <class... T> int Count(ecs::World& world) {
    return ecs::Filter<ecs::Inc<T...>>(world).Count();
}

// The result screen is up: shown where the game has it; where it has none yet, its request was handled.
bool ResultShown(ecs::World& world) {
    ecs::Filter<ecs::Inc<uicore::UIScreen>> screens(world);
    bool exists = false;
    for (int i : screens) {
        const uicore::UIScreen& s = screens.Get1(i);
        if (s.ID != 2) continue;
        exists = true;
        if (s.Active) return true;
    }
    return !exists && Count<flow::RoundCompletedState>(world) > 0;
}

int Run(const std::string& mode, const std::string& folder) {
    prefs::Prefs::SetStore(prefs::FileStore::ForFolder(folder));
    Random::Seed(7);
    auto engine = std::make_unique<Engine>();
    testing::InstallShippedGame(*engine);
    auto& input = Engine::CurrentService<input::Input>();
    input.SetScreenSize({1000, 500});
    if (!Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0)) return 3;
    auto frame = [&] { engine->Frame(1.0f / 60.0f); };

    ecs::World* world = nullptr;
    std::string address;
    for (int i = 0; i < 600 && address.empty(); ++i) {
        frame();
        world = GameWorld();
        if (!world) continue;
        ecs::Filter<ecs::Inc<levels::AddressableLevelAsset, levels::AssetSpawnedTag>> spawned(*world);
        if (Count<levels::LevelSpawnedSignal>(*world) > 0 && !spawned.IsEmpty())
            address = spawned.Get1(spawned.Count() - 1).TargetAddres;
    }
    if (address.empty()) return 4;
    if (mode == "report") {
        std::printf("level %d %s\n", levels::ProgressionInfo::CurrentLevel, address.c_str());
        return 0;
    }

    for (int i = 0; i < 120 && Count<flow::GamePlayState>(*world) == 0; ++i) {
        input.PushPointer(input::PointerAction::Down, {500, 150});
        frame();
        input.PushPointer(input::PointerAction::Up, {500, 150});
        frame();
    }
    if (Count<flow::GamePlayState>(*world) == 0) return 5;
    for (int i = 0; i < 30; ++i) frame();
    flow::StateFactory::CreateState<flow::RoundCompletedState>(*world);
    frame(); // the entry is handled in the next run
    for (int i = 0; i < 120 && !ResultShown(*world); ++i) frame();
    if (!ResultShown(*world)) return 6;
    std::printf("result-shown %d\n", levels::ProgressionInfo::CurrentLevel);
    std::fflush(stdout);
    // On with the game, as a player would look at the result, until the test kills the process.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 7;
}

} // namespace
} // namespace wh::game

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: progress_child complete|report FOLDER\n");
        return 2;
    }
    return wh::game::Run(argv[1], argv[2]);
}
