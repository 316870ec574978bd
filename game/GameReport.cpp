#include "game/GameReport.h"
#include "engine/core/Engine.h"

#include "app/EcsStartup.h"
#include "engine/scene/Runtime.h"
#include "flow/States.h"
#include "game/core/GameStates.h"
#include "levels/LevelComponents.h"

#include <algorithm>

namespace wh::game {
namespace {

const char* StateName(const ecs::Entity& e) {
    if (e.Has<flow::NextLevelState>()) return "NextLevelState";
    if (e.Has<flow::GamePlayState>()) return "GamePlayState";
    if (e.Has<RoundBarrierState>()) return "RoundBarrierState";
    if (e.Has<RoundFinishState>()) return "RoundFinishState";
    if (e.Has<flow::RoundCompletedState>()) return "RoundCompletedState";
    if (e.Has<flow::RoundFailedState>()) return "RoundFailedState";
    if (e.Has<flow::RestartRoundState>()) return "RestartRoundState";
    return "GameState";
}

bool SameScenes(const std::vector<std::unique_ptr<scene::Scene>>& loaded,
                const std::vector<uint64_t>& serials) {
    if (loaded.size() != serials.size()) return false;
    for (size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i]->Serial() != serials[i]) return false;
    return true;
}

} // namespace

bool GameReport::Known(std::vector<Seen>& list, ecs::Entity e, int stage) {
    for (Seen& s : list) {
        if (!(s.Entity == e)) continue;
        if (s.Stage >= stage) return true;
        s.Stage = stage;
        return false;
    }
    list.push_back({e, stage});
    return false;
}

app::EcsStartup* GameReport::Startup() {
    if (!Engine::FindCurrentService<scene::Runtime>()) {
        _searched = false;
        return nullptr;
    }
    // Scenes are built whole within one frame step, so an unchanged list of scenes holds no new startup.
    const auto& loaded = Engine::CurrentService<scene::Runtime>().LoadedScenes();
    if (_searched && SameScenes(loaded, _searchedScenes)) return _startup.Get();
    _searched = true;
    _searchedScenes.clear();
    _startup = {};
    for (const auto& s : loaded) {
        _searchedScenes.push_back(s->Serial());
        if (_startup) continue;
        for (scene::SceneObject* root : s->Roots()) {
            if (auto* startup = root->GetComponentInChildren<app::EcsStartup>()) {
                _startup = startup;
                break;
            }
        }
    }
    return _startup.Get();
}

void GameReport::AfterFrame(uint64_t frame) {
    app::EcsStartup* startup = Startup();
    if (!startup || !startup->GetWorld()) {
        _world = nullptr;
        return;
    }
    Observe(*startup->GetWorld(), frame);
}

void GameReport::Observe(ecs::World& world, uint64_t frame) {
    if (_world != &world) {
        _world = &world;
        _states.clear();
        _levels.clear();
    }
    // Forget entities that are gone, so that a recycled index reads as new.
    auto gone = [](const Seen& s) { return !s.Entity.IsAlive(); };
    _states.erase(std::remove_if(_states.begin(), _states.end(), gone), _states.end());
    _levels.erase(std::remove_if(_levels.begin(), _levels.end(), gone), _levels.end());

    ecs::Filter<ecs::Inc<flow::GameState>> states(world);
    for (int i = 0; i < states.Count(); ++i) {
        ecs::Entity e = states.GetEntity(i);
        if (!Known(_states, e, 1)) _sink({frame, "state_entered", StateName(e)});
    }
    ecs::Filter<ecs::Inc<levels::AddressableLevelAsset>> assets(world);
    for (int i = 0; i < assets.Count(); ++i) {
        ecs::Entity e = assets.GetEntity(i);
        const levels::AddressableLevelAsset& a = assets.Get1(i);
        if (!Known(_levels, e, 1)) _sink({frame, "level_requested", a.TargetAddres});
        if (e.Has<levels::AssetSpawnedTag>() && !Known(_levels, e, 2))
            _sink({frame, "level_spawned", a.TargetAddres});
        if (a.ErrorReported && !Known(_levels, e, 2)) _sink({frame, "level_load_failed", a.TargetAddres});
    }
}

} // namespace wh::game
