// The first system of the game: loads the saved level number and enters the first state.
#pragma once

#include "engine/ecs/Ecs.h"

namespace wh::flow {

class GameInit : public ecs::IInitSystem {
public:
    void Inject(ecs::Injector& in) override { in(_world); }
    void Init() override;
    std::string Name() const override { return "GameInit"; }

private:
    ecs::World* _world = nullptr;
};

} // namespace wh::flow
