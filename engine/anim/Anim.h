// The animation module: animators and particle effects, advanced once per frame in FrameStep::Animation.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"

#include <vector>

namespace wh {
class Engine;
}
namespace wh::serial {
class Registry;
}

namespace wh::anim {

class AnimService {
public:
    AnimService();
    ~AnimService();
    AnimService(const AnimService&) = delete;
    AnimService& operator=(const AnimService&) = delete;

    static AnimService& Install(Engine& engine);
    static AnimService* Find();

    void Step(float scaledDelta, float unscaledDelta);

private:
    friend class Animator;
    friend class ParticleEffect;
    // Removal during a step leaves a hole, closed when the step ends.
    template <class T> static void Remove(std::vector<T*>& list, T* item, bool& holes, int stepping) {
        for (auto& p : list)
            if (p == item) p = nullptr;
        if (stepping == 0)
            std::erase(list, nullptr);
        else
            holes = true;
    }

    std::vector<Animator*> _animators;
    std::vector<ParticleEffect*> _effects;
    bool _animatorHoles = false, _effectHoles = false;
    int _stepping = 0;
};

void RegisterTypes(serial::Registry& registry);

} // namespace wh::anim
