/*
 * Checks how a collection turns an ever-growing level number into an entry address. Numbers below
 * the entry count follow the list, and later ones go through the overfill strategy. For Shuffled,
 * the level number minus the start becomes an index into a RandomIDShuffle, whose order changes at
 * each cycle and whose last index and offset are kept in the preferences store. The fixture's
 * store and seeded generator are shared by the collections a test builds, so a test that loops
 * over shuffled cases clears the store first.
 */
#include "LevelsTestSupport.h"

#include "engine/core/Log.h"
#include "levels/LevelsCollection.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wh::levels {
namespace {

// Both keys end in the same suffix. The first holds the last shuffle index served, the second the
// offset found there.
const std::string IdKey = "M_LS_SHUFFLE_last_id_value_levels_collection_a";
const std::string ValueKey = "M_LS_SHUFFLE_last_value_levels_collection_a";

// Init comes last because it works on what was set before it: a start at or past the count is
// reset to 0, and the shuffle covers the entries from the start on. Count 10 with start 3 leaves 7
// offsets, while start 15 becomes 0 and leaves 10.
std::unique_ptr<LevelsCollection> MakeCollection(int count, OverfillStrategy strategy, int start = 0) {
    auto c = std::make_unique<LevelsCollection>();
    c->SetAssetIdentity("config/Levels", "Levels");
    c->_overfillStrategy = strategy;
    c->_shuffleStartId = start;
    for (int i = 0; i < count; ++i) c->Levels.push_back("Levels/L" + std::to_string(i));
    c->Init();
    return c;
}

// Needs a full "Levels/L<n>" address: substr throws on anything shorter than the prefix, and stoi
// throws when no digits follow.
int EntryIndex(const std::string& address) {
    return std::stoi(address.substr(std::string("Levels/L").size()));
}

using LevelsCollectionTest = testing::PrefsFixture;

TEST_F(LevelsCollectionTest, FirstPassIsInAuthoredOrderWhateverTheStrategy) {
    for (OverfillStrategy s :
         {OverfillStrategy::Loop, OverfillStrategy::PureRandom, OverfillStrategy::Shuffled}) {
        auto c = MakeCollection(5, s, 2);
        for (int id = 0; id < 5; ++id) EXPECT_EQ(c->Get(id), "Levels/L" + std::to_string(id)) << int(s);
    }
}

TEST_F(LevelsCollectionTest, LoopWrapsAround) {
    auto c = MakeCollection(5, OverfillStrategy::Loop);
    // The expected entry is the number modulo 5, so 12 gives 2 and 1000 gives 0.
    const std::pair<int, int> cases[] = {{5, 0}, {7, 2}, {9, 4}, {12, 2}, {1000, 0}};
    for (auto [id, entry] : cases) EXPECT_EQ(EntryIndex(c->Get(id)), entry) << id;
}

TEST_F(LevelsCollectionTest, PureRandomDrawsEveryEntryIndependently) {
    auto c = MakeCollection(5, OverfillStrategy::PureRandom);
    std::set<int> seen;
    int repeats = 0;
    // No entry has index -1, so the first draw can't count as a repeat.
    int previous = -1;
    // Over 500 draws from 5 entries about 100 neighbours should match, and the fixed seed makes
    // the outcome the same on each run.
    for (int id = 5; id < 505; ++id) {
        const int e = EntryIndex(c->Get(id));
        ASSERT_GE(e, 0);
        ASSERT_LT(e, 5);
        seen.insert(e);
        if (e == previous) ++repeats;
        previous = e;
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_GT(repeats, 0); // independent draws do repeat
}

// Plays `cycles` whole cycles past the end of the list and checks each is a permutation of the replayed
// entries whose first entry differs from the previous cycle's last.
TEST_F(LevelsCollectionTest, ShuffledReplaysTheEntriesFromTheStartInCycles) {
    struct Case {
        int Count;
        int Start;
        int EffectiveStart;
    };
    // Starts 10 and 15 lie outside a list of 10 and fall back to 0. {4, 3} and {1, 0} leave a
    // single entry to replay. With {2, 0} the no-repeat rule forces the same order again: after 0,
    // 1 the next cycle must open with 0.
    const Case cases[] = {{10, 3, 3}, {10, 0, 0}, {10, 10, 0}, {10, 15, 0}, {4, 3, 3}, {2, 0, 0}, {1, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "count " << k.Count << " start " << k.Start);
        // Assigning in place clears the store that Prefs already uses. Otherwise the position
        // saved by the previous case would be loaded by the next Init.
        store = prefs::MemoryStore();
        auto c = MakeCollection(k.Count, OverfillStrategy::Shuffled, k.Start);
        EXPECT_EQ(c->_shuffleStartId, k.EffectiveStart);
        const int amount = k.Count - k.EffectiveStart;
        std::vector<int> expected;
        for (int e = k.EffectiveStart; e < k.Count; ++e) expected.push_back(e);
        // The first number past the list falls on slot 0 of a cycle: its index is count minus
        // start, which equals the amount. Reading in blocks of that amount therefore lines up with
        // the cycles.
        int id = k.Count;
        int lastOfPrevious = -1;
        for (int cycle = 0; cycle < 4; ++cycle) {
            std::vector<int> got;
            for (int i = 0; i < amount; ++i) got.push_back(EntryIndex(c->Get(id++)));
            // A single entry has to follow itself, so the rule on neighbouring cycles needs at
            // least two.
            if (amount >= 2 && lastOfPrevious >= 0) {
                EXPECT_NE(got.front(), lastOfPrevious) << "cycle " << cycle;
            }
            lastOfPrevious = got.back();
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << "cycle " << cycle;
        }
    }
}

TEST_F(LevelsCollectionTest, ShuffledCycleStartsAtTheFirstNumberPastTheList) {
    // 10 entries, start 3: number 10 is shuffle index 7, the first slot of a cycle.
    auto c = MakeCollection(10, OverfillStrategy::Shuffled, 3);
    RandomIDShuffle* shuffle = c->Shuffle();
    ASSERT_NE(shuffle, nullptr);
    // A copy, because Get redraws the order inside the same shuffle object.
    const std::vector<int32_t> before = shuffle->IDS;
    c->Get(10);
    EXPECT_EQ(shuffle->Current, 7);
    EXPECT_NE(shuffle->IDS, before) << "seeded: the new cycle was drawn afresh";
}

TEST_F(LevelsCollectionTest, AskingTwiceForOneNumberKeepsTheOrderAndSavesAgain) {
    auto c = MakeCollection(6, OverfillStrategy::Shuffled, 1);
    // Number 8 with start 1 is index 7, slot 2 of 5. The order is copied after this call, so only
    // the second request is under test.
    const std::string first = c->Get(8);
    const std::vector<int32_t> order = c->Shuffle()->IDS;
    const int saves = store.SaveCount();
    EXPECT_EQ(c->Get(8), first);
    EXPECT_EQ(c->Shuffle()->IDS, order);
    EXPECT_EQ(store.SaveCount(), saves + 1);
}

TEST_F(LevelsCollectionTest, RestartOnAReplayedLevelServesTheSameEntry) {
    struct Case {
        int Count, Start, Number;
    };
    // With 7 replayed entries, number 10 is slot 0, 12 is slot 2, 16 is the last slot (index 13,
    // 13 % 7 = 6) and 19 is slot 2 of the following cycle. {3, 2, 40} replays one entry.
    const Case cases[] = {{10, 3, 12}, {10, 3, 10}, {10, 3, 16}, {10, 3, 19}, {5, 0, 9}, {3, 2, 40}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "count " << k.Count << " start " << k.Start << " number " << k.Number);
        store = prefs::MemoryStore();
        std::string served;
        int32_t servedOffset = 0;
        {
            auto c = MakeCollection(k.Count, OverfillStrategy::Shuffled, k.Start);
            // Numbers are played one after another so that the cycle changes happen as they would
            // in play.
            for (int id = k.Count; id <= k.Number; ++id) served = c->Get(id);
            // Offsets count from 0 within the replayed part, not within Levels: for count 10 and
            // start 3 they run from 0 to 6.
            servedOffset =
                c->Shuffle()->IDS[static_cast<size_t>(c->Shuffle()->Current % c->Shuffle()->Amount())];
        }
        EXPECT_EQ(store.GetInt(IdKey, -1), k.Number - k.Start);
        EXPECT_EQ(store.GetInt(ValueKey, -1), servedOffset);
        // A new launch: the same store, a new collection object, a generator in another state.
        Random::Seed(98765);
        auto restarted = MakeCollection(k.Count, OverfillStrategy::Shuffled, k.Start);
        // The position is back after Init alone, before any Get.
        EXPECT_EQ(restarted->Shuffle()->Current, k.Number - k.Start);
        EXPECT_EQ(restarted->Get(k.Number), served);
        // Going on from there stays within the replayed entries.
        const int next = EntryIndex(restarted->Get(k.Number + 1));
        // Only the range is checked, because number 17 after 16 is index 14, which opens a new
        // cycle with a new order.
        EXPECT_GE(next, restarted->_shuffleStartId);
        EXPECT_LT(next, k.Count);
    }
}

TEST_F(LevelsCollectionTest, EveryStrategyPreparesTheShuffleAtInit) {
    for (OverfillStrategy s : {OverfillStrategy::Loop, OverfillStrategy::PureRandom}) {
        auto c = MakeCollection(4, s);
        ASSERT_NE(c->Shuffle(), nullptr);
        EXPECT_EQ(c->Shuffle()->Amount(), 4);
    }
}

// A damaged save can hold a negative level number: every strategy still names one of the entries.
TEST_F(LevelsCollectionTest, NegativeLevelNumberFromADamagedSaveGivesAnEntry) {
    for (OverfillStrategy s :
         {OverfillStrategy::Loop, OverfillStrategy::PureRandom, OverfillStrategy::Shuffled}) {
        for (int start : {0, 2}) {
            auto c = MakeCollection(5, s, start);
            // The C++ remainder keeps the sign of the dividend, so -12 % 5 is -2, which can't be
            // used as a list index as it is.
            for (int id : {-1, -5, -12}) {
                const std::string address = c->Get(id);
                // Must stop the test on a wrong prefix, since EntryIndex would throw on a short
                // address.
                ASSERT_EQ(address.rfind("Levels/L", 0), 0u) << int(s) << " " << id;
                const int e = EntryIndex(address);
                EXPECT_GE(e, 0);
                EXPECT_LT(e, 5);
            }
        }
    }
}

TEST_F(LevelsCollectionTest, EmptyListIsReportedAtInitWithTheAssetName) {
    // Has to exist before the collection is made, because the error is logged during Init.
    LogCapture log;
    auto c = MakeCollection(0, OverfillStrategy::Shuffled);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("assets/config/Levels.json: LevelsCollection 'Levels': Levels is empty"));
    // With no entries a remainder by the count would divide by zero, so first-pass and later
    // numbers alike must be answered without it.
    EXPECT_EQ(c->Get(0), "");
    EXPECT_EQ(c->Get(7), "");
    EXPECT_EQ(c->GetRandom(), "");
}

} // namespace
} // namespace wh::levels
