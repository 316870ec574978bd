#include "engine/scene/Transform.h"
#include "tests/ui/ScreenTestSupport.h"

#include <gmock/gmock.h>

namespace wh::uicore::test {
namespace {

using Strings = std::vector<std::string>;

// Screen A: show chain [A1, A2], hide chain [A3]. Screen B: show chain [B1], no hide chain.
class ScreenSwitchSystemTest : public ScreenFixture {
protected:
    void SetUp() override {
        WriteScreen("A", ScreenObjects({"A1", "A2", "A3"}, Chain({2, 3}), Chain({4})));
        WriteScreen("B", ScreenObjects({"B1"}, Chain({2}), "[]"));
        Start({{0, 1, "A"}, {0, 2, "B"}, {1, 1, "B"}});
    }
};

TEST_F(ScreenSwitchSystemTest, FirstRequestCreatesTheScreenUnderTheRootInitialisedAndShown) {
    Request(0, 1);
    int updatesSeen = 0;
    afterRun = [&] { updatesSeen = static_cast<int>(world->CountOf<UIUpdate>()); };
    Frame();
    ASSERT_EQ(ScreenCount(), 1);
    UIScreen* a = Find(0, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->Active);
    ECSUIScreen* screen = a->Screen.Get();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Object().GetTransform().Parent(), &screensRoot->GetTransform());
    // The authored id and layer are overwritten by the requested ones.
    EXPECT_EQ(screen->ID, 1);
    EXPECT_EQ(screen->Layer, 0);
    EXPECT_EQ(screen->World(), world.get());
    // Stretched over the parent, offsets kept.
    auto* rect = screen->Object().GetComponent<ui::RectTransform>();
    EXPECT_EQ(rect->AnchorMin, Vector2(0, 0));
    EXPECT_EQ(rect->AnchorMax, Vector2(1, 1));
    EXPECT_EQ(rect->Pivot, Vector2(0.5f, 0.5f));
    EXPECT_EQ(rect->OffsetMin(), Vector2(0, -20));
    EXPECT_EQ(rect->OffsetMax(), Vector2(10, 0));
    EXPECT_EQ(Steps(), (Strings{"A1 show 0", "A2 show 1"}));
    EXPECT_TRUE(EntityOf(0, 1).Has<ScreenUpdateTag>());
    EXPECT_EQ(world->CountOf<ShowScreenTag>(), 0u);
    // One UIUpdate per handled request, gone at the end of the frame.
    EXPECT_EQ(updatesSeen, 1);
    EXPECT_EQ(world->CountOf<UIUpdate>(), 0u);

    Frame();
    EXPECT_FALSE(EntityOf(0, 1).Has<ScreenUpdateTag>());
}

TEST_F(ScreenSwitchSystemTest, RequestForTheActiveScreenRunsItsShowChainAndEventAgain) {
    Request(0, 1);
    Frame();
    int shows = 0;
    Find(0, 1)->Screen.Get()->OnShow().AddListener([&] { ++shows; });
    Steps().clear();
    Request(0, 1);
    Frame();
    EXPECT_EQ(Steps(), (Strings{"A1 show 0", "A2 show 1"}));
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(ScreenCount(), 1);
    EXPECT_TRUE(Find(0, 1)->Active);
    EXPECT_TRUE(EntityOf(0, 1).Has<ScreenUpdateTag>());
}

TEST_F(ScreenSwitchSystemTest, ShowingAnotherScreenHidesTheActiveOneOfItsLayerThroughItsHideChain) {
    Request(0, 1);
    Frame();
    int hides = 0;
    Find(0, 1)->Screen.Get()->OnHide().AddListener([&] { ++hides; });
    Steps().clear();
    Request(0, 2);
    Frame();
    EXPECT_EQ(Steps(), (Strings{"A3 hide 0", "B1 show 0"}));
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(Find(0, 1)->Active);
    EXPECT_TRUE(Find(0, 2)->Active);

    // B has no hide chain: hiding runs Hide of its first show switcher and stops there. Shows and hides
    // follow the order of the screen entities.
    Steps().clear();
    Request(0, 1);
    Frame();
    EXPECT_THAT(Steps(), ::testing::UnorderedElementsAre("A1 show 0", "A2 show 1", "B1 hide 0"));
    const auto a1 = std::find(Steps().begin(), Steps().end(), "A1 show 0");
    EXPECT_EQ(*(a1 + 1), "A2 show 1");
}

TEST_F(ScreenSwitchSystemTest, NoScreenIdHidesEveryActiveScreenOfTheLayerAndCreatesNothing) {
    Request(0, 1);
    Request(1, 1);
    Frame();
    ASSERT_EQ(ScreenCount(), 2);
    Steps().clear();
    int updatesSeen = 0;
    afterRun = [&] { updatesSeen = static_cast<int>(world->CountOf<UIUpdate>()); };
    Request(0, NoScreenID);
    Frame();
    EXPECT_EQ(Steps(), (Strings{"A3 hide 0"}));
    EXPECT_FALSE(Find(0, 1)->Active);
    // Another layer is never touched.
    EXPECT_TRUE(Find(1, 1)->Active);
    EXPECT_EQ(ScreenCount(), 2);
    EXPECT_EQ(updatesSeen, 1);

    // Nothing is active any more: a second −100 hides nothing.
    Steps().clear();
    Request(0, NoScreenID);
    Frame();
    EXPECT_TRUE(Steps().empty());
}

TEST_F(ScreenSwitchSystemTest, TwoRequestsOfOneLayerInOneFrameLeaveTheSecondActive) {
    Request(0, 1);
    Request(0, 2);
    Frame();
    // The screen created by the first request takes part in the second.
    EXPECT_EQ(Steps(), (Strings{"A1 show 0", "A2 show 1", "A3 hide 0", "B1 show 0"}));
    EXPECT_FALSE(Find(0, 1)->Active);
    EXPECT_TRUE(Find(0, 2)->Active);
    EXPECT_EQ(world->CountOf<ShowScreenTag>(), 0u);
}

TEST_F(ScreenSwitchSystemTest, RequestForAPairTheCollectionLacksLogsBothAndShowsNothing) {
    struct Case {
        int32_t Layer;
        int32_t ID;
        const char* Names;
    };
    const Case cases[] = {{0, 7, "layer 0, id 7"}, {5, 1, "layer 5, id 1"}, {-3, -1, "layer -3, id -1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Names);
        Request(0, 1);
        Frame();
        LogCapture log;
        int updatesSeen = 0;
        afterRun = [&] { updatesSeen = static_cast<int>(world->CountOf<UIUpdate>()); };
        Request(c.Layer, c.ID);
        Frame();
        afterRun = nullptr;
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(c.Names));
        EXPECT_EQ(Find(c.Layer, c.ID), nullptr);
        EXPECT_EQ(world->CountOf<ShowScreenTag>(), 0u);
        EXPECT_EQ(updatesSeen, 1);
        // A miss in layer 0 still hid its active screen, as any request for another id does.
        EXPECT_EQ(Find(0, 1)->Active, c.Layer != 0);
    }
}

TEST_F(ScreenSwitchSystemTest, TheFirstLayerWithTheRequestedIdAnswersAlone) {
    ScreensCollection twice;
    twice.Layers = {{0, {{1, collection->Layers[0].Screens[0].Screen}}},
                    {0, {{2, collection->Layers[1].Screens[0].Screen}}}};
    EXPECT_NE(twice.GetScreen(1, 0), nullptr);
    EXPECT_EQ(twice.GetScreen(2, 0), nullptr);
    EXPECT_EQ(twice.GetScreen(1, 3), nullptr);
}

} // namespace
} // namespace wh::uicore::test
