// Steers the player sideways during play from the finger's horizontal drag (and the keyboard axis
// "Horizontal"), inside the track; the crowd follows the player inside a fifth of the track's half width.
// Steering is direct: the frame's displacement is added to the offset and clamped, without smoothing.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/GameConfig.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/run/InputComponents.h"

namespace wh::game::run {

class HorizontalMovementSystem : public ecs::IRunSystem {
public:
    // The crowd's band, as a share of the player's half width.
    static constexpr float CrowdBand = 0.2f;
    // The keyboard axis moves the player by this share of the steering speed per frame.
    static constexpr float KeyboardShare = 0.2f;

    void Inject(ecs::Injector& in) override { in(_play)(_holds)(_players)(_crowds)(_config); }
    void Run() override;
    std::string Name() const override { return "HorizontalMovementSystem"; }

private:
    // Moves every player that has not lost by `displacement` world units, clamped to ±halfWidth, and puts
    // the crowd at the new offset clamped to its band.
    void SteerPlayers(float displacement, float halfWidth);

    ecs::Filter<ecs::Inc<flow::GamePlayState>> _play;
    ecs::Filter<ecs::Inc<OnScreenHold>> _holds;
    ecs::Filter<ecs::Inc<SplineFollowerRef, PlayerView>> _players;
    ecs::Filter<ecs::Inc<SplineFollowerRef, GirlsCrowd>> _crowds;
    GameConfig* _config = nullptr;
};

} // namespace wh::game::run
