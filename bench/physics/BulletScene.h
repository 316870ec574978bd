// The benchmark scene in Bullet: a btCollisionWorld over a btDbvtBroadphase, movers as kinematic objects,
// touching pairs diffed step to step into begin / continue / end as our world does. The pair rule is ours
// too: a pair counts when one side is a trigger and at least one side moves; other pairs never reach the
// narrow phase.
#pragma once

#include "bench/physics/BenchScene.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace wh::bench::physics {

class BulletScene {
public:
    explicit BulletScene(const SceneDesc& desc);
    ~BulletScene();
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    // Moves the movers as Advance says for `step`, finds the touching pairs and diffs them.
    void Advance(int64_t step);
    size_t ContactCount() const { return _current.size(); }
    // Begin, continue and end events so far, one for each side that has a listener (as in our scene:
    // movers and static triggers).
    int64_t Events() const { return _events; }

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
    std::vector<uint64_t> _previous, _current;
    int64_t _events = 0;
};

} // namespace wh::bench::physics
