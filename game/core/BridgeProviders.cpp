/*
 * Both providers return groups without systems; what the physics one contributes happens as side
 * effects of GetSystems, on the physics world and on endFrame.
 */
#include "game/core/BridgeProviders.h"
#include "engine/core/Engine.h"

#include "engine/physics/PhysicsWorld.h"
#include "game/core/ViewComponents.h"

namespace wh::game {

std::unique_ptr<ecs::Systems> UPhysicsProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                           ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, AssetName());
    // Either lookup may give null. Without a settings asset or a running physics service this step
    // is skipped, while the contact types below are still registered and the group is still
    // returned.
    if (const physics::PhysicsSettings* settings = Settings.Get())
        if (physics::PhysicsWorld* physicsWorld = Engine::FindCurrentService<physics::PhysicsWorld>())
            physicsWorld->ApplySettings(*settings);
    endFrame.OneFrame<Collidied>();
    endFrame.OneFrame<Triggered>();
    return group;
}

void UPhysicsProvider::Reflect(serial::TypeInfo<UPhysicsProvider>& t) {
    t.Field("Settings", &UPhysicsProvider::Settings);
}

std::unique_ptr<ecs::Systems> ViewHubProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                          ecs::Systems& mainSystems) {
    return std::make_unique<ecs::Systems>(world, AssetName());
}

} // namespace wh::game
