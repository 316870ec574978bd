// View elements that add the game's own components when their object is spawned: the player, the level
// data, the road and the camera target.
#pragma once

#include "game/SharedComponents.h"
#include "game/ViewElement.h"

namespace wh::game {

// Puts the level's data on its entity; the level object itself stays unbound (no EntityRef, no UnityView).
class LevelTemplate : public ViewElement {
public:
    std::string_view TypeName() const override { return "LevelTemplate"; }
    static void Reflect(serial::TypeInfo<LevelTemplate>& t);

    game::LevelData LevelData;

protected:
    void OnSpawn(ecs::Entity entity, ecs::World& world) override;
};

// Binds the camera target and asks for camera 0 to follow and look at it.
class PlayerCameraTargetTemplate : public ViewElement {
public:
    std::string_view TypeName() const override { return "PlayerCameraTargetTemplate"; }

protected:
    void OnSpawn(ecs::Entity entity, ecs::World& world) override;
};

} // namespace wh::game
