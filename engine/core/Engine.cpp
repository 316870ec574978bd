#include "engine/core/Engine.h"

#include "engine/core/Assert.h"

#include <algorithm>
#include <string>

namespace wh {
namespace {
// Live engines, oldest first; the newest is current. A list rather than a link to the previous engine, so
// that engines destroyed in any order never leave a destroyed one current.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
} // namespace

Engine::Engine() {
    LiveEngines().push_back(this);
}

Engine::~Engine() {
    // Services go first, newest first, while the engine is still current for their destructors.
    while (!_services.empty()) _services.pop_back();
    std::erase(LiveEngines(), this);
}

Engine& Engine::Current() {
    WH_ASSERT(!LiveEngines().empty(), "no engine exists");
    return *LiveEngines().back();
}

bool Engine::HasCurrent() {
    return !LiveEngines().empty();
}

void Engine::MissingService(const char* signature) {
    // The signature reads "... [with T = wh::scene::Runtime]": quote the type alone.
    std::string type = signature;
    const size_t at = type.find("T = ");
    if (at != std::string::npos) type = type.substr(at + 4, type.find_first_of("];", at) - at - 4);
    const std::string message = "engine service not installed: " + type;
    WH_ASSERT(false, message.c_str());
}

int Engine::AddHook(FrameStep step, Hook hook, int order) {
    const int id = _nextHookId++;
    if (_runningStep >= 0) {
        // The lists must not change under a running hook (a std::function moved while it runs): added
        // hooks join when the step ends and run from the next time their step comes.
        _addedWhileRunning.push_back({step, HookEntry{id, order, std::move(hook)}});
        return id;
    }
    Insert(step, HookEntry{id, order, std::move(hook)});
    return id;
}

void Engine::Insert(FrameStep step, HookEntry entry) {
    auto& list = _hooks[static_cast<size_t>(step)];
    auto at = std::upper_bound(list.begin(), list.end(), entry.Order,
                               [](int o, const HookEntry& e) { return o < e.Order; });
    list.insert(at, std::move(entry));
}

void Engine::RemoveHook(int id) {
    std::erase_if(_addedWhileRunning, [id](const auto& added) { return added.second.Id == id; });
    for (auto& list : _hooks) {
        for (HookEntry& e : list) {
            if (e.Id != id) continue;
            if (_runningStep >= 0) {
                e.Removed = true; // erased once the step ends
                _removedWhileRunning = true;
            } else {
                std::erase_if(list, [id](const HookEntry& h) { return h.Id == id; });
            }
            return;
        }
    }
}

void Engine::RunStep(FrameStep step) {
    const int outer = _runningStep;
    _runningStep = static_cast<int>(step);
    const auto& list = _hooks[static_cast<size_t>(step)];
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].Removed) list[i].Fn();
    _runningStep = outer;
    if (outer >= 0) return;
    if (_removedWhileRunning) {
        for (auto& l : _hooks) std::erase_if(l, [](const HookEntry& h) { return h.Removed; });
        _removedWhileRunning = false;
    }
    if (!_addedWhileRunning.empty()) {
        for (auto& [addedStep, entry] : _addedWhileRunning) Insert(addedStep, std::move(entry));
        _addedWhileRunning.clear();
    }
}

void Engine::SetPaused(bool paused) {
    if (paused && !_paused) ++_pauseCount;
    _paused = paused;
}

void Engine::Frame(float realDeltaSeconds) {
    Clock& c = _clock;
    if (_paused) {
        // The last picture stays on screen; nothing moves, and no time passes for the game.
        c.UnscaledDeltaTime = 0;
        c.DeltaTime = 0;
        RunStep(FrameStep::Render);
        return;
    }
    const float real = realDeltaSeconds < 0 ? 0 : realDeltaSeconds;
    c.RealTime += real;
    c.UnscaledDeltaTime = std::min(real, c.MaxDeltaTime);
    c.DeltaTime = c.UnscaledDeltaTime * c.TimeScale;
    c.Time += c.DeltaTime;
    ++c.FrameCount;

    RunStep(FrameStep::Input);

    _fixedAccumulator += c.DeltaTime;
    // A small tolerance keeps 50 steps in one second of 0.02 s frames despite rounding.
    while (c.FixedDeltaTime > 0 && _fixedAccumulator + 1e-7 >= c.FixedDeltaTime) {
        _fixedAccumulator -= c.FixedDeltaTime;
        c.FixedTime += c.FixedDeltaTime;
        c.InPhysicsStep = true;
        RunStep(FrameStep::PhysicsStep);
        RunStep(FrameStep::Simulate);
        RunStep(FrameStep::Contacts);
        c.InPhysicsStep = false;
    }

    for (auto step : {FrameStep::Update, FrameStep::Routines, FrameStep::Tweens, FrameStep::Animation,
                      FrameStep::LateUpdate, FrameStep::Destruction, FrameStep::Render})
        RunStep(step);
}

} // namespace wh
