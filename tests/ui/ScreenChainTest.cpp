/*
 * Checks how a screen walks its show and hide chains: in one call when each switcher passes
 * straight on, over several frames when one takes time, and cut short when the screen is hidden
 * midway. Each test builds a template as JSON text, hands it to StartWithScreen, queues a Request
 * and lets Frame handle it in steps of 0.1 s. Results are read from the shared Steps log, the
 * panel position and the screen's Lock.
 */
#include "engine/scene/Transform.h"
#include "tests/ui/ScreenTestSupport.h"
#include "ui/MoveScreenSwitch.h"
#include "ui/SleepSwithcer.h"
#include "ui/UnityAnimScreenSwitch.h"

namespace wh::uicore::test {
namespace {

using Strings = std::vector<std::string>;

// Screen 2 of layer 0 is a plain recording screen: requesting it hides whichever screen 1 is tested.
class ScreenChainTest : public ScreenFixture {
protected:
    // Must come before any Request, because Start creates the world. Other's hide chain is empty,
    // so hiding it calls Hide on O, its first show switcher, and logs "O hide 0".
    void StartWithScreen(const std::string& objects) {
        WriteScreen("Tested", objects);
        WriteScreen("Other", ScreenObjects({"O"}, Chain({2}), "[]"));
        Start({{0, 1, "Tested"}, {0, 2, "Other"}});
    }
    // Usable only after a frame has handled Request(0, 1): until then Find returns null.
    ECSUIScreen& Tested() { return *Find(0, 1)->Screen.Get(); }
    scene::SceneObject& Child(const char* name) { return *Tested().Object().FindChild(name); }
    float PanelX() { return Child("Panel").GetTransform().Position().x; }
};

TEST_F(ScreenChainTest, WithBothChainsEmptyTheScreenActivatesAndDeactivatesItsOwnObject) {
    StartWithScreen(ScreenObjects({}, "[]", "[]"));
    Request(0, 1);
    Frame();
    EXPECT_TRUE(Tested().Object().ActiveSelf());
    Request(0, 2);
    Frame();
    EXPECT_FALSE(Tested().Object().ActiveSelf());
    Request(0, 1);
    Frame();
    EXPECT_TRUE(Tested().Object().ActiveSelf());
}

TEST_F(ScreenChainTest, InstantSwitchersRunInChainOrderInOneCall) {
    // Show chain [S1, S2, S3], hide chain [H1, H2]; positions are each switcher's own.
    StartWithScreen(ScreenObjects({"S1", "S2", "S3", "H1", "H2"}, Chain({2, 3, 4}), Chain({5, 6})));
    Request(0, 1);
    // Runs after the screen systems but before routines and tweens, so a complete list here means
    // the whole chain ran inside one pipeline call.
    afterRun = [&] {
        EXPECT_EQ(Steps(), (Strings{"S1 show 0", "S2 show 1", "S3 show 2"}));
        // Cleared after one call, or the later Frame would compare the hide steps with this show
        // list.
        afterRun = nullptr;
    };
    Frame();
    Steps().clear();
    Request(0, 2);
    Frame();
    EXPECT_EQ(Steps(), (Strings{"H1 hide 0", "H2 hide 1", "O show 0"}));
}

TEST_F(ScreenChainTest, ExtensionsReceiveTheWorldAndTheScreensEntityInListOrderAfterTheSwitchersInit) {
    auto extension = [](int id, const char* name) {
        return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name +
               "\", \"parent\": 1, \"components\": [{\"type\": \"RecordingExtension\", \"Name\": \"" + name +
               "\"}]}";
    };
    std::string objects = ScreenObjects({"S1"}, Chain({2}), "[]",
                                        extension(10, "second") + ", " + extension(11, "first") + ", " +
                                            extension(12, "unlisted"));
    const std::string hideChainKey = "\"_hideSwitchersChain\": []";
    // The key must match the text of ScreenObjects exactly, spaces included: otherwise find gives
    // npos and replace throws std::out_of_range. The list names 11 before 10, the reverse of the
    // object order, so "first init" can lead only by list order.
    objects.replace(objects.find(hideChainKey), hideChainKey.size(),
                    hideChainKey + ", \"_extensions\": [{\"ref\": 11}, {\"ref\": 10}]");
    StartWithScreen(objects);
    Request(0, 1);
    Frame();
    const ecs::Entity screenEntity = EntityOf(0, 1);
    for (const char* name : {"first", "second"}) {
        auto* e = Child(name).GetComponent<RecordingExtension>();
        EXPECT_EQ(e->World, world.get()) << name;
        EXPECT_EQ(e->Screen, screenEntity) << name;
    }
    EXPECT_EQ(Child("unlisted").GetComponent<RecordingExtension>()->World, nullptr);
    EXPECT_EQ(Steps(), (Strings{"first init", "second init", "S1 show 0"}));
    // Switchers know their screen before any extension runs.
    EXPECT_EQ(Child("S1").GetComponent<RecordingSwitcher>()->UiScreen(), &Tested());
}

// The moving screen: a panel moved from the hide point (x 0) to the show point (x 100) over one second,
// then "After"; the hide chain starts with "H".
std::string MovingScreen(float seconds) {
    // The switcher goes on the root object, id 1; its points and panel are the extra children 10
    // to 12. The show chain is [move, After], so After logs position 1.
    const std::string move =
        "{\"type\": \"MoveScreenSwitch\", \"_hidepoint\": {\"ref\": 10}, \"_showPoint\": "
        "{\"ref\": 11}, \"_screenTransform\": {\"ref\": 12}, \"_transitionTime\": " +
        std::to_string(seconds) + "}";
    std::string objects = ScreenObjects(
        {"After", "H"},
        "[{\"ref\": 1, \"component\": \"MoveScreenSwitch\"}, {\"ref\": 2, "
        "\"component\": \"RecordingSwitcher\"}]",
        Chain({3}),
        "{\"id\": 10, \"name\": \"HidePoint\", \"parent\": 1},"
        "{\"id\": 11, \"name\": \"ShowPoint\", \"parent\": 1, \"transform\": {\"position\": [100, 0, 0]}},"
        "{\"id\": 12, \"name\": \"Panel\", \"parent\": 1}");
    const std::string screenKey = "{\"type\": \"ECSUIScreen\"";
    objects.insert(objects.find(screenKey), move + ", ");
    return objects;
}

TEST_F(ScreenChainTest, HidingHalfWayThroughATimedShowStopsItWhereItIsAndStartsTheHideChain) {
    StartWithScreen(MovingScreen(1));
    Request(0, 1);
    Frame();
    auto* move = Tested().Object().GetComponent<MoveScreenSwitch>();
    EXPECT_EQ(Tested().Lock(), move);
    EXPECT_FLOAT_EQ(PanelX(), 0);
    // The first frame only starts the move, leaving the panel at 0; five more frames of 0.1 s
    // bring it half way, to x 50.
    Frames(5);
    const float halfWay = PanelX();
    EXPECT_NEAR(halfWay, 50, 1e-3);
    EXPECT_TRUE(move->IsRunning());

    Request(0, 2);
    Frame();
    EXPECT_EQ(Steps(), (Strings{"H hide 0", "O show 0"}));
    EXPECT_FALSE(move->IsRunning());
    EXPECT_EQ(Tested().Lock(), nullptr);
    // A full second, more than the half the move had left: were it still running, the panel would
    // reach 100 and After would log.
    Frames(10);
    EXPECT_FLOAT_EQ(PanelX(), halfWay);
    EXPECT_EQ(Steps(), (Strings{"H hide 0", "O show 0"})) << "the cancelled show chain never went on";

    // Shown again, the move starts over from the hide point and then continues the chain.
    Steps().clear();
    Request(0, 1);
    Frame();
    EXPECT_FLOAT_EQ(PanelX(), 0);
    // This gives 1.1 s to a move of one second, so the result does not hang on ten steps of 0.1f
    // adding up to exactly 1.
    Frames(11);
    EXPECT_FLOAT_EQ(PanelX(), 100);
    EXPECT_EQ(Steps(), (Strings{"O hide 0", "After show 1"}));
}

TEST_F(ScreenChainTest, MoveFollowsAMovingTargetAndWithNoTimeJumpsAndGoesOnInTheSameCall) {
    StartWithScreen(MovingScreen(0));
    Request(0, 1);
    afterRun = [&] {
        EXPECT_FLOAT_EQ(PanelX(), 100);
        EXPECT_EQ(Steps(), (Strings{"After show 1"}));
        afterRun = nullptr;
    };
    Frame();
    EXPECT_EQ(Tested().Lock(), nullptr);
}

TEST_F(ScreenChainTest, MoveReadsItsTargetAnewEveryFrame) {
    StartWithScreen(MovingScreen(1));
    Request(0, 1);
    Frame();
    Frames(5);
    // Moved after 0.5 s. The next frame stands at 0.6 s and gives 0.6 * 200 = 120; a target read
    // once at the start would give 60.
    Child("ShowPoint").GetTransform().SetPosition({200, 0, 0});
    Frame();
    // Six tenths of the way from 0 to the moved point.
    EXPECT_NEAR(PanelX(), 120, 1e-3);
}

std::string SleepingScreen(const char* sleep) {
    std::string objects = ScreenObjects({"After"},
                                        "[{\"ref\": 1, \"component\": \"SleepSwithcer\"}, {\"ref\": 2, "
                                        "\"component\": \"RecordingSwitcher\"}]",
                                        "[]");
    const std::string screenKey = "{\"type\": \"ECSUIScreen\"";
    objects.insert(objects.find(screenKey), std::string(sleep) + ", ");
    return objects;
}

TEST_F(ScreenChainTest, SleepWaitsHalfASecondOfRealTimeByDefaultAlsoWhenTheGameIsPaused) {
    StartWithScreen(SleepingScreen("{\"type\": \"SleepSwithcer\"}"));
    engine->Time().TimeScale = 0;
    Request(0, 1);
    Frame();
    Frames(4);
    EXPECT_TRUE(Steps().empty()) << "0.4 s";
    // The wait counts from the frame that handled the request, so 0.6 s have now gone by, past the
    // default of 0.5.
    Frames(2);
    EXPECT_EQ(Steps(), (Strings{"After show 1"}));
}

TEST_F(ScreenChainTest, SleepInScaledTimeWaitsForTheGame) {
    StartWithScreen(
        SleepingScreen("{\"type\": \"SleepSwithcer\", \"_unscaledTime\": false, \"_sleepTime\": 0.2}"));
    engine->Time().TimeScale = 0;
    Request(0, 1);
    // About a second of real time, five times the sleep, while scaled time stands still.
    Frames(10);
    EXPECT_TRUE(Steps().empty());
    engine->Time().TimeScale = 1;
    Frames(4);
    EXPECT_EQ(Steps(), (Strings{"After show 1"}));
}

TEST_F(ScreenChainTest, AnimationSwitchWithoutHideAnimationPassesHidingStraightOn) {
    std::string objects =
        ScreenObjects({"S", "After"}, Chain({2}),
                      "[{\"ref\": 1, \"component\": \"UnityAnimScreenSwitch\"}, {\"ref\": 3, "
                      "\"component\": \"RecordingSwitcher\"}]");
    const std::string screenKey = "{\"type\": \"ECSUIScreen\"";
    // A hide time is given but no hide animation. If the two seconds were waited out, After would
    // be missing from the log when afterRun checks it.
    objects.insert(objects.find(screenKey), "{\"type\": \"UnityAnimScreenSwitch\", \"_hideTime\": 2}, ");
    StartWithScreen(objects);
    Request(0, 1);
    Frame();
    Steps().clear();
    Request(0, 2);
    afterRun = [&] {
        EXPECT_EQ(Steps(), (Strings{"After hide 1", "O show 0"}));
        afterRun = nullptr;
    };
    Frame();
    EXPECT_EQ(Tested().Lock(), nullptr);
}

} // namespace
} // namespace wh::uicore::test
