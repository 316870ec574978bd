#include "game/GameMain.h"

#include "app/EcsStartup.h"
#include "engine/scene/Runtime.h"
#include "flow/States.h"
#include "game/GameStates.h"
#include "game/RegisterTypes.h"
#include "levels/LevelComponents.h"
#include "levels/RegisterTypes.h"
#include "services/RegisterTypes.h"

#include <algorithm>

namespace wh::game {

void RegisterGameTypes(serial::Registry& r) {
    game::RegisterTypes(r);
    levels::RegisterTypes(r);
    services::RegisterTypes(r);
}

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

app::EcsStartup* FindStartup() {
    if (!scene::Runtime::Exists()) return nullptr;
    for (const auto& s : scene::Runtime::Current().LoadedScenes())
        for (scene::SceneObject* root : s->Roots())
            if (auto* startup = root->GetComponentInChildren<app::EcsStartup>()) return startup;
    return nullptr;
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

void GameReport::AfterFrame(uint64_t frame) {
    app::EcsStartup* startup = FindStartup();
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
