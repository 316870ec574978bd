/*
 * Compares the world with what the previous call remembered and sends each difference to the sink
 * as a GameEvent. AfterFrame finds the startup and hands its world to Observe, which binds the
 * filters before the observers read them. States, level assets and races are remembered by entity
 * and stage, screens by their active flag, and the run's values as a snapshot. Within one call,
 * states and levels are told first, then run values, screens and races.
 */
#include "game/GameReport.h"
#include "engine/core/Engine.h"

#include "app/EcsStartup.h"
#include "engine/scene/Runtime.h"
#include "flow/States.h"
#include "game/core/GameStates.h"
#include "game/core/LevelDataHolder.h"
#include "levels/LevelComponents.h"

#include <algorithm>

namespace wh::game {
namespace {

// The first matching tag decides; a state entity with none of these tags is reported as Other.
ReportedState StateOf(const ecs::Entity& e) {
    if (e.Has<flow::NextLevelState>()) return ReportedState::NextLevel;
    if (e.Has<flow::GamePlayState>()) return ReportedState::GamePlay;
    if (e.Has<RoundBarrierState>()) return ReportedState::RoundBarrier;
    if (e.Has<RoundFinishState>()) return ReportedState::RoundFinish;
    if (e.Has<flow::RoundCompletedState>()) return ReportedState::RoundCompleted;
    if (e.Has<flow::RoundFailedState>()) return ReportedState::RoundFailed;
    if (e.Has<flow::RestartRoundState>()) return ReportedState::RestartRound;
    return ReportedState::Other;
}

// Compares serials in order, so a scene replaced by another counts as a change even when the
// number of scenes is the same.
bool SameScenes(const std::vector<std::unique_ptr<scene::Scene>>& loaded,
                const std::vector<uint64_t>& serials) {
    if (loaded.size() != serials.size()) return false;
    for (size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i]->Serial() != serials[i]) return false;
    return true;
}

} // namespace

const char* ToString(ReportedState state) {
    switch (state) {
    case ReportedState::None:
        return "None";
    case ReportedState::NextLevel:
        return "NextLevelState";
    case ReportedState::GamePlay:
        return "GamePlayState";
    case ReportedState::RoundBarrier:
        return "RoundBarrierState";
    case ReportedState::RoundFinish:
        return "RoundFinishState";
    case ReportedState::RoundCompleted:
        return "RoundCompletedState";
    case ReportedState::RoundFailed:
        return "RoundFailedState";
    case ReportedState::RestartRound:
        return "RestartRoundState";
    // Other leaves the switch and shares the final return with values outside the enum.
    case ReportedState::Other:
        break;
    }
    return "GameState";
}

// Remembers the highest stage told for an entity, and returns true when this stage was already
// reached. A level asset asked about with stage 1 gives false and is stored; stage 2 then gives
// false once and raises it; later calls with 1 or 2 give true. As asking also records, callers
// must test their other conditions first.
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
        // Without a runtime the old search no longer counts, so the next runtime is searched even
        // if its scene list looks the same.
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
        // Serials are still collected after the startup is found. With three scenes and the
        // startup in the first, stopping there would store one serial, and the size test would
        // force a new search every frame.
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
        // Back to the starting value, so the next world is bound afresh with its own baseline. The
        // snapshot keeps its last values until then.
        _worldSerial = 0;
        return;
    }
    Observe(*startup->GetWorld(), frame, startup->MainSystems());
}

void GameReport::Rebind(ecs::World& world, const ecs::Systems* systems) {
    if (_worldSerial != world.Serial()) {
        _worldSerial = world.Serial();
        _states.clear();
        _levels.clear();
        _screens.clear();
        _screenFilter = decltype(_screenFilter)(world);
        _stateFilter = decltype(_stateFilter)(world);
        _levelFilter = decltype(_levelFilter)(world);
        _playerFilter = decltype(_playerFilter)(world);
        _loserFilter = decltype(_loserFilter)(world);
        _injectFilter = decltype(_injectFilter)(world);
        _raceFilter = decltype(_raceFilter)(world);
        _races.clear();
        _baselineTaken = false;
        // Forgetting the pipeline makes the test below look for the holder again, even if the new
        // pipeline reuses the old address.
        _systems = nullptr;
        _holder = nullptr;
        _now = {};
    }
    // The holder belongs to the pipeline built with this world; it is looked for again only when the
    // pipeline object changes (a world observed before its pipeline exists, say).
    if (systems != _systems) {
        _systems = systems;
        _holder = systems ? systems->FindInjectedInTree<LevelDataHolder>() : nullptr;
    }
}

void GameReport::Observe(ecs::World& world, uint64_t frame, const ecs::Systems* systems) {
    Rebind(world, systems);
    ObserveStates(frame);
    ObserveRun(frame);
    ObserveScreens(frame);
    ObserveRace(frame);
}

void GameReport::ObserveRace(uint64_t frame) {
    auto gone = [](const Seen& s) { return !s.Entity.IsAlive(); };
    _races.erase(std::remove_if(_races.begin(), _races.end(), gone), _races.end());
    for (int i = 0; i < _raceFilter.Count(); ++i) {
        // The result is told once per entity, however many frames the component stays on it.
        if (Known(_races, _raceFilter.GetEntity(i), 1)) continue;
        const roundend::SprintRaceResult& result = _raceFilter.Get1(i);
        Tell(frame, "race_ended", {{"place", result.Place}, {"won", result.PlayerWon ? 1 : 0}});
    }
}

void GameReport::ObserveStates(uint64_t frame) {
    // Forget entities that are gone, so that a recycled index reads as new.
    auto gone = [](const Seen& s) { return !s.Entity.IsAlive(); };
    _states.erase(std::remove_if(_states.begin(), _states.end(), gone), _states.end());
    _levels.erase(std::remove_if(_levels.begin(), _levels.end(), gone), _levels.end());

    for (int i = 0; i < _stateFilter.Count(); ++i) {
        ecs::Entity e = _stateFilter.GetEntity(i);
        if (Known(_states, e, 1)) continue;
        // If several states are new in one frame, each is told and the last in filter order
        // becomes the snapshot's state.
        _now.State = StateOf(e);
        _sink({frame, "state_entered", ToString(_now.State), {}});
    }
    // Removing an older state changes nothing here while another remains; only an empty filter
    // gives None.
    if (_stateFilter.IsEmpty()) _now.State = ReportedState::None;
    for (int i = 0; i < _levelFilter.Count(); ++i) {
        ecs::Entity e = _levelFilter.GetEntity(i);
        const levels::AddressableLevelAsset& a = _levelFilter.Get1(i);
        // An asset first seen already spawned passes both tests in this frame, so its request is
        // still told before its spawn.
        if (!Known(_levels, e, 1)) _sink({frame, "level_requested", a.TargetAddres, {}});
        if (e.Has<levels::AssetSpawnedTag>() && !Known(_levels, e, 2))
            _sink({frame, "level_spawned", a.TargetAddres, {}});
        // Failure shares stage 2 with spawning, so an asset is told as one or the other, not both.
        if (a.ErrorReported && !Known(_levels, e, 2)) _sink({frame, "level_load_failed", a.TargetAddres, {}});
    }
}

void GameReport::Tell(uint64_t frame, const char* kind,
                      std::vector<std::pair<std::string, int64_t>> numbers) {
    _sink({frame, kind, {}, std::move(numbers)});
}

void GameReport::ObserveRun(uint64_t frame) {
    // Copied before the fields are overwritten, as the comparisons below need both the old and new
    // values.
    const RunSnapshot was = _now;
    _now.HasHolder = _holder != nullptr;
    // Without a holder the money and diamond values stay as they were, so its absence is not told
    // as a change.
    if (_holder) {
        _now.Money = _holder->CurrentHealth;
        _now.DiamondsOnLevel = _holder->DiamondsCollectedOnThisLevel();
        _now.DiamondsTotal = _holder->CurrentDiamonds();
    }
    _now.HasPlayer = !_playerFilter.IsEmpty();
    // With no player, wealth and offset likewise keep their last values. With several, only the
    // first in the filter is read.
    if (_now.HasPlayer) {
        _now.Wealth = _playerFilter.Get1(0).CurrentAppearance;
        const spline::SplineFollower* follower = _playerFilter.Get2(0).Value.Get();
        _now.OffsetX = follower ? follower->MotionOffset.x : 0.0f;
    }
    _now.Lost = !_loserFilter.IsEmpty();
    _now.Injecting = !_injectFilter.IsEmpty();
    // The first call for a world fills the snapshot but tells no run values; states and levels
    // were already told before this point.
    if (!_baselineTaken) {
        _baselineTaken = true;
        return;
    }
    // Going from 120 to 90 gives value 90 and change -30. The subtraction is done in 64 bits, so
    // the difference of two 32-bit values cannot overflow.
    if (_now.Money != was.Money)
        Tell(frame, "money", {{"value", _now.Money}, {"change", int64_t{_now.Money} - was.Money}});
    if (_now.DiamondsOnLevel != was.DiamondsOnLevel || _now.DiamondsTotal != was.DiamondsTotal)
        Tell(frame, "diamonds", {{"level", _now.DiamondsOnLevel}, {"total", _now.DiamondsTotal}});
    // A new level's player has no wealth level until the appearance system first runs: not a change.
    if (_now.Wealth != was.Wealth && _now.Wealth >= 0) Tell(frame, "wealth", {{"level", _now.Wealth}});
    // Only the step from not lost to lost is told; a Loser going away resets the flag silently.
    if (_now.Lost && !was.Lost) Tell(frame, "run_lost");
    if (_now.Injecting != was.Injecting)
        Tell(frame, _now.Injecting ? "injection_started" : "injection_ended");
}

void GameReport::ObserveScreens(uint64_t frame) {
    auto gone = [](const SeenScreen& s) { return !s.Entity.IsAlive(); };
    _screens.erase(std::remove_if(_screens.begin(), _screens.end(), gone), _screens.end());
    for (int i = 0; i < _screenFilter.Count(); ++i) {
        const ecs::Entity e = _screenFilter.GetEntity(i);
        const uicore::UIScreen& screen = _screenFilter.Get1(i);
        auto seen = std::find_if(_screens.begin(), _screens.end(),
                                 [&](const SeenScreen& s) { return s.Entity == e; });
        // A new screen starts as inactive, so one first seen inactive and without the tag causes
        // no event.
        if (seen == _screens.end()) seen = _screens.insert(_screens.end(), {e, false});
        const bool shown = e.Has<uicore::ScreenUpdateTag>();
        // Must be worked out before the remembered flag is overwritten below. A screen that opened
        // and closed between two calls has the tag but is inactive, so both events are told, shown
        // first.
        const bool hidden = !screen.Active && (seen->Active || shown);
        seen->Active = screen.Active;
        if (shown) Tell(frame, "screen_shown", {{"layer", screen.Layer}, {"id", screen.ID}});
        if (hidden) Tell(frame, "screen_hidden", {{"layer", screen.Layer}, {"id", screen.ID}});
    }
}

} // namespace wh::game
