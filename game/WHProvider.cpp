/*
 * Builds the group of systems that plays a level, together with the data they share. GetSystems
 * first checks for the app container; without one it asks for scene 0 and hands back a group with
 * no systems. Otherwise AddGameSystems fills the group, the owner carrying the LevelDataHolder
 * joins it, and the config and the holder are injected. Signal types that last one frame are
 * registered on the endFrame argument, not on the returned group.
 */
#include "game/WHProvider.h"
#include "engine/core/Engine.h"

#include "app/MonoContainer.h"
#include "engine/core/Log.h"
#include "engine/haptics/Haptics.h"
#include "engine/scene/SceneManager.h"
#include "flow/FailTracker.h"
#include "flow/GameInit.h"
#include "flow/OnRoundCompletedEnter.h"
#include "flow/OnRoundFailedEnter.h"
#include "flow/StateCleanupSystem.h"
#include "flow/StateEntryHandlers.h"
#include "flow/States.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/RunComponents.h"
#include "game/hazards/CarDamageSystem.h"
#include "game/hazards/CooldownSystem.h"
#include "game/hazards/DelayRagdollEnableSystem.h"
#include "game/hazards/HighwaySystem.h"
#include "game/hazards/LossWarmUpSystem.h"
#include "game/hazards/NurseInjectSystem.h"
#include "game/hazards/StunEffectSystem.h"
#include "game/roundend/MiniGameSignals.h"
#include "game/roundend/RoundBarrierSystem.h"
#include "game/roundend/RoundFinishEnterSystem.h"
#include "game/roundend/RoundFinishSprintSystem.h"
#include "game/roundend/SprintComponents.h"
#include "game/run/AppearanceChangeSystem.h"
#include "game/run/DiamondCollisionSystem.h"
#include "game/run/GirlsMovingSystem.h"
#include "game/run/HealthCollisionSystem.h"
#include "game/run/HorizontalMovementSystem.h"
#include "game/run/LevelDataFillingSystem.h"
#include "game/run/MoveForwardSystem.h"
#include "game/run/PedestalSystem.h"
#include "services/TimedDestructorSystem.h"
#include "ui/hud/MoneyCounterUpdateSystem.h"
#include "ui/hud/WealthPanelUpdateSystem.h"

#include <memory>

namespace wh::game {
namespace {

// Owns the run's LevelDataHolder inside the group that uses it, so the holder lives exactly as long
// as the systems it was injected into.
class LevelDataHolderOwner : public ecs::ISystem {
public:
    // Overrides nothing but the name: the class takes a place in the group for the sake of its
    // Holder, not to do work there.
    std::string Name() const override { return "LevelDataHolderOwner"; }
    LevelDataHolder Holder;
};

} // namespace

// Only appends the systems. The caller still has to inject the GameConfig and the LevelDataHolder
// and to register the one-frame signals, as GetSystems does. The trailing numbers count the Add
// calls, so a system inserted at 5 moves CooldownSystem to 6 and shifts the rest up to 29 by one.
void AddGameSystems(ecs::Systems& g) {
    using namespace hazards;
    using namespace roundend;
    g.Add<flow::GameInit>();                  //  1
    g.Add<run::MoveForwardSystem>();          //  2
    g.Add<run::HorizontalMovementSystem>();   //  3
    g.Add<run::LevelDataFillingSystem>();     //  4
    g.Add<CooldownSystem>();                  //  5
    g.Add<DelayRagdollEnableSystem>();        //  6
    g.Add<NurseInjectSystem>();               //  7
    g.Add<run::HealthCollisionSystem>();      //  8
    g.Add<run::DiamondCollisionSystem>();     //  9
    g.Add<run::AppearanceChangeSystem>();     // 10
    g.Add<run::PedestalSystem>();             // 11
    g.Add<HighwaySystem>();                   // 12
    g.Add<CarDamageSystem>();                 // 13
    g.Add<StunEffectSystem>();                // 14
    g.Add<run::GirlsMovingSystem>();          // 15
    g.Add<hud::MoneyCounterUpdateSystem>();   // 16
    g.Add<hud::WealthPanelUpdateSystem>();    // 17
    g.Add<flow::FailTracker>();               // 18
    g.Add<flow::StateCleanupSystem>();        // 19
    g.Add<flow::OnRestartRoundEnter>();       // 20
    g.Add<flow::OnNextLevelEnter>();          // 21
    g.Add<flow::OnGamePlayStateEnter>();      // 22
    g.Add<RoundBarrierSystem>();              // 23
    g.Add<RoundFinishEnterSystem>();          // 24
    g.Add<RoundFinishSprintSystem>();         // 25
    g.Add<flow::OnRoundCompletedEnter>();     // 26
    g.Add<flow::OnRoundFailedEnter>();        // 27
    g.Add<services::TimedDestructorSystem>(); // 28
    g.Add<LossWarmUpSystem>();                // 29: in the run a level spawned, readies the first loss
}

std::unique_ptr<ecs::Systems> WHProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                     ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, "WHGame");
    auto owner = std::make_unique<LevelDataHolderOwner>();
    // Taken before the owner is moved into the group. Moving the unique_ptr leaves the object
    // where it is, so this reference still holds for the Inject call further down.
    LevelDataHolder& holder = owner->Holder;

    // This path returns before any system, injection or one-frame signal is set up. The owner was
    // not handed over, so it and its holder are destroyed on return.
    if (app::AppContainer::Instance() == nullptr) {
        // The game scene was started on its own: go through the init scene, which loads it again.
        Log::Warning(MissingContainerWarning);
        haptics::Haptics::Vibrate(); // plain vibration: not subject to the vibration setting
        Engine::CurrentService<scene::SceneManager>().LoadScene(0);
        return group;
    }

    AddGameSystems(*group);
    // Ownership passes to the group here, after the 29 numbered systems; owner is null from now
    // on, so reach the data through holder.
    group->Add(std::move(owner));

    GameConfig* config = gameConfig.Get();
    // A missing config is reported but does not stop the build. The message names the provider's
    // own file where it can: an address of "config/Game" gives "assets/config/Game.json", an empty
    // one gives just "WHProvider".
    if (!config) {
        const std::string where =
            Address().empty() ? std::string("WHProvider") : "assets/" + Address() + ".json";
        Log::Error(Format("%s: WHProvider: gameConfig names no GameConfig asset%s%s; the defaults are used",
                          where.c_str(), gameConfig.Address.empty() ? "" : " at ",
                          gameConfig.Address.c_str()));
        // A member rather than a local, because Inject receives a reference and a local would be
        // gone once this call returns.
        config = &_fallbackConfig;
    }
    group->Inject<GameConfig>(*config);
    group->Inject<LevelDataHolder>(holder);

    // The signal types this provider wants removed at the end of the frame. A new one-frame signal
    // needs its own line here, since adding the system that raises it registers nothing.
    endFrame.OneFrame<flow::StateEnter>();
    endFrame.OneFrame<HealthCollisionSignal>();
    endFrame.OneFrame<DiamondCollisionSignal>();
    endFrame.OneFrame<roundend::StopArrowSignal>();
    endFrame.OneFrame<roundend::MiniGameResultSignal>();
    endFrame.OneFrame<roundend::SprintButtonClickSignal>();
    endFrame.OneFrame<StunEffectSignal>();
    return group;
}

void WHProvider::Reflect(serial::TypeInfo<WHProvider>& t) {
    t.Field("gameConfig", &WHProvider::gameConfig);
}

} // namespace wh::game
