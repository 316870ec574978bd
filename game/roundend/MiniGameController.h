// The arrow mini-game: an arrow swings along a short path, back and forth, faster in the middle than at the
// ends, until the player stops it; where it stops scores 0, 1 or 2.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wh::game::roundend {

class MiniGameController : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "MiniGameController"; }

    // The score of a stop at path position p (0..1): 2 in [0.412, 0.595], 1 in [0.24, 0.412) and
    // (0.595, 0.77], 0 elsewhere.
    static int32_t ScoreAt(double p);

    void OnStart() override;
    void OnFrame() override;
    // Shows the mini-game and starts the arrow from the start of its path.
    void StartGame();
    // Stops the arrow and returns the score where it stands; a second call returns the same.
    int32_t StopArrow();
    // For a button binding: stops the arrow and shows the score's text.
    void StopAndShowScore();
    bool Active() const { return _active; }
    int32_t LastScore() const { return _lastScore; }

    scene::ObjectRef Parent;
    scene::Ref<spline::SplineFollower> Arrow;
    float Speed = 5;
    float SpeedMultiplier = 2;
    scene::Ref<ui::TextLabel> ScoreText; // optional: receives ScoreNames[score]
    std::vector<std::string> ScoreNames; // one per score 0, 1, 2

private:
    bool _active = false;
    float _direction = 1; // the arrow swings: it turns back at each end of its path
    int32_t _lastScore = -1;
};

} // namespace wh::game::roundend
