/*
 * Checks the wallets' amounts, their saving and their change signals together. A write to a wallet
 * goes through to the preference store at once and, if an ECS world is bound, also puts a
 * CurrencyChangedSignal on a new entity there; loading does neither. The facade moves amounts
 * between its named wallets with such writes, so the tests count saves and signals as well as
 * sums. An in-memory store and a separate world are shared by the fixture's tests to observe both
 * effects.
 */
#include "services/WalletsFacade.h"
#include "engine/prefs/Prefs.h"
#include "services/CurrencyChangedSignal.h"
#include "services/WrappingAdd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace wh::services {
namespace {

constexpr int32_t Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Min = std::numeric_limits<int32_t>::min();

// Builds the expected key from the type's number, so Player gives "c_wallet_0".
std::string KeyOf(WalletType type) {
    return "c_wallet_" + std::to_string(static_cast<int>(type));
}

class WalletsFacadeTest : public ::testing::Test {
protected:
    void SetUp() override { prefs::Prefs::SetStore(store); }
    void TearDown() override { prefs::Prefs::ResetStore(); }
    // Counts only in the fixture's world; signals in another world are counted separately where a
    // test needs them.
    size_t Signals() const { return world.CountOf<CurrencyChangedSignal>(); }

    prefs::MemoryStore store;
    ecs::World world;
};

TEST_F(WalletsFacadeTest, FreshInstallReadsZeroEverywhereAndWritesNothing) {
    WalletsFacade wallets(3);
    for (const Wallet& w : wallets.Wallets()) EXPECT_EQ(w.Amount(), 0) << w.ID();
    EXPECT_TRUE(store.Values().empty()) << "building the facade loads only";
    EXPECT_EQ(store.SaveCount(), 0);
}

TEST_F(WalletsFacadeTest, WalletsHaveTheirIndexAsIdAndTheirKeyIsThePrefixAndTheId) {
    WalletsFacade wallets(5);
    ASSERT_EQ(wallets.Wallets().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(wallets.Wallets()[i].ID(), static_cast<int32_t>(i));
        EXPECT_EQ(wallets.Wallets()[i].SaveKey(), "c_wallet_" + std::to_string(i));
    }
    // Comparing addresses proves that both calls return the same wallet and not equal copies.
    EXPECT_EQ(&wallets.Player(), &wallets.Get(WalletType::Player));
    EXPECT_EQ(wallets.RoundReward().ID(), 1);
    EXPECT_EQ(wallets.OfflineEarnings().ID(), 2);
}

// Construction loads Player and every wallet from id 3 on; the round's two wallets start empty.
TEST_F(WalletsFacadeTest, ConstructionLoadsAllButTheRoundRewardAndTheOfflineEarnings) {
    // Each wallet gets a number of its own, 100 to 104, so a wallet that loads another one's key
    // is noticed.
    for (int id = 0; id < 5; ++id) store.SetInt("c_wallet_" + std::to_string(id), 100 + id);
    for (bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "unbound");
        // A pointer is used because the constructor is chosen at run time.
        std::unique_ptr<WalletsFacade> wallets =
            bound ? std::make_unique<WalletsFacade>(5, world) : std::make_unique<WalletsFacade>(5);
        const std::vector<int32_t> expected{100, 0, 0, 103, 104};
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(wallets->Wallets()[i].Amount(), expected[i]) << i;
        EXPECT_EQ(Signals(), 0u) << "loading announces nothing";
        // Unlike construction, an explicit Load also reads wallets 1 and 2, so all five now hold
        // their stored numbers.
        wallets->Load();
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(wallets->Wallets()[i].Amount(), 100 + static_cast<int32_t>(i)) << i;
        EXPECT_EQ(Signals(), 0u);
    }
    EXPECT_EQ(store.SaveCount(), 0);
}

TEST_F(WalletsFacadeTest, EveryWriteSavesAndFlushesAtOnceEvenWithTheSameValue) {
    WalletsFacade wallets(3, world);
    wallets.Player().SetAmount(7);
    EXPECT_EQ(store.GetInt(KeyOf(WalletType::Player), -1), 7);
    EXPECT_EQ(store.SaveCount(), 1);
    EXPECT_EQ(Signals(), 1u);
    wallets.Player().SetAmount(7);
    EXPECT_EQ(store.SaveCount(), 2);
    EXPECT_EQ(Signals(), 2u) << "each write is a change of its own, on a fresh entity";
    // One entity per signal: the second write did not reuse the first one's entity.
    EXPECT_EQ(world.EntityCount(), 2u);
}

TEST_F(WalletsFacadeTest, UnboundFacadeSavesButCreatesNoEntity) {
    WalletsFacade wallets(3);
    wallets.Player().SetAmount(12);
    wallets.AddRoundReward(5);
    EXPECT_EQ(store.GetInt(KeyOf(WalletType::Player), -1), 12);
    EXPECT_EQ(store.GetInt(KeyOf(WalletType::RoundReward), -1), 5);
    EXPECT_EQ(world.EntityCount(), 0u);
    wallets.BindWorld(world);
    wallets.Player().SetAmount(13);
    // One signal after three writes: the two changes made before the binding are not announced
    // afterwards.
    EXPECT_EQ(Signals(), 1u) << "announced from the binding on";
}

TEST_F(WalletsFacadeTest, BindingReplacesTheWorldAndADestroyedWorldReadsAsUnbound) {
    WalletsFacade wallets(3);
    {
        // Lives in an inner block so that it is destroyed while the facade still exists.
        ecs::World first;
        wallets.BindWorld(first);
        wallets.Player().SetAmount(1);
        EXPECT_EQ(first.CountOf<CurrencyChangedSignal>(), 1u);
        wallets.BindWorld(world);
        wallets.Player().SetAmount(2);
        // The old world still has its single signal, so the second write went to the new world
        // only.
        EXPECT_EQ(first.CountOf<CurrencyChangedSignal>(), 1u);
        EXPECT_EQ(Signals(), 1u);
        // Bound again just before the block ends, so the facade is left with a world that no
        // longer exists.
        wallets.BindWorld(first);
    }
    // The scene of the bound world is gone: the change is saved, nothing is announced anywhere.
    EXPECT_EQ(wallets.Player().BoundWorld(), nullptr);
    wallets.Player().SetAmount(3);
    EXPECT_EQ(store.GetInt(KeyOf(WalletType::Player), -1), 3);
    EXPECT_EQ(Signals(), 1u);
}

TEST_F(WalletsFacadeTest, ConsumeOfflineEarningsMovesEverythingWithTwoChangesPlayerFirst) {
    WalletsFacade wallets(3, world);
    wallets.Player().SetAmount(100);
    wallets.OfflineEarnings().SetAmount(250);
    // Removes the signals of the two setup writes, so the count below belongs to the move alone.
    world.DelAll<CurrencyChangedSignal>();
    const int saves = store.SaveCount();

    // The store records each write: the Player key must be written while OfflineEarnings still holds 250.
    struct OrderStore : prefs::MemoryStore {
        std::vector<std::pair<std::string, int>> Writes;
        // Notes the write and then passes it on, so this store still keeps values like the one it
        // derives from.
        void SetInt(std::string_view key, int value) override {
            Writes.emplace_back(std::string(key), value);
            MemoryStore::SetInt(key, value);
        }
    } order;
    // The recording store starts empty, which does no harm: the move works on the amounts in
    // memory, 100 + 250 = 350.
    prefs::Prefs::SetStore(order);
    wallets.ConsumeOfflineEarnings();
    // Put back before the checks, so the global preferences no longer use the local store when it
    // goes out of scope.
    prefs::Prefs::SetStore(store);

    EXPECT_EQ(wallets.Player().Amount(), 350);
    EXPECT_EQ(wallets.OfflineEarnings().Amount(), 0);
    EXPECT_EQ(Signals(), 2u);
    // The order matters because each write is flushed by itself. If the program stopped between
    // the two, the earnings would be stored in both wallets and not lost from both.
    const std::vector<std::pair<std::string, int>> writes{{KeyOf(WalletType::Player), 350},
                                                          {KeyOf(WalletType::OfflineEarnings), 0}};
    EXPECT_EQ(order.Writes, writes);
    EXPECT_EQ(order.SaveCount(), 2) << "each write flushed";
    // The fixture's store saw no save, so both writes went through the recording one.
    EXPECT_EQ(store.SaveCount(), saves);
}

TEST_F(WalletsFacadeTest, TransitRewardToPlayerKeepsTheRewardUntilCleared) {
    WalletsFacade wallets(3, world);
    wallets.Player().SetAmount(10);
    wallets.AddRoundReward(30);
    wallets.AddRoundReward(5);
    EXPECT_EQ(wallets.RoundReward().Amount(), 35);
    wallets.TransitRewardToPlayer();
    wallets.TransitRewardToPlayer();
    // 10 + 35 + 35 = 80. The transfer does not empty the reward, so a caller that wants it paid
    // once must call ClearReward afterwards.
    EXPECT_EQ(wallets.Player().Amount(), 80) << "twice without clearing adds the reward twice";
    EXPECT_EQ(wallets.RoundReward().Amount(), 35);
    wallets.ClearReward();
    EXPECT_EQ(wallets.RoundReward().Amount(), 0);
    EXPECT_EQ(store.GetInt(KeyOf(WalletType::RoundReward), -1), 0);
    wallets.TransitRewardToPlayer();
    // The cleared reward adds 0.
    EXPECT_EQ(wallets.Player().Amount(), 80);
}

TEST_F(WalletsFacadeTest, MovingAWalletIntoItselfKeepsItsAmount) {
    WalletsFacade wallets(3, world);
    wallets.Player().SetAmount(40);
    // Adding first and then emptying the source would turn 40 into 80 and then 0, so this case
    // needs care of its own.
    wallets.Player().TransitAll(wallets.Player());
    EXPECT_EQ(wallets.Player().Amount(), 40);
    EXPECT_EQ(store.GetInt(KeyOf(WalletType::Player), -1), 40);
}

TEST_F(WalletsFacadeTest, FacadeSaveWritesEveryWalletAndLoadReadsThemBack) {
    WalletsFacade wallets(4);
    // Gives the wallets 10, 20, 30 and 40 in order of id, and already saves each of them.
    for (Wallet& w : wallets.Wallets()) w.SetAmount(10 * (w.ID() + 1));
    // With the key gone, only the Save below can bring the 10 back.
    store.DeleteKey(KeyOf(WalletType::Player));
    wallets.Save();
    EXPECT_EQ(store.GetInt(KeyOf(WalletType::Player), -1), 10);
    for (Wallet& w : wallets.Wallets()) w.Load();
    EXPECT_EQ(wallets.Wallets()[3].Amount(), 40);
    // This changes the store alone; the wallet keeps its 40 in memory until the next Load.
    store.DeleteKey("c_wallet_3");
    wallets.Load();
    EXPECT_EQ(wallets.Wallets()[3].Amount(), 0) << "a missing key reads as 0";
}

// Amounts have no bounds: every sum wraps like 32-bit two's-complement arithmetic.
TEST_F(WalletsFacadeTest, SumsWrapAroundLikeThirtyTwoBitIntegers) {
    struct Case {
        int32_t Player;
        int32_t Added;
        int32_t Sum;
    };
    // Sums outside the range are moved back by 2^32 = 4294967296. Max + Max is 4294967294 and
    // becomes -2, and 1.5 billion + 1 billion is 2500000000 and becomes -1794967296.
    const std::vector<Case> cases{
        {Max, 1, Min}, {Min, -1, Max}, {Max, Max, -2}, {Min, Min, 0},
        {-5, 3, -2},   {Max, Min, -1}, {0, Min, Min},  {1'500'000'000, 1'000'000'000, -1'794'967'296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Player) + " + " + std::to_string(c.Added));
        EXPECT_EQ(WrappingAdd(c.Player, c.Added), c.Sum);

        // The fixture's store keeps the previous case's numbers and construction loads Player from
        // it, so the amounts are set explicitly before each sum.
        WalletsFacade wallets(3);
        wallets.Player().SetAmount(c.Player);
        wallets.OfflineEarnings().SetAmount(c.Added);
        wallets.ConsumeOfflineEarnings();
        EXPECT_EQ(wallets.Player().Amount(), c.Sum);

        // The first path left the sum in Player, so the starting amount is set again for the
        // second path, which goes through the round reward.
        wallets.Player().SetAmount(c.Player);
        wallets.ClearReward();
        wallets.AddRoundReward(c.Added);
        wallets.TransitRewardToPlayer();
        EXPECT_EQ(wallets.Player().Amount(), c.Sum);
        EXPECT_EQ(store.GetInt(KeyOf(WalletType::Player), 0), c.Sum);

        // The transfer left c.Added in the reward; without clearing, the third path would count it
        // twice.
        wallets.ClearReward();
        // Added to an empty reward this gives c.Player exactly, so the next call is the one that
        // may wrap.
        wallets.AddRoundReward(c.Player);
        wallets.AddRoundReward(c.Added);
        EXPECT_EQ(wallets.RoundReward().Amount(), c.Sum);
    }
}

TEST(WalletsFacadeDeathTest, FewerThanTheNamedWalletsOrATypeOutsideThemIsACallerError) {
    prefs::MemoryStore store;
    // This test is outside the fixture, so it sets and resets the store itself.
    prefs::Prefs::SetStore(store);
    // The statement runs in a child process, so its abort does not end the test. Two wallets is
    // one short of the minimum.
    EXPECT_DEATH(WalletsFacade(2), "at least the three named wallets");
    WalletsFacade wallets(3);
    // With three wallets the ids are 0 to 2, so 3 is the first one past the end.
    EXPECT_DEATH(wallets.Get(static_cast<WalletType>(3)), "outside the facade");
    // A negative type is tried as well, since a check against the upper bound alone could let it
    // through.
    EXPECT_DEATH(wallets.Get(static_cast<WalletType>(-1)), "outside the facade");
    prefs::Prefs::ResetStore();
}

} // namespace
} // namespace wh::services
