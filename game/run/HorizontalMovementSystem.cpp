/*
 * Adds sideways displacement, first from held pointers and then from the keyboard, to the
 * MotionOffset.x of the players' followers, and derives the crowd's offset from the result. Both
 * inputs pass through SteerPlayers, so they add up within a frame and obey the same clamp.
 */
#include "game/run/HorizontalMovementSystem.h"
#include "engine/core/Engine.h"

#include "engine/input/Input.h"
#include "engine/spline/Spline.h"
#include "game/core/WealthLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wh::game::run {

void HorizontalMovementSystem::Run() {
    if (_play.IsEmpty()) return;
    const int32_t stage = _players.IsEmpty() ? 0 : _players.Get2(0).CurrentAppearance;
    const float speed = _config->HorizontalMoveSpeed * WealthFactor(_config->HorizontalSpeedMults, stage);
    // A negative width is an authoring slip; it must not turn the clamp's bounds around.
    const float halfWidth = std::max(_config->TrackWidth * 0.5f, 0.0f);

    // No frame time is needed, since XDisplacement is already the movement of one frame: 0.1 of
    // the screen at speed 10 is 1 unit.
    for (int h : _holds) SteerPlayers(speed * _holds.Get1(h).XDisplacement, halfWidth);

    const float axis = (Engine::FindCurrentService<input::Input>() != nullptr)
                           ? Engine::CurrentService<input::Input>().GetAxis(input::Axis::Horizontal)
                           : 0;
    // denorm_min is the smallest positive float, so an axis of exactly zero is what ends the run
    // here.
    if (std::fabs(axis) < std::numeric_limits<float>::denorm_min()) return;
    SteerPlayers(speed * (axis * KeyboardShare), halfWidth);
}

void HorizontalMovementSystem::SteerPlayers(float displacement, float halfWidth) {
    for (int p : _players) {
        if (_players.GetEntity(p).Has<Loser>()) continue;
        spline::SplineFollower* player = _players.Get1(p).Value.Get();
        if (!player) continue;
        const float x = std::clamp(player->MotionOffset.x + displacement, -halfWidth, halfWidth);
        player->MotionOffset.x = x;
        // With a half width of 3 the band is 0.6: a player at 2 puts the crowd at 0.6, one at 0.4
        // puts it at 0.4.
        const float band = CrowdBand * halfWidth;
        for (int c : _crowds)
            if (spline::SplineFollower* crowd = _crowds.Get1(c).Value.Get())
                crowd->MotionOffset.x = std::clamp(x, -band, band);
    }
}

} // namespace wh::game::run
