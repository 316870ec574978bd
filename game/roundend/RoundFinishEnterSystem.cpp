/*
 * Prepares the race when the round finish is entered. It checks the finish, removes the spline
 * followers, and starts a tween sequence for each player that has something to move; its callbacks
 * stop the walk animation and show the sprint panel. The sequences are kept in _walks because
 * their callbacks hold this system, so they must be killed before it goes.
 */
#include "game/roundend/RoundFinishEnterSystem.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/spline/Spline.h"
#include "flow/StateFactory.h"
#include "game/roundend/FinishFault.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "ui/hud/FinishSprintPanel.h"

namespace wh::game::roundend {

RoundFinishEnterSystem::~RoundFinishEnterSystem() {
    for (tween::Sequence& walk : _walks) walk.Kill();
}

void RoundFinishEnterSystem::Run() {
    if (_stateEnterSignal.IsEmpty()) return;
    const FinishSprintViewComponent* finish = FinishSprintViewComponent::Of(_levelDataHolder->Finish);
    if (const std::string fault = FinishFault(finish); !fault.empty()) {
        // Nothing to walk to: the round ends as lost, and the fail handler stops the walkers on the road.
        Log::Error(
            Format("%s: %s; the round fails", CurrentLevelName(_spawnedLevels).c_str(), fault.c_str()));
        flow::StateFactory::CreateState<flow::RoundFailedState>(*_world);
        return;
    }

    // The followers go before the walk starts, so that a follower and a tween do not both move a
    // player.
    for (int i : _splineFollowers)
        if (spline::SplineFollower* follower = _splineFollowers.Get1(i).Value.Get())
            scene::Destroy(*follower);

    // An empty fault means that the finish and its PlayerStartPoint both exist, so neither is
    // tested again.
    const Vector3 to = finish->PlayerStartPoint->Position();
    auto* tweens = Engine::FindCurrentService<tween::TweenManager>();
    if (!tweens) return;
    // Walks left from an earlier entry would otherwise stop the new walk's animation and show the
    // panel too early.
    for (tween::Sequence& walk : _walks) walk.Kill();
    _walks.clear();
    for (int i : _player) {
        const PlayerView& view = _player.Get1(i);
        // A player whose template names no visuals parent or player object walks its own root.
        const scene::TransformRef root = _player.Get2(i).Transform;
        const scene::TransformRef walker = view.PlayerObject ? view.PlayerObject : root;
        const scene::Transform* from = view.VisualsParent ? view.VisualsParent.Get() : root.Get();
        if (!walker || !from) continue;
        // A distance of 10 units takes 5 seconds, measured from the visuals parent where there is
        // one.
        const float seconds = glm::distance(from->Position(), to) * 0.5f; // walking at 2 units a second
        tween::Sequence walk = tweens->CreateSequence();
        // The steps run in order, so both callbacks wait until the move is done.
        walk.Append(tweens->Move(walker, to, seconds))
            .AppendCallback([this] { PlayerStopWalk(); })
            .AppendCallback([this] { EnableFinishPanel(); });
        _walks.push_back(walk);
    }
}

// Acts on all players in the filter, whichever of the walks has ended.
void RoundFinishEnterSystem::PlayerStopWalk() {
    for (int i : _player)
        if (anim::Animator* animator = _player.Get1(i).Animator.Get()) animator->SetBool(_walk, false);
}

void RoundFinishEnterSystem::EnableFinishPanel() {
    for (int i : _finishPanelView)
        if (hud::FinishSprintPanel* panel = _finishPanelView.Get1(i).Value.Get()) panel->SetActive(true);
}

} // namespace wh::game::roundend
