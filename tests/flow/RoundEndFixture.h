// The round's end of the flow in one group, in the game's order (fail tracker, state cleanup, result
// handlers), over a player with an animator and a following girl, with the shared objects the game
// injects. Each Run is one pipeline run of `Dt` seconds.
#pragma once

#include "app/TimeService.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/haptics/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/Spline.h"
#include "flow/FailTracker.h"
#include "flow/OnRoundCompletedEnter.h"
#include "flow/OnRoundFailedEnter.h"
#include "flow/ScreenRequest.h"
#include "flow/StateCleanupSystem.h"
#include "flow/StateFactory.h"
#include "game/core/EntityComponents.h"
#include "game/core/GirlComponents.h"
#include "game/core/LevelDataHolder.h"
#include "levels/ProgressionInfo.h"
#include "services/VibroSettings.h"
#include "services/WalletsFacade.h"
#include "ui/ScreenComponents.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace wh::flow::testing {

// A run system whose body is given by the test: stands for the systems placed before the fail tracker.
class Before : public ecs::IRunSystem {
public:
    explicit Before(std::function<void()>& body) : _body(&body) {}
    void Run() override {
        if (*_body) (*_body)();
    }

private:
    std::function<void()>* _body;
};

class RoundEndFixture : public ::testing::Test {
protected:
    static constexpr float Dt = 0.25f; // exact in binary, so timers reach their delay on a known run

    void SetUp() override {
        prefs::Prefs::SetStore(store);
        levels::ProgressionInfo::CurrentLevel = 0;
        haptics::Haptics::ClearRecords();
        vibro.SetVibro(true);
        time.DeltaTime = Dt;

        scene::SceneObject& p = runtime.CreateObject("Player");
        playerAnimator = &p.AddComponent<anim::Animator>();
        playerFollower = &p.AddComponent<spline::SplineFollower>();
        playerFollower->FollowSpeed = 8;
        player = world.NewEntity();
        player.Get<game::PlayerView>().Animator = playerAnimator;
        player.Get<game::SplineFollowerRef>().Value = playerFollower;

        scene::SceneObject& c = runtime.CreateObject("Crowd");
        crowdFollower = &c.AddComponent<spline::SplineFollower>();
        crowdFollower->FollowSpeed = 8;
        world.Get<game::SplineFollowerRef>(world.NewEntity()).Value = crowdFollower;

        scene::SceneObject& g = runtime.CreateObject("Girl");
        girlAnimator = &g.AddComponent<anim::Animator>();
        girl = world.NewEntity();
        girl.Get<game::Girl>().Animator = girlAnimator;
        girl.Get<game::FollowingTag>();

        group.Add<Before>(before)
            .Add<FailTracker>()
            .Add<StateCleanupSystem>()
            .Add<OnRoundCompletedEnter>()
            .Add<OnRoundFailedEnter>()
            .OneFrame<StateEnter>();
        group.Inject(holder).Inject(config).Inject(time).Inject(wallets);
        group.Init();
    }
    void TearDown() override {
        group.Destroy();
        prefs::Prefs::ResetStore();
    }

    void Run(int runs = 1) {
        for (int i = 0; i < runs; ++i) group.Run();
    }
    template <class T> int Count() { return ecs::Filter<ecs::Inc<T>>(world).Count(); }
    // The screen ids requested so far, in order.
    std::vector<int32_t> Requests() {
        std::vector<int32_t> ids;
        ecs::Filter<ecs::Inc<uicore::ShowScreenTag>> f(world);
        for (int i : f) ids.push_back(f.Get1(i).ID);
        return ids;
    }
    static std::vector<haptics::HapticPattern> Felt() {
        std::vector<haptics::HapticPattern> out;
        for (const auto& r : haptics::Haptics::Records())
            if (r.IsPattern) out.push_back(r.Pattern);
        return out;
    }
    // Play of a run whose money fell to `money` after a loss.
    void PlayWithMoney(int32_t money, bool allowFailCheck = true) {
        StateFactory::CreateState<GamePlayState>(world);
        holder.CurrentHealth = money;
        holder.AllowFailCheck = allowFailCheck;
    }

    prefs::MemoryStore store;
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    services::VibroSettings vibro;
    services::WalletsFacade wallets{services::WalletsFacade::NamedWallets};
    game::LevelDataHolder holder;
    game::GameConfig config;
    app::TimeService time;
    std::function<void()> before;
    ecs::World world;
    ecs::Systems group{world, "WHGame"};

    ecs::Entity player, girl;
    anim::Animator* playerAnimator = nullptr;
    anim::Animator* girlAnimator = nullptr;
    spline::SplineFollower* playerFollower = nullptr;
    spline::SplineFollower* crowdFollower = nullptr;
};

} // namespace wh::flow::testing
