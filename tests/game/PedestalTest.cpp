/*
 * Checks how a pedestal is paid off: while the player entity has ThrowingMoney, each throw lowers
 * the pedestal's CurrentCost and the money in the LevelDataHolder. At zero the girl gets
 * WalkAround and joins the crowd, and the pedestal's pack is switched off. The tests make their
 * pedestals first, then call Start to build the pipeline, then begin the throwing and step the
 * systems with Run. The first fixture sets ThrowingMoney by hand, while the derived one lets the
 * player's contact hub set and remove it.
 */
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/PedestalComponents.h"
#include "game/core/ViewElement.h"
#include "game/hazards/PlayerColliderViewComponent.h"
#include "game/run/GirlComponents.h"
#include "game/run/PedestalComponent.h"
#include "game/run/PedestalViewComponent.h"
#include "game/run/PriceLabel.h"
#include "tests/game/HolderProbe.h"
#include "tests/game/RunTestSupport.h"
#include "tests/support/AllocationCounter.h" // the counting operator new is defined once, in PlayAllocationTest

#include <cstdint>
#include <vector>

namespace wh::game::run {
namespace {

// A road, the player, a crowd with two slots a side, and pedestals made in code, each with its girl, its
// blocker and a price label; the player's money is set by hand.
class PedestalTest : public testing::RunFixture {
protected:
    // Plain pointers to the parts of one pedestal, none of them owned. A copy of the struct refers
    // to the same pedestal.
    struct Pedestal {
        ecs::Entity Entity;
        scene::SceneObject* Object;
        scene::SceneObject* Box;
        scene::SceneObject* Top;
        scene::SceneObject* Blocker;
        physics::BoxCollider* Trigger;
        PriceLabel* Label;
        ui::TextLabel* Text;
        GirlObject Girl;
    };
    // The pipeline is not built here but in Start, so that each test can place its pedestals
    // first. A height of 0.001 for each dollar makes a price of 1000 a column 1 unit high.
    void SetUp() override {
        RunFixture::SetUp();
        config.HeightPerOneDollar = 0.001f;
        Road();
        player = MakePlayer();
        crowd = MakeCrowd(2);
    }
    Pedestal MakePedestal(int32_t cost, float x = 0) {
        Pedestal p;
        p.Object = &runtime.CreateObject("Pedestal");
        p.Object->GetTransform().SetPosition({x, 0, 10});
        p.Box = &runtime.CreateObject("Column", p.Object);
        p.Top = &runtime.CreateObject("Top", p.Object);
        p.Blocker = &runtime.CreateObject("Blocker", p.Object);
        p.Trigger = &p.Object->AddComponent<physics::BoxCollider>();
        p.Trigger->IsTrigger = true;
        scene::SceneObject& labelObject = runtime.CreateObject("Price", p.Object);
        p.Text = &labelObject.AddComponent<ui::TextLabel>();
        p.Label = &labelObject.AddComponent<PriceLabel>();
        p.Label->Label = p.Text;
        auto& pack = p.Object->AddComponent<PedestalPack>();
        p.Girl = MakeGirl({x, 0.5f, 10});
        // The girl hangs below the top piece, so she rises and sinks with it as the price changes.
        p.Girl.Object->SetParent(p.Top);
        auto& view = p.Object->AddComponent<PedestalViewComponent>();
        view.Cost = cost;
        view.PedestalBox = p.Box;
        view.Collider = p.Trigger;
        view.Pack = &pack;
        view.GirlsParent = p.Top;
        view.Number = p.Label;
        view.Obstacle = p.Blocker;
        view.GirlView = p.Girl.Object->GetComponent<GirlViewComponent>();
        // The pack contains this pedestal alone, so paying it off switches off this object and no
        // other pedestal.
        pack.PedestalsInPack = {&view};
        auto& element = p.Object->AddComponent<ViewElement>();
        element._components = {&view};
        // Spawned last, when the view has its cost and all its references, because the entity gets
        // its data from the view.
        p.Entity = Spawn(element);
        return p;
    }
    using HolderProbe = testsupport::HolderProbe;
    // Builds the pipeline with a probe in the game's group to reach its LevelDataHolder; enters play unless
    // told otherwise.
    void Start(int32_t money, bool play = true) {
        std::unique_ptr<ecs::Systems> game = provider.GetSystems(world, *endFrame, pipeline);
        auto* probe = new HolderProbe;
        game->Add(std::unique_ptr<ecs::ISystem>(probe));
        pipeline.Add(std::move(game));
        pipeline.Add(std::move(endFrame));
        pipeline.Inject(time);
        pipeline.Inject(wallets);
        pipeline.Init();
        holder = probe->Holder;
        ASSERT_NE(holder, nullptr);
        // Set after Init, so that nothing done during the set-up can overwrite the amount the test
        // asks for.
        holder->CurrentHealth = money;
        if (play) EnterPlay();
    }
    // Does what a contact with the pedestal would do. A second call turns the throwing to another
    // pedestal.
    void Touch(const Pedestal& p) { player.Entity.Get<ThrowingMoney>().PedestalEntity = p.Entity; }
    // Runs until the pedestal completes (its girl joined) or `limit` runs; returns the portions thrown.
    std::vector<int32_t> ThrowUntilComplete(const Pedestal& p, int limit = 200) {
        // A portion is the drop in price over one run. Runs in which the price stays the same,
        // between two throws, add nothing to the list.
        std::vector<int32_t> portions;
        for (int i = 0; i < limit && !p.Girl.Entity.Has<WalkAround>(); ++i) {
            const int32_t before = p.Entity.Get<PedestalComponent>().CurrentCost;
            Run();
            const int32_t after = p.Entity.Get<PedestalComponent>().CurrentCost;
            if (after != before) portions.push_back(before - after);
        }
        return portions;
    }

    GirlsCrowd& TheCrowd() { return crowd.Entity.Get<GirlsCrowd>(); }
    void PayOff(int32_t cost, const std::vector<int32_t>& expected);

    Player player;
    Crowd crowd;
    LevelDataHolder* holder = nullptr;
};

// Halves go to the even neighbour: 110 / 20 = 5.5 becomes 6 and 70 / 20 = 3.5 becomes 4, but 50 /
// 20 = 2.5 becomes 2 and 10 / 20 = 0.5 becomes 0. Rounding halves up would give 3 and 1 for the
// last two.
TEST(PedestalViewComponent, OneThrowIsATwentiethOfThePriceRoundedHalfToEven) {
    const struct {
        int32_t Cost, Throw;
    } cases[] = {{100, 5}, {110, 6}, {30, 2}, {50, 2}, {70, 4}, {10, 0}, {9, 0}, {0, 0}, {1000, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(PedestalViewComponent::MoneyToThrowFor(c.Cost), c.Throw) << "cost " << c.Cost;
}

// Pays a pedestal of `cost` off from 1000 money and checks the portions, the completion and what it changed.
void PedestalTest::PayOff(int32_t cost, const std::vector<int32_t>& expected) {
    Pedestal p = MakePedestal(cost);
    Start(1000);
    Touch(p);
    int runsToZero = 0;
    std::vector<int32_t> portions;
    for (int i = 0; i < 200 && !p.Girl.Entity.Has<WalkAround>(); ++i) {
        const int32_t before = p.Entity.Get<PedestalComponent>().CurrentCost;
        Run();
        const int32_t after = p.Entity.Get<PedestalComponent>().CurrentCost;
        if (after != before) portions.push_back(before - after);
        if (after == 0 && runsToZero == 0) runsToZero = i + 1;
        // The price reaches zero before the girl joins. In between the player must keep
        // ThrowingMoney, which still points to the pedestal that has to be completed.
        if (after == 0 && !p.Girl.Entity.Has<WalkAround>()) {
            EXPECT_TRUE(player.Entity.Has<ThrowingMoney>());
        }
    }
    EXPECT_EQ(portions, expected);
    EXPECT_EQ(holder->CurrentHealth, 1000 - cost);
    EXPECT_TRUE(holder->AllowFailCheck);
    // At 60 frames per second one throw every second run.
    EXPECT_EQ(runsToZero, 2 * static_cast<int>(expected.size()) - 1);
    ASSERT_TRUE(p.Girl.Entity.Has<WalkAround>());
    // Both the trigger and the blocker have to go, so the player can't start paying again and has
    // a free way.
    EXPECT_FALSE(p.Trigger->Enabled());
    EXPECT_FALSE(p.Blocker->ActiveSelf());
    EXPECT_FALSE(p.Object->ActiveSelf()); // the pack is switched off
    EXPECT_FALSE(player.Entity.Has<ThrowingMoney>());
    EXPECT_FALSE(player.Entity.Has<Cooldown>());
    EXPECT_FALSE(player.Entity.Has<SpeedModeComponent>());
    EXPECT_EQ(p.Text->Text, "0");
}

TEST_F(PedestalTest, ACostOf100TakesTwentyThrowsOfFive) {
    PayOff(100, std::vector<int32_t>(20, 5));
}

TEST_F(PedestalTest, ACostOf110TakesEighteenThrowsOfSixAndALastOfTwo) {
    // 18 throws of 6 make 108 and leave 2. The last throw is cut to that rest, so the price ends
    // at exactly 0 and the player doesn't overpay.
    std::vector<int32_t> expected(18, 6);
    expected.push_back(2);
    PayOff(110, expected);
}

TEST_F(PedestalTest, TheFirstTwoGirlsGoRightThenLeft) {
    Pedestal first = MakePedestal(100, -1.6f);
    Pedestal second = MakePedestal(100, 1.6f);
    Start(1000);
    Touch(first);
    ThrowUntilComplete(first);
    // The second touch comes after the first pedestal is complete, because completing it removes
    // ThrowingMoney from the player.
    Touch(second);
    ThrowUntilComplete(second);
    ASSERT_TRUE(first.Girl.Entity.Has<WalkAround>());
    ASSERT_TRUE(second.Girl.Entity.Has<WalkAround>());
    EXPECT_FALSE(first.Girl.Entity.Get<WalkAround>().Left);
    EXPECT_EQ(first.Girl.Object->GetTransform().Parent(), &crowd.Right[0]->GetTransform());
    EXPECT_TRUE(second.Girl.Entity.Get<WalkAround>().Left);
    EXPECT_EQ(second.Girl.Object->GetTransform().Parent(), &crowd.Left[0]->GetTransform());
    // The two sides count separately, so one girl on each leaves both indices at 1.
    EXPECT_EQ(TheCrowd().RightIndex, 1);
    EXPECT_EQ(TheCrowd().LeftIndex, 1);
}

TEST_F(PedestalTest, MoneyStopsAtZeroWhileThePriceDropsByTheWholePortion) {
    Pedestal p = MakePedestal(100);
    // The player has 3 but a portion is 5. The money ends at 0 and not at -2, while the price
    // still drops by the full 5 to 95.
    Start(3);
    Touch(p);
    Run();
    EXPECT_EQ(holder->CurrentHealth, 0);
    EXPECT_EQ(p.Entity.Get<PedestalComponent>().CurrentCost, 95);
    EXPECT_TRUE(holder->AllowFailCheck);
    EXPECT_TRUE(player.Entity.Has<Cooldown>());
}

TEST_F(PedestalTest, TheColumnShowsThePriceAndCarriesTheGirlOnTop) {
    Pedestal p = MakePedestal(1000);
    p.Box->GetTransform().SetLocalScale({1, 0.2f, 1}); // as authored, lower than the price
    Start(0, false);
    Run();
    TurnTime(1);
    EXPECT_NEAR(p.Box->GetTransform().LocalScale().y, 1.0f, 1e-5f);
    // The column is scaled about its middle, so at height 1 it has to be lifted to 0.5 to stand on
    // the ground, and the top piece sits at 1.
    EXPECT_NEAR(p.Box->GetTransform().Position().y, 0.5f, 1e-5f);
    EXPECT_NEAR(p.Top->GetTransform().Position().y, 1.0f, 1e-5f);
    EXPECT_EQ(p.Text->Text, "1000");
}

TEST_F(PedestalTest, OutsidePlayTheColumnFollowsThePriceButNoMoneyIsThrown) {
    Pedestal p = MakePedestal(100);
    Start(1000, false);
    Touch(p);
    Run(10);
    EXPECT_EQ(p.Entity.Get<PedestalComponent>().CurrentCost, 100);
    EXPECT_EQ(holder->CurrentHealth, 1000);
    // The price is changed directly, as no throw can do it outside play. The column must still
    // follow: 40 times 0.001 is 0.04.
    p.Entity.Get<PedestalComponent>().CurrentCost = 40;
    Run();
    TurnTime(1);
    EXPECT_NEAR(p.Box->GetTransform().LocalScale().y, 0.04f, 1e-5f);
    EXPECT_EQ(p.Text->Text, "40");
}

TEST_F(PedestalTest, AGirlWithoutAFreeSlotFollowsFromTheGatheringPoint) {
    std::vector<Pedestal> pedestals;
    // Each costs 20 and takes 20 throws of 1. The sides alternate from the right, so pedestals 0
    // and 2 fill the right slots and 1 and 3 the left ones.
    for (int i = 0; i < 5; ++i) pedestals.push_back(MakePedestal(20, static_cast<float>(i)));
    Start(1000);
    for (const Pedestal& p : pedestals) {
        Touch(p);
        ThrowUntilComplete(p);
        EXPECT_TRUE(p.Girl.Entity.Has<WalkAround>());
    }
    // Two slots a side: the fifth girl (right) goes under the right gathering point.
    EXPECT_EQ(pedestals[4].Girl.Object->GetTransform().Parent(), &crowd.RightPoint->GetTransform());
}

TEST_F(PedestalTest, SteadyFramesOfThrowingAllocateNothing) {
    Pedestal p = MakePedestal(100000);
    Start(1000000);
    Touch(p);
    for (int i = 0; i < 60; ++i) { // the first throws size the pools
        Run();
        TurnTime(Dt);
    }
    testsupport::AllocationCount count;
    for (int i = 0; i < 60; ++i) {
        Run();
        TurnTime(Dt);
    }
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_LT(p.Entity.Get<PedestalComponent>().CurrentCost, 100000);
}

// The player's contact hub on a trigger of the player, told of contacts by hand.
class PedestalContactTest : public PedestalTest {
protected:
    void SetUp() override {
        PedestalTest::SetUp();
        scene::SceneObject& hit = runtime.CreateObject("HitTrigger", player.Object);
        hub = &hit.AddComponent<hazards::PlayerColliderViewComponent>();
        // Ties the hub to the player's entity, which is where a contact puts ThrowingMoney and
        // where its end removes it.
        hub->EntityInit(player.Entity, world, true);
    }
    static scene::TriggerContact With(const Pedestal& p) { return {p.Trigger, p.Object}; }
    // Sets the engine's clock directly, so the half second after a contact can be tested to the
    // hundredth without running frames.
    void SetClock(double seconds) { engine.Time().Time = seconds; }
    bool Throwing() const { return player.Animator->GetBool("moneyThrow"); }

    hazards::PlayerColliderViewComponent* hub = nullptr;
};

TEST_F(PedestalContactTest, LeavingAnotherPedestalKeepsThrowingAtTheOneTouched) {
    Pedestal a = MakePedestal(100, -1);
    Pedestal b = MakePedestal(100, 1);
    Start(1000);
    hub->OnTriggerBegin(With(a));
    // The newer contact takes over the throwing. When the contact with the first pedestal ends,
    // the entity already points to the second, so that end must be ignored.
    hub->OnTriggerBegin(With(b));
    ASSERT_EQ(player.Entity.Get<ThrowingMoney>().PedestalEntity, b.Entity);
    hub->OnTriggerEnd(With(a));
    ASSERT_TRUE(player.Entity.Has<ThrowingMoney>());
    EXPECT_EQ(player.Entity.Get<ThrowingMoney>().PedestalEntity, b.Entity);
    EXPECT_TRUE(Throwing());
    hub->OnTriggerEnd(With(b));
    EXPECT_FALSE(player.Entity.Has<ThrowingMoney>());
    EXPECT_FALSE(Throwing());
}

TEST_F(PedestalContactTest, TheThrowAnimationStopsHalfASecondAfterTheLastContact) {
    Pedestal p = MakePedestal(100);
    Start(1000);
    SetClock(10);
    hub->OnTriggerBegin(With(p));
    EXPECT_TRUE(Throwing());
    SetClock(10.3);
    hub->OnTriggerContinue(With(p));
    // The contact at 10.3 renews the half second, so 10.5 is still within it although the first
    // contact was at 10. The limit itself counts as throwing: 10.8 is true and 10.81 false.
    const struct {
        double At;
        bool Throwing;
    } steps[] = {{10.5, true}, {10.8, true}, {10.81, false}, {12, false}};
    for (const auto& s : steps) {
        SetClock(s.At);
        hub->OnFrame();
        EXPECT_EQ(Throwing(), s.Throwing) << "at " << s.At;
    }
    // Only the animation stops. No end of contact was reported, so the player still pays this
    // pedestal.
    EXPECT_TRUE(player.Entity.Has<ThrowingMoney>());
    EXPECT_FALSE(hub->InPedestalTrigger());
}

TEST_F(PedestalContactTest, APaidOffPedestalStillCompletesWhenItsPackSwitchOffEndsTheContact) {
    Pedestal p = MakePedestal(20);
    Start(1000);
    hub->OnTriggerBegin(With(p));
    // A price of 20 takes 20 throws of 1 and is paid by run 39, well within the limit of 100.
    for (int i = 0; i < 100 && p.Entity.Get<PedestalComponent>().CurrentCost > 0; ++i) Run();
    Run(); // the height pass switches the pack off
    ASSERT_FALSE(p.Object->ActiveSelf());
    // Switching the pack off ends the contact with a pedestal already paid. If the hub removed
    // ThrowingMoney here, as it does for an unpaid one, the girl would not join.
    hub->OnTriggerEnd(With(p));
    EXPECT_TRUE(player.Entity.Has<ThrowingMoney>());
    Run(2);
    EXPECT_TRUE(p.Girl.Entity.Has<WalkAround>());
    EXPECT_FALSE(player.Entity.Has<ThrowingMoney>());
}

} // namespace
} // namespace wh::game::run
