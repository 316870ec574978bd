/*
 * Tests two kinds of screen button by clicking a real ui::Button and looking at what the click
 * leaves behind. Make builds the object and wires the button, Init then ties the component to a
 * world and a screen entity, and clicks become ShowScreenTag entries or calls of Do.
 */
#include "tests/ui/ScreenTestSupport.h"
#include "ui/ShowScreenButton.h"
#include "ui/WordEventButton.h"

namespace wh::uicore::test {
namespace {

// Records what Do can see at the time of the click, so a test can compare it with what was passed
// to Init.
class CountingButton : public WordEventButton {
public:
    void Do() override {
        ++Done;
        SeenWorld = _world.Get();
        SeenScreen = _screen;
    }
    int Done = 0;
    ecs::World* SeenWorld = nullptr;
    ecs::Entity SeenScreen;
};

class ScreenButtonsTest : public ::testing::Test {
protected:
    // Sets _button before EndBuild, so the component already has its button when the build closes.
    // Init is left to the test.
    template <class T> T& Make(ui::Button*& button) {
        runtime.BeginBuild();
        scene::SceneObject& o = runtime.CreateObject("Button");
        button = &o.AddComponent<ui::Button>();
        T& t = o.AddComponent<T>();
        t._button = button;
        runtime.EndBuild();
        return t;
    }
    std::vector<ShowScreenTag> Requests() {
        std::vector<ShowScreenTag> out;
        auto filter = world.GetFilter<ecs::Inc<ShowScreenTag>>();
        for (int i : filter) out.push_back(filter.Get1(i));
        return out;
    }

    // Declared before `runtime`, which is installed on it: members are initialised in order of
    // declaration.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    scene::Runtime& runtime = scene::Runtime::Install(*engine);
    ecs::World world;
};

TEST_F(ScreenButtonsTest, ShowScreenButtonMakesOneRequestPerClickOnceInitialised) {
    ui::Button* button = nullptr;
    auto& show = Make<defaultentities::ShowScreenButton>(button);
    // Layer and ID differ, so a mix-up of the two would show.
    show._targetLayer = 3;
    show._targetID = 4;
    button->Click();
    EXPECT_TRUE(Requests().empty()) << "a click before Init does nothing";

    show.Init(world, world.NewEntity());
    button->Click();
    button->Click();
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const ShowScreenTag& r : requests) {
        EXPECT_EQ(r.Layer, 3);
        EXPECT_EQ(r.ID, 4);
    }
}

TEST_F(ScreenButtonsTest, ShowScreenButtonIgnoresClicksOnceItsWorldIsGone) {
    ui::Button* button = nullptr;
    auto& show = Make<defaultentities::ShowScreenButton>(button);
    {
        // Destroyed at the end of this block, while the button and its component live on.
        ecs::World gone;
        show.Init(gone, gone.NewEntity());
    }
    button->Click(); // must not reach the destroyed world
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ScreenButtonsTest, WordEventButtonRunsDoWithTheWorldAndScreenOnEachClick) {
    ui::Button* button = nullptr;
    auto& counting = Make<CountingButton>(button);
    const ecs::Entity screen = world.NewEntity();
    world.Get<UIScreen>(screen);
    counting.Init(world, screen);
    button->Click();
    button->Click();
    EXPECT_EQ(counting.Done, 2);
    EXPECT_EQ(counting.SeenWorld, &world);
    EXPECT_EQ(counting.SeenScreen, screen);
}

} // namespace
} // namespace wh::uicore::test
