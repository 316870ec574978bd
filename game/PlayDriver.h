// Drives the shipped game, headless, into the middle of the first level's play: frames until the level has
// spawned, a tap that starts the run, then a finger held on the screen that sweeps left and right across
// it, one move a frame. For measuring whole frames of play: the steady-frame allocation test and bench_frame.
#pragma once

#include "app/EcsStartup.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/Spline.h"
#include "flow/StateFactory.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/SharedComponents.h"
#include "levels/LevelComponents.h"

#include <cmath>

namespace wh::game {

class PlayDriver {
public:
    static constexpr float FrameDelta = 1.0f / 60.0f;
    static constexpr float ScreenWidth = 720, ScreenHeight = 1280;
    // A full sweep (left to right and back) takes this many frames.
    static constexpr int SweepFrames = 120;

    explicit PlayDriver(Engine& engine) : _engine(engine) {}

    // Loads the init scene and plays until the run has begun. False, with the reason, when the first
    // level never spawned. The run begins with the tap, as the player starts it; should the tap not enter
    // play, the play state is entered the way every state is (StateFactory), so that the frames measured
    // are frames of play either way (TapStartedPlay says which).
    bool Start(const char*& failure) {
        input::Input& in = _engine.Service<input::Input>();
        in.SetScreenSize({ScreenWidth, ScreenHeight});
        if (!_engine.Service<scene::SceneManager>().LoadSceneNow(0)) {
            failure = "the init scene did not load";
            return false;
        }
        for (int i = 0; i < 600 && !LevelSpawned(); ++i) Frame();
        if (!LevelSpawned()) {
            failure = "the first level did not spawn within 600 frames";
            return false;
        }
        // A tap now and then, as a player does: the tap-to-start screen takes it once it is shown, a few
        // frames after the level spawned.
        const Vector2 centre{ScreenWidth / 2, ScreenHeight / 3};
        for (int tap = 0; tap < 10 && !Playing(); ++tap) {
            in.PushPointer(input::PointerAction::Down, centre);
            Frame();
            in.PushPointer(input::PointerAction::Up, centre);
            for (int i = 0; i < 20 && !Playing(); ++i) Frame();
        }
        TapStartedPlay = Playing();
        if (!TapStartedPlay) flow::StateFactory::CreateState<flow::GamePlayState>(*World());
        Frame();
        // The steering finger goes down and stays.
        in.PushPointer(input::PointerAction::Down, centre);
        _fingerX = centre.x;
        Frame();
        return true;
    }

    // One frame of play with the finger one step further along its sweep.
    void SteeringFrame() {
        ++_step;
        const float phase = 6.2831853f * static_cast<float>(_step % SweepFrames) / SweepFrames;
        _fingerX = ScreenWidth * (0.5f + 0.35f * math::Sin(phase));
        _engine.Service<input::Input>().PushPointer(input::PointerAction::Move, {_fingerX, ScreenHeight / 3});
        Frame();
    }

    void Frame() { _engine.Frame(FrameDelta); }

    ecs::World* World() const {
        for (const auto& s : _engine.Service<scene::Runtime>().LoadedScenes())
            for (scene::SceneObject* root : s->Roots())
                if (auto* startup = root->GetComponentInChildren<app::EcsStartup>())
                    if (startup->GetWorld()) return startup->GetWorld();
        return nullptr;
    }
    bool Playing() const {
        ecs::World* w = World();
        return w && ecs::Filter<ecs::Inc<flow::GamePlayState>>(*w).Count() > 0;
    }
    // The player's spline follower, or null.
    spline::SplineFollower* PlayerFollower() const {
        ecs::World* w = World();
        if (!w) return nullptr;
        ecs::Filter<ecs::Inc<PlayerView, SplineFollowerRef>> player(*w);
        return player.IsEmpty() ? nullptr : player.Get2(0).Value.Get();
    }

    bool TapStartedPlay = false;

private:
    bool LevelSpawned() const {
        ecs::World* w = World();
        return w && ecs::Filter<ecs::Inc<levels::AssetSpawnedTag>>(*w).Count() > 0 && PlayerFollower();
    }

    Engine& _engine;
    int _step = 0;
    float _fingerX = 0;
};

} // namespace wh::game
