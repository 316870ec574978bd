/*
 * Swings an arrow between the ends of a spline by setting its follow speed each frame, and scores
 * the position where it is stopped. StartGame sets _active, which lets OnFrame steer; StopArrow
 * clears it and keeps the score.
 */
#include "game/roundend/MiniGameController.h"

#include "engine/core/Math.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <numbers>

namespace wh::game::roundend {

int32_t MiniGameController::ScoreAt(double p) {
    if (p < 0.24 || p > 0.77) return 0;
    // For example, 0.3 passes the first test, misses this middle band and scores 1.
    if (p >= 0.412 && p <= 0.595) return 2;
    return 1;
}

void MiniGameController::OnStart() {
    // Hidden until a game starts; a game started before this first frame (by the screen's show event, in
    // the frame the screen was made) stays up.
    if (_active) return;
    if (scene::SceneObject* parent = Parent.Get()) parent->SetActive(false);
}

void MiniGameController::OnFrame() {
    if (!_active) return;
    if (spline::SplineFollower* arrow = Arrow.Get()) {
        const double p = arrow->CurrentPosition();
        // The direction changes only at the ends and is kept in between, which makes the arrow
        // swing.
        if (p >= 1) _direction = -1;
        if (p <= 0) _direction = 1;
        // The sine is 0 at the ends and 1 halfway: with the default values the speed is 5 at p = 0
        // and 7 at p = 0.5. A Speed of 0 would leave the arrow stuck at the start.
        arrow->FollowSpeed =
            _direction * (Speed + SpeedMultiplier * static_cast<float>(
                                                        math::Sin(static_cast<float>(p * std::numbers::pi))));
    }
}

void MiniGameController::StartGame() {
    if (scene::SceneObject* parent = Parent.Get()) parent->SetActive(true);
    if (spline::SplineFollower* arrow = Arrow.Get()) {
        arrow->SetStartPosition(0);
        arrow->SetCurrentPosition(0);
        arrow->Follow = true;
    }
    _direction = 1;
    if (ui::TextLabel* text = ScoreText.Get()) text->Text.clear();
    _active = true;
}

int32_t MiniGameController::StopArrow() {
    _active = false;
    spline::SplineFollower* arrow = Arrow.Get();
    if (!arrow) return _lastScore = 0;
    arrow->FollowSpeed = 0;
    return _lastScore = ScoreAt(arrow->CurrentPosition());
}

void MiniGameController::StopAndShowScore() {
    const int32_t score = StopArrow();
    if (ui::TextLabel* text = ScoreText.Get())
        if (score >= 0 && static_cast<size_t>(score) < ScoreNames.size())
            text->Text = ScoreNames[static_cast<size_t>(score)];
}

} // namespace wh::game::roundend
