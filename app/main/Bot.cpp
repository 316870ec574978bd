#include "app/main/Bot.h"

#include "app/EcsStartup.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "flow/StateFactory.h"
#include "levels/ProgressionInfo.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace wh::app {
namespace {

constexpr float Lanes[] = {-1.6f, -0.8f, 0, 0.8f, 1.6f};
constexpr float LookAhead = 16; // world units of road the bot weighs
// How far to the side of a lane a thing still counts as on it: a loss is given a wider berth than a gain.
constexpr float GainReach = 0.7f;
constexpr float LossReach = 1.3f;
// Offset gained per screen width dragged at the slowest sideways stage; the feedback corrects the rest.
constexpr float OffsetPerScreen = 8;

double Now() {
    return Engine::Current().Time().Time;
}

input::Input& TheInput() {
    return Engine::CurrentService<input::Input>();
}

// The active button of that name among the loaded scenes' objects, or null.
ui::Button* FindButton(std::string_view name) {
    for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes()) {
        for (scene::SceneObject* root : s->Roots()) {
            scene::SceneObject* found = root->Name() == name ? root : root->FindChild(name);
            if (!found || !found->ActiveInHierarchy()) continue;
            if (auto* button = found->GetComponent<ui::Button>()) return button;
        }
    }
    return nullptr;
}

// The centre of a shown button's graphic as last laid out, in screen pixels (y up); false when it is not
// drawn.
bool ButtonCentre(std::string_view name, Vector2& pixel) {
    ui::Button* button = FindButton(name);
    ui::UiSystem* ui = Engine::FindCurrentService<ui::UiSystem>();
    if (!button || !ui) return false;
    for (const ui::DrawItem& item : ui->Items()) {
        if (item.Object != &button->Object()) continue;
        Vector3 sum{0, 0, 0};
        for (const Vector3& c : item.Corners) sum += c;
        pixel = {sum.x / 4, sum.y / 4};
        return true;
    }
    return false;
}

} // namespace

Bot::Bot(std::FILE* out, int levels) : _out(out), _levels(levels) {}

ecs::World* Bot::GameWorld() {
    for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes())
        for (scene::SceneObject* root : s->Roots())
            if (auto* startup = root->GetComponent<EcsStartup>()) return startup->GetWorld();
    return nullptr;
}

void Bot::Bind(ecs::World& world) {
    if (_world == &world && _worldSerial == world.Serial()) return;
    _world = &world;
    _worldSerial = world.Serial();
    _nextLevel = decltype(_nextLevel)(world);
    _spawned = decltype(_spawned)(world);
    _play = decltype(_play)(world);
    _finish = decltype(_finish)(world);
    _completed = decltype(_completed)(world);
    _failed = decltype(_failed)(world);
    _player = decltype(_player)(world);
    _pickups = decltype(_pickups)(world);
    _hazards = decltype(_hazards)(world);
    _road = decltype(_road)(world);
    _sampledRoad = nullptr;
}

void Bot::SampleRoad() {
    const spline::SplinePath* road = _road.IsEmpty() ? nullptr : _road.Get1(0).Spline.Get();
    if (road == _sampledRoad) return;
    _sampledRoad = road;
    _centre.clear();
    if (!road) return;
    constexpr int Samples = 400;
    for (int i = 0; i <= Samples; ++i) {
        const Vector3 p = road->EvaluateFrame(static_cast<float>(i) / Samples).Position;
        if (_centre.empty() || p.z > _centre.back().x) _centre.push_back({p.z, p.x});
    }
}

float Bot::RoadCentreX(float z) const {
    if (_centre.empty()) return 0;
    if (z <= _centre.front().x) return _centre.front().y;
    if (z >= _centre.back().x) return _centre.back().y;
    const auto after = std::lower_bound(_centre.begin(), _centre.end(), z,
                                        [](const Vector2& c, float value) { return c.x < value; });
    const Vector2& b = *after;
    const Vector2& a = *(after - 1);
    return a.y + (b.y - a.y) * (z - a.x) / (b.x - a.x);
}

void Bot::Stop(int code, const char* why) {
    std::fprintf(_out, "bot: level %d: %s\n", _level, why);
    std::fflush(_out);
    _exitCode = code;
    _done = true;
}

void Bot::BeforeFrame(Engine& engine) {
    if (_done) return;
    input::Input& in = TheInput();
    if (in.ScreenSize().x <= 0) in.SetScreenSize({720, 1280});
    const Vector2 screen = in.ScreenSize();
    const Vector2 centre{screen.x * 0.5f, screen.y * 0.4f};
    ++_frame;

    switch (_phase) {
    case Phase::Waiting:
        // A tap a while after the level spawned, and again now and then until the tap-to-start screen
        // takes one.
        if (_spawnedFrame > 0 && _frame >= _spawnedFrame + SettleFrames && _frame % StartCycleFrames == 0) {
            in.PushPointer(input::PointerAction::Down, centre);
            _tapPending = true;
        } else if (_tapPending) {
            in.PushPointer(input::PointerAction::Up, centre);
            _tapPending = false;
        }
        break;
    case Phase::Playing:
        // The finger goes down once and stays; AfterFrame moves it.
        if (!_held) {
            _fingerX = centre.x;
            in.PushPointer(input::PointerAction::Down, {_fingerX, centre.y});
            _held = true;
        }
        break;
    case Phase::Sprint: {
        // As fast as a finger goes, on the sprint button: down one frame, up the next.
        Vector2 at = centre;
        ButtonCentre("SprintButton", at);
        in.PushPointer((_frame % 2) ? input::PointerAction::Down : input::PointerAction::Up, at);
        break;
    }
    case Phase::Result:
        if (_world && Now() - _resultAt >= ResultPause) PressResultButton(*_world);
        break;
    }
}

void Bot::Steer(const game::RunSnapshot& run) {
    if (_player.IsEmpty()) return;
    const scene::Transform* playerTransform = _player.Get3(0).Transform.Get();
    if (!playerTransform) return;
    const Vector3 at = playerTransform->Position();
    const float offset = run.OffsetX;
    SampleRoad();

    // What lies ahead, in the order of the road (not of the entities, which depends on how the level was
    // loaded), so that the sums below come out the same to the last bit however the level came.
    _ahead.clear();
    auto note = [&](const game::UnityView& view, float value) {
        const scene::Transform* t = view.Transform.Get();
        if (!t || !view.SceneObject || !view.SceneObject->ActiveInHierarchy()) return;
        const Vector3 p = t->Position();
        const float ahead = p.z - at.z;
        if (ahead < -0.5f || ahead > LookAhead) return;
        _ahead.push_back({ahead, p.x - RoadCentreX(p.z), value}); // across the road where the thing stands
    };
    for (int i : _pickups) {
        const int32_t health = _pickups.Get1(i).Value;
        note(_pickups.Get2(i), health >= 0 ? static_cast<float>(health) : -1000.0f);
    }
    for (int i : _hazards) note(_hazards.Get2(i), -2000.0f);
    std::sort(_ahead.begin(), _ahead.end(), [](const Ahead& a, const Ahead& b) {
        return a.Distance != b.Distance ? a.Distance < b.Distance
               : a.Side != b.Side       ? a.Side < b.Side
                                        : a.Value < b.Value;
    });

    float best = offset, bestScore = -1e30f;
    for (float lane : Lanes) {
        float score = -std::abs(lane - offset) * 0.5f; // stay put when nothing is to be had
        for (const Ahead& a : _ahead)
            if (std::abs(a.Side - lane) <= (a.Value < 0 ? LossReach : GainReach))
                score += a.Value / (1 + std::max(a.Distance, 0.0f) * 0.15f);
        if (score > bestScore) {
            bestScore = score;
            best = lane;
        }
    }
    _targetOffset = best;

    input::Input& in = TheInput();
    const Vector2 screen = in.ScreenSize();
    const float error = _targetOffset - offset;
    if (std::abs(error) < 0.05f || !_held) return;
    const float step = std::clamp(error, -0.25f, 0.25f) / OffsetPerScreen * screen.x;
    _fingerX += step;
    if (_fingerX < screen.x * 0.05f || _fingerX > screen.x * 0.95f) {
        // Out of room: lift the finger and put it down again in the middle.
        in.PushPointer(input::PointerAction::Up, {_fingerX, screen.y * 0.4f});
        _held = false;
        return;
    }
    in.PushPointer(input::PointerAction::Move, {_fingerX, screen.y * 0.4f});
}

void Bot::PressResultButton(ecs::World& world) {
    // The result screen's own button where the game has one; else the state it would enter, between two
    // frames as a button does.
    if (ui::Button* button = FindButton(_resultCompleted ? "NextButton" : "RestartButton")) {
        button->Click();
    } else if (_resultCompleted) {
        flow::StateFactory::CreateState<flow::NextLevelState>(world);
    } else {
        flow::StateFactory::CreateState<flow::RestartRoundState>(world);
    }
    _phase = Phase::Waiting;
    _levelStart = Now();
}

void Bot::AfterFrame(Engine& engine, const game::RunSnapshot& run) {
    if (_done) return;
    ecs::World* world = GameWorld();
    if (!world) return;
    Bind(*world);
    const double now = Now();
    if (_levelStart < 0) _levelStart = now;

    if (!_spawned.IsEmpty()) _spawnedFrame = _frame;
    const bool result = !_completed.IsEmpty() || !_failed.IsEmpty();
    if (_phase != Phase::Result && result) {
        if (_held) TheInput().PushPointer(input::PointerAction::Up, {_fingerX, 0});
        _held = false;
        _resultCompleted = !_completed.IsEmpty();
        _resultAt = now;
        _phase = Phase::Result;
        ++_played;
        std::fprintf(_out, "bot: level %d: %s, money %d, diamonds %d, %.1f s\n", _level,
                     _resultCompleted ? "completed" : "failed", run.Money, run.DiamondsTotal,
                     now - _playStart);
        std::fflush(_out);
        if (_played >= _levels) {
            _done = true;
            return;
        }
        return;
    }
    if (_phase == Phase::Result) return;

    if (now - _levelStart > LevelTimeLimit) return Stop(ExitHang, "no end within the time limit (a hang)");

    if (!_finish.IsEmpty()) {
        if (_phase != Phase::Sprint && _held) TheInput().PushPointer(input::PointerAction::Up, {_fingerX, 0});
        _held = false;
        _phase = Phase::Sprint;
        return;
    }
    if (!_play.IsEmpty()) {
        if (_phase == Phase::Waiting) {
            _phase = Phase::Playing;
            _playStart = now;
            _level = levels::ProgressionInfo::CurrentLevel + 1;
            _standingSince = -1;
        }
        Steer(run);
        // At the road's end with nothing to end the level (a level without a finish): stop, and say so.
        const spline::SplineFollower* follower = _player.IsEmpty() ? nullptr : _player.Get2(0).Value.Get();
        const bool atEnd = follower && follower->CurrentPosition() >= 0.999f;
        if (!atEnd) {
            _standingSince = -1;
        } else if (_standingSince < 0) {
            _standingSince = now;
        } else if (now - _standingSince > StuckAtRoadEnd) {
            return Stop(ExitNoEnd, "the road ended and nothing ended the level (no finish on it)");
        }
        return;
    }
    if (!_nextLevel.IsEmpty() && _phase != Phase::Waiting) _phase = Phase::Waiting;
}

} // namespace wh::app
