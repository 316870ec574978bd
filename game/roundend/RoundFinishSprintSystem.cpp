/*
 * Runs the tapping race at the finish. Taps fill a speed bar from 0 to 1 that drives the players,
 * while the competitors speed up with the race clock. Each active run moves everyone, ranks the
 * player and then tests for the end. EndSprint sets _finished, which halts this loop, and a tween
 * sequence then puts the winners on the pedestal and enters the round's end state. _winners has
 * one slot per pedestal place, and _lastPlace counts those who have crossed the line.
 */
#include "game/roundend/RoundFinishSprintSystem.h"

#include "engine/core/Engine.h"
#include "engine/haptics/Haptics.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "flow/StateFactory.h"
#include "game/core/SwitchCameraSignal.h"
#include "game/roundend/FinishFault.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "services/PlayHaptic.h"
#include "ui/hud/FinishSprintPanel.h"
#include "ui/hud/WealthLevelPanel.h"

#include <algorithm>
#include <limits>

namespace wh::game::roundend {
namespace {

// The pedestal camera of the scene's bindings.
constexpr int32_t PedestalCameraId = 1;

// The speed table entry of a grade; a grade outside the table takes its nearest entry, an empty table 0.
float SpeedOfGrade(const std::vector<float>& table, int32_t grade) {
    if (table.empty()) return 0;
    // With three entries, grade 5 takes entry 2 and grade -1 takes entry 0.
    const int32_t last = static_cast<int32_t>(table.size()) - 1;
    return table[static_cast<size_t>(std::clamp(grade, 0, last))];
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

void Face(scene::Transform& t, const Vector3& forward) {
    // LookAt takes a point, not a direction, so the direction is added to the position.
    t.LookAt(t.Position() + forward);
}

} // namespace

RoundFinishSprintSystem::RoundFinishSprintSystem() {
    _winners.reserve(4); // a race fills one slot per pedestal place: no allocation when it ends
}

RoundFinishSprintSystem::~RoundFinishSprintSystem() {
    // The sequence's callbacks hold this system, so the sequence has to end with it.
    _endSequence.Kill();
}

const FinishSprintViewComponent* RoundFinishSprintSystem::Finish() const {
    // Looked up afresh on each call, because the level can go away between runs. A finish that is
    // returned has both lane points, so callers use them untested.
    const FinishSprintViewComponent* finish = FinishSprintViewComponent::Of(_levelDataHolder->Finish);
    return CanHoldRace(finish) ? finish : nullptr;
}

// Runs again and again while the race is idle, so it must stay harmless to repeat. It leaves
// _playerWinLastTime alone, which the end sequence reads later and EndSprint sets for each race.
// The competitors' progress lives in their Competitor components and is not touched either.
void RoundFinishSprintSystem::ResetRace() {
    _winners.clear();
    _winnersCreated = false;
    _playerSpeed = 0;
    _sprintStarted = false;
    _sprintTime = 0;
    _lastPlace = 0;
    _finished = false;
    _playerPlace = 0;
}

void RoundFinishSprintSystem::Run() {
    // A level whose finish cannot hold a race was failed when the finish walk began (RoundFinishEnterSystem);
    // until that state replaces this one the race stays idle.
    const FinishSprintViewComponent* finish = Finish();
    if (_stateSignal.IsEmpty() || !finish) {
        DisableFinishPanel();
        ResetRace();
        return;
    }
    // The end sequence has taken over by now; going on would move the racers again and could call
    // EndSprint twice.
    if (_finished) return;

    const float dt = _timeService->DeltaTime;
    if (!_buttonSignal.IsEmpty()) {
        _playerSpeed += _gameConfig->AccelerationPerClick; // any number of clicks in one frame count once
        if (!_sprintStarted) {
            // Set with the first tap, so the walk animations start once per race.
            _sprintStarted = true;
            StartWalkAnimations();
        }
    } else if (_gameConfig->FullDecelerationTime > 0) {
        // A full bar empties in FullDecelerationTime seconds: with a time of 2 and a dt of 0.02 it
        // loses 0.01 in a run.
        _playerSpeed -= dt / _gameConfig->FullDecelerationTime;
    } else {
        _playerSpeed = 0; // no deceleration time: the bar empties at once
    }
    // Clamped after the branches, since a tap can lift the bar above 1 and the drain can take it
    // below 0.
    _playerSpeed = Clamp01(_playerSpeed);
    for (int i : _finishPanelView)
        if (hud::FinishSprintPanel* panel = _finishPanelView.Get1(i).Value.Get())
            panel->SetSpeed(_playerSpeed);

    // Before the first tap the bar is shown, but nobody moves and the race clock stays at 0.
    if (!_sprintStarted) return;
    _sprintTime += dt;
    // Both sides move before the two checks, so the ranking and the finish test see this run's
    // positions.
    MovePlayer(_playerSpeed, *finish);
    MoveCompetitors(_sprintTime);
    CheckPlayerPlace(*finish);
    CheckFinish(*finish);
}

void RoundFinishSprintSystem::DisableFinishPanel() {
    for (int i : _finishPanelView)
        if (hud::FinishSprintPanel* panel = _finishPanelView.Get1(i).Value.Get()) panel->SetActive(false);
}

void RoundFinishSprintSystem::StartWalkAnimations() {
    for (int i : _competitors)
        if (anim::Animator* a = _competitors.Get1(i).Animator.Get()) a->SetBool(_walk, true);
    for (int i : _players)
        if (anim::Animator* a = _players.Get1(i).Animator.Get()) a->SetBool(_walk, true);
}

void RoundFinishSprintSystem::StopWalkAnimations() {
    for (int i : _competitors)
        if (anim::Animator* a = _competitors.Get1(i).Animator.Get()) a->SetBool(_walk, false);
    for (int i : _players)
        if (anim::Animator* a = _players.Get1(i).Animator.Get()) a->SetBool(_walk, false);
}

void RoundFinishSprintSystem::MovePlayer(float speed, const FinishSprintViewComponent& finish) {
    const Vector3 start = finish.PlayerStartPoint->Position();
    const Vector3 lane = finish.PlayerFinishPoint->Position() - start;
    const float laneLength = glm::length(lane);
    // A lane of no length has no direction, and dividing by it would put NaN into the position, so
    // the z axis stands in.
    const Vector3 dir = laneLength > 0 ? lane / laneLength : Vector3(0, 0, 1);
    for (int i : _players) {
        const PlayerView& view = _players.Get1(i);
        const float minSpeed = SpeedOfGrade(finish.MinPlayerSpeedPerGrade, view.CurrentAppearance);
        const float maxSpeed = SpeedOfGrade(finish.MaxPlayerSpeedPerGrade, view.CurrentAppearance);
        // An empty bar still gives the minimum speed. With a minimum of 2, a maximum of 6 and a
        // half-full bar, v is 4 and the animator gets 4 / 6, about 0.67.
        const float v = minSpeed + (maxSpeed - minSpeed) * speed;
        if (anim::Animator* a = view.Animator.Get()) a->SetFloat(_speed, maxSpeed > 0 ? v / maxSpeed : 0.0f);
        // Nothing holds the player at the finish point; CheckFinish ends the race by distance
        // instead.
        if (scene::Transform* t = _players.Get2(i).Transform.Get())
            t->SetPosition(t->Position() + dir * v * _timeService->DeltaTime);
    }
}

void RoundFinishSprintSystem::MoveCompetitors(float sprintTime) {
    for (int i : _competitors) {
        Competitor& c = _competitors.Get1(i);
        if (c.FinishedSprint) continue;
        // Speed grows evenly with the race clock: 2 seconds into a time of 5, f is 0.4. A time of
        // 0 or less means full speed at once.
        const float f =
            c.CompetitorTimeToMaxSpeed > 0 ? Clamp01(sprintTime / c.CompetitorTimeToMaxSpeed) : 1.0f;
        if (anim::Animator* a = c.Animator.Get()) a->SetFloat(_speed, f);
        // Counted before the transform and lane are tested, so a competitor without them still
        // gains distance and can finish.
        c.DistanceTraveled += f * c.MaxSpeed * _timeService->DeltaTime;
        scene::Transform* t = _competitors.Get2(i).Transform.Get();
        if (!t || !c.StartPoint || !c.FinishPoint) continue;
        const Vector3 from = c.StartPoint->Position();
        const Vector3 to = c.FinishPoint->Position();
        const float length = glm::distance(from, to);
        // A lane shorter than the distance run keeps its competitor waiting at the finish point.
        t->SetPosition(length > 0 ? from + (to - from) * Clamp01(c.DistanceTraveled / length) : to);
    }
}

void RoundFinishSprintSystem::CheckPlayerPlace(const FinishSprintViewComponent& finish) {
    if (_players.IsEmpty()) return;
    // Only the first player in the filter is ranked.
    const scene::Transform* player = _players.Get2(0).Transform.Get();
    if (!player) return;
    const float pd = glm::distance(player->Position(), finish.PlayerFinishPoint->Position());
    // Counts the competitors nearer to their own finish point than the player is to theirs. Thus 0
    // means the lead, and a tie goes to the player.
    int32_t place = 0;
    for (int i : _competitors) {
        const Competitor& c = _competitors.Get1(i);
        const scene::Transform* t = _competitors.Get2(i).Transform.Get();
        if (t && c.FinishPoint && glm::distance(t->Position(), c.FinishPoint->Position()) < pd) ++place;
    }
    for (int i : _wealthPanelView)
        if (hud::WealthLevelPanel* panel = _wealthPanelView.Get1(i).Value.Get()) panel->SetPlace(place);
}

void RoundFinishSprintSystem::CreateWinners(const FinishSprintViewComponent& finish) {
    // The first finisher sizes the list; doing it again would wipe those already placed.
    if (_winnersCreated) return;
    _winnersCreated = true;
    _winners.assign(finish.PedestalPlaces.size(), scene::TransformRef());
}

int RoundFinishSprintSystem::NextFreeSlot() const {
    // Slots fill in finishing order: after two finishers the next is slot 2, and with three slots
    // a fourth finisher gets -1.
    return static_cast<size_t>(_lastPlace) < _winners.size() ? _lastPlace : -1;
}

void RoundFinishSprintSystem::CheckFinish(const FinishSprintViewComponent& finish) {
    const Vector3 start = finish.PlayerStartPoint->Position();
    // Players are tested first, so a player who crosses in the same run as a competitor takes the
    // better place.
    for (int i : _players) {
        const scene::TransformRef player = _players.Get2(i).Transform;
        // Measured in a straight line from the start point, whereas a competitor is judged by its
        // DistanceTraveled.
        if (!player || glm::distance(player->Position(), start) < finish.SprintDistance) continue;
        CreateWinners(finish);
        // With the three pedestal places a level must have a place is always free here: the race ends as
        // lost once three competitors are through. A finish with fewer places loses when none is left.
        const int slot = NextFreeSlot();
        if (slot >= 0) _winners[static_cast<size_t>(slot)] = player;
        if (_lastPlace == 0)
            if (anim::Animator* a = _players.Get1(i).Animator.Get()) a->SetBool(_roundEnded, true);
        // Raised before it is stored, because slots count from 0 and places from 1: the second
        // finisher has slot 1 and place 2.
        ++_lastPlace;
        _playerPlace = slot >= 0 ? _lastPlace : 0;
        EndSprint(slot >= 0);
        return; // the competitors are not tested in the frame the player finishes
    }

    // Includes competitors who finished in earlier runs, so they need not cross together to end
    // the race.
    int through = 0;
    for (int i : _competitors) {
        Competitor& c = _competitors.Get1(i);
        if (c.FinishedSprint) {
            ++through;
            continue;
        }
        if (c.DistanceTraveled < finish.SprintDistance) continue;
        c.FinishedSprint = true;
        CreateWinners(finish);
        // More finishers than pedestal places in one frame (only with more than three competitors): each
        // gets its finishing place, but only those that find a free place stand on the pedestal; the race
        // is lost for the player all the same.
        if (const int slot = NextFreeSlot(); slot >= 0)
            _winners[static_cast<size_t>(slot)] = _competitors.Get2(i).Transform;
        if (_lastPlace == 0)
            if (anim::Animator* a = c.Animator.Get()) a->SetBool(_roundEnded, true);
        ++_lastPlace;
        c.Place = _lastPlace;
        ++through;
        if (anim::Animator* a = c.Animator.Get()) a->SetBool(_walk, false);
    }
    if (through >= CompetitorsToLose) {
        // Place 0 stands for a player without a finishing place.
        _playerPlace = 0;
        EndSprint(false);
    }
}

void RoundFinishSprintSystem::EndSprint(bool playerWin) {
    _playerWinLastTime = playerWin;
    _finished = true;
    // The free places are filled now, so the list is complete when the sequence reads it a second
    // later.
    FindAllWinners();
    if (!_players.IsEmpty())
        _players.GetEntity(0).Get<SprintRaceResult>() = {.Place = _playerPlace, .PlayerWon = playerWin};

    auto* tweens = Engine::FindCurrentService<tween::TweenManager>();
    if (!tweens) return;
    _endSequence.Kill();
    _endSequence = tweens->CreateSequence();
    // The walk stops and the panel fades in at 0 seconds, the winners are placed and the panel
    // fades out at 1, and the end state comes at 4. The first wait gives the fade time before the
    // winners jump to their places.
    _endSequence.AppendCallback([this] { StopWalkAnimations(); })
        .AppendCallback([this] { FinishPanelFadeIn(); })
        .AppendInterval(1)
        .AppendCallback([this] { PlaceWinnersOnPedestal(); })
        .AppendCallback([this] { FinishPanelFadeOut(); })
        .AppendInterval(3)
        .AppendCallback([this] { CreateRoundEndState(); });
}

void RoundFinishSprintSystem::FillSlotWithNearestCompetitor(size_t slot) {
    // A slot that a finisher already holds is kept, as is one beyond the pedestal's places.
    if (slot >= _winners.size() || _winners[slot]) return;
    int nearest = -1;
    // Starting from infinity lets the first usable competitor win the comparison at any finite
    // distance.
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (int i : _competitors) {
        const Competitor& c = _competitors.Get1(i);
        const scene::Transform* t = _competitors.Get2(i).Transform.Get();
        // Those marked as finished have had their turn at a slot and must not receive a second
        // one.
        if (c.FinishedSprint || !t || !c.FinishPoint) continue;
        const float d = glm::distance(t->Position(), c.FinishPoint->Position());
        if (d < nearestDistance) { // strictly nearer: on a tie the first in filter order stays
            nearestDistance = d;
            nearest = i;
        }
    }
    // Fewer competitors than places left: the place stays empty (the level checker rejects such a finish).
    if (nearest < 0) return;
    _winners[slot] = _competitors.Get2(nearest).Transform;
    // Marked so that the call for the next slot does not pick the same competitor again.
    _competitors.Get1(nearest).FinishedSprint = true;
}

void RoundFinishSprintSystem::FindAllWinners() {
    // Slot 0 belongs to the first finisher, so filling starts at 1. The order matters: the nearest
    // remaining competitor takes a free slot 1, and the next nearest then takes slot 2.
    FillSlotWithNearestCompetitor(1);
    FillSlotWithNearestCompetitor(2);
}

void RoundFinishSprintSystem::FinishPanelFadeIn() {
    for (int i : _finishPanelView)
        if (hud::FinishSprintPanel* panel = _finishPanelView.Get1(i).Value.Get()) panel->FadeIn();
}

void RoundFinishSprintSystem::FinishPanelFadeOut() {
    for (int i : _finishPanelView)
        if (hud::FinishSprintPanel* panel = _finishPanelView.Get1(i).Value.Get()) panel->FadeOut();
}

void RoundFinishSprintSystem::PlaceWinnersOnPedestal() {
    const FinishSprintViewComponent* finish = Finish();
    if (!finish) return; // the level went away during the fade
    // Both sizes are tested because _winners was sized during the race, while the finish is looked
    // up again here.
    for (size_t i = 0; i < _winners.size() && i < finish->PedestalPlaces.size(); ++i) {
        scene::Transform* winner = _winners[i].Get();
        const scene::Transform* place = finish->PedestalPlaces[i].Get();
        if (winner && place) winner->SetPosition(place->Position());
    }
    if (const scene::Transform* pedestal = finish->PedestalTransform.Get()) {
        const Vector3 forward = pedestal->Forward();
        // The competitors turn whether or not they stand on the pedestal; the players turn only
        // after a win, and through their visuals parent.
        for (int i : _competitors)
            if (scene::Transform* t = _competitors.Get2(i).Transform.Get()) Face(*t, forward);
        if (_playerWinLastTime)
            for (int i : _players)
                if (scene::Transform* t = _players.Get1(i).VisualsParent.Get()) Face(*t, forward);
    }
    if (!_players.IsEmpty()) {
        const scene::TransformRef target = _players.Get1(0).PlayerCameraTarget;
        // The camera change is requested by a signal on a new entity, and looks at and follows the
        // first player's target.
        _world->Get<SwitchCameraSignal>(_world->NewEntity()) = {
            .LookAt = target, .Follow = target, .CameraId = PedestalCameraId};
    }
    for (int i : _wealthPanelView)
        if (hud::WealthLevelPanel* panel = _wealthPanelView.Get1(i).Value.Get()) panel->SetActive(false);
    for (int i : _players)
        if (scene::SceneObject* canvas = _players.Get1(i).PlayerCanvas.Get()) canvas->SetActive(true);
}

void RoundFinishSprintSystem::CreateRoundEndState() {
    // Reads the result kept by EndSprint, since ResetRace may have cleared the race's other fields
    // by now.
    if (_playerWinLastTime) {
        flow::StateFactory::CreateState<flow::RoundCompletedState>(*_world);
        services::PlayHaptic(haptics::HapticPattern::Success);
    } else {
        flow::StateFactory::CreateState<flow::RoundFailedState>(*_world);
        services::PlayHaptic(haptics::HapticPattern::Failure);
    }
}

} // namespace wh::game::roundend
