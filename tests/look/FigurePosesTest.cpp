// Which motion a figure shows comes from its poses asset: state names and parameters, as content.
#include "look/FigurePoses.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "look/FigureRig.h"
#include "look/RegisterTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace wh::look {
namespace {

// Gives each test an engine with the scene and animation services installed, plus the shipped
// poses asset. MotionAfter adds a new figure per call, so parameters set for one case can't reach
// the next, though earlier figures stay in the runtime and keep being updated.
class FigurePosesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types are registered before the load, since the store turns the asset's "type" text into
        // an object through this registry.
        anim::RegisterTypes(registry);
        RegisterTypes(registry);
        std::string error;
        shipped = store.LoadAs<FigurePoses>("config/FigurePoses", error);
        ASSERT_NE(shipped, nullptr) << error;
    }
    // A bare figure (no limbs) driven by a fresh animator; returns the motion after a few frames.
    FigureMotion MotionAfter(const std::function<void(anim::Animator&)>& set, FigurePoses* poses) {
        auto& o = runtime.CreateObject("Figure");
        auto& animator = o.AddComponent<anim::Animator>();
        auto& rig = o.AddComponent<FigureRig>();
        // Assigned before the first frame so that the rig never updates with other poses. Null is
        // allowed and leaves the figure idle.
        rig.Poses = poses;
        // One frame passes first, so the parameters change on a figure that is already running.
        engine.Frame(1.0f / 60);
        set(animator);
        // Three frames are 0.05 seconds, so a gesture started by a trigger must last longer than
        // that to be seen by the caller.
        for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60);
        return rig.CurrentMotion();
    }

    // The order of these members matters: they are initialised from top to bottom, the services
    // need the engine, and the store needs the registry.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    anim::AnimService& animation = anim::AnimService::Install(engine);
    serial::Registry registry;
    serial::AssetStore store{WH_SOURCE_DIR "/assets", registry};
    FigurePoses* shipped = nullptr;
};

TEST_F(FigurePosesTest, ShippedStateNamesMapToMotionsAndUnknownNamesIdle) {
    const std::pair<const char*, FigureMotion> table[] = {
        {"walk", FigureMotion::Walk},       {"Walk", FigureMotion::Walk},
        {"Run", FigureMotion::Run},         {"sprint", FigureMotion::Run},
        {"Idle", FigureMotion::Idle},       {"idleVars", FigureMotion::Idle},
        {"Attack", FigureMotion::Attack},   {"Inject", FigureMotion::Inject},
        {"angry", FigureMotion::Angry},     {"Dance", FigureMotion::Cheer},
        {"Stunned", FigureMotion::Stunned}, {"moneyThrow", FigureMotion::Throw},
        {"", FigureMotion::Idle},           {"wal", FigureMotion::Idle},
    };
    // "wal" shows that part of a listed name isn't enough. An Idle row can't tell a listed name
    // from the fallback, as both give Idle.
    for (const auto& [name, motion] : table) EXPECT_EQ(shipped->MotionForState(name), motion) << name;
}

TEST_F(FigurePosesTest, ShippedParametersSelectMotions) {
    struct Case {
        const char* Name;
        std::function<void(anim::Animator&)> Set;
        FigureMotion Expected;
    };
    // The two speeds bracket the running limit: 1.5 still walks and 2 already runs, but only
    // together with Walk. Where several parameters are set, the rows fix the priority: angry wins
    // over Walk, and a triggered gesture wins over a bool that stays on.
    const Case cases[] = {
        {"nothing set", [](anim::Animator&) {}, FigureMotion::Idle},
        {"Walk", [](anim::Animator& a) { a.SetBool("Walk", true); }, FigureMotion::Walk},
        {"walk", [](anim::Animator& a) { a.SetBool("walk", true); }, FigureMotion::Walk},
        {"Walk, slow",
         [](anim::Animator& a) {
             a.SetBool("Walk", true);
             a.SetFloat("Speed", 1.5f);
         },
         FigureMotion::Walk},
        {"Walk, fast",
         [](anim::Animator& a) {
             a.SetBool("Walk", true);
             a.SetFloat("Speed", 2);
         },
         FigureMotion::Run},
        {"fast without Walk", [](anim::Animator& a) { a.SetFloat("Speed", 2); }, FigureMotion::Idle},
        {"angry beats Walk",
         [](anim::Animator& a) {
             a.SetBool("Walk", true);
             a.SetBool("angry", true);
         },
         FigureMotion::Angry},
        {"moneyThrow", [](anim::Animator& a) { a.SetBool("moneyThrow", true); }, FigureMotion::Throw},
        {"RoundEnded", [](anim::Animator& a) { a.SetBool("RoundEnded", true); }, FigureMotion::Cheer},
        {"Attack trigger beats Walk",
         [](anim::Animator& a) {
             a.SetBool("Walk", true);
             a.SetTrigger("Attack");
         },
         FigureMotion::Attack},
        {"Inject trigger", [](anim::Animator& a) { a.SetTrigger("Inject"); }, FigureMotion::Inject},
        {"an unknown bool", [](anim::Animator& a) { a.SetBool("Jump", true); }, FigureMotion::Idle},
    };
    for (const Case& c : cases) EXPECT_EQ(MotionAfter(c.Set, shipped), c.Expected) << c.Name;
    EXPECT_EQ(MotionAfter([](anim::Animator& a) { a.SetBool("Walk", true); }, nullptr), FigureMotion::Idle)
        << "without a poses asset a figure idles";
}

TEST_F(FigurePosesTest, AuthoredNamesSelectTheirMotion) {
    FigurePoses poses;
    // The first entry is reached by state or bool, the second only by its trigger, which then
    // holds the motion for half a second.
    poses.Motions = {{.Motion = FigureMotion::Cheer, .States = {"Hop"}, .Bools = {"Happy"}},
                     {.Motion = FigureMotion::Stunned, .Triggers = {"Bonk"}, .GestureSeconds = 0.5f}};
    // Case is ignored when state names are compared: the asset lists "Hop" and "hop" finds it.
    EXPECT_EQ(poses.MotionForState("hop"), FigureMotion::Cheer);
    EXPECT_EQ(poses.MotionForState("walk"), FigureMotion::Idle) << "only what the asset lists";
    EXPECT_EQ(MotionAfter([](anim::Animator& a) { a.SetBool("Happy", true); }, &poses), FigureMotion::Cheer);
    // The same bool makes a figure walk with the shipped asset, so Idle here shows that no motion
    // is built into the code.
    EXPECT_EQ(MotionAfter([](anim::Animator& a) { a.SetBool("Walk", true); }, &poses), FigureMotion::Idle);

    // A gesture lasts its seconds, then the parameters decide again.
    auto& o = runtime.CreateObject("Figure");
    auto& animator = o.AddComponent<anim::Animator>();
    auto& rig = o.AddComponent<FigureRig>();
    rig.Poses = &poses;
    // Lets the figure run once before the trigger, as MotionAfter does.
    engine.Frame(0.1f);
    animator.SetTrigger("Bonk");
    engine.Frame(0.1f);
    EXPECT_EQ(rig.CurrentMotion(), FigureMotion::Stunned);
    // Six frames add 0.6 seconds, more than the 0.5 of the gesture whether or not the trigger's
    // own frame counts, and with room for the rounding of 0.1f.
    for (int i = 0; i < 6; ++i) engine.Frame(0.1f);
    // No bool is set on this animator, so the parameters lead back to Idle.
    EXPECT_EQ(rig.CurrentMotion(), FigureMotion::Idle);
}

TEST_F(FigurePosesTest, MalformedAssetsReportFileAndPointer) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() /
        ("wh-figure-poses-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // An ofstream doesn't create missing folders, so config has to exist before the cases are
    // written.
    std::filesystem::create_directories(root / "config");
    struct Case {
        const char* Text;
        const char* Pointer;
    };
    // The cases cover an unknown enum name, a string in place of a list, text in place of a number
    // and an object in place of a list. In the third, the empty first entry is accepted, so the
    // pointer must carry index 1.
    const Case cases[] = {
        {R"({"type": "FigurePoses", "Motions": [{"Motion": "Jump"}]})", "/Motions/0/Motion"},
        {R"({"type": "FigurePoses", "Motions": [{"Motion": "Walk", "States": "walk"}]})",
         "/Motions/0/States"},
        {R"({"type": "FigurePoses", "Motions": [{}, {"Motion": "Run", "Above": "fast"}]})",
         "/Motions/1/Above"},
        {R"({"type": "FigurePoses", "Motions": {"Motion": "Walk"}})", "/Motions"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Bad" + std::to_string(n++);
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the store reads it.
        std::ofstream(root / "config" / (name + ".json")) << c.Text;
        // A new store per case, rooted in the temporary folder but sharing the fixture's
        // registered types.
        serial::AssetStore bad{root.string(), registry};
        std::string error;
        EXPECT_EQ(bad.Load("config/" + name, error), nullptr) << c.Text;
        // The message names the file by its address under assets/, although this root lies
        // elsewhere on disk. The colon after the pointer keeps a longer pointer, such as
        // /Motions/0 for /Motions, from matching.
        EXPECT_NE(error.find("assets/config/" + name + ".json: " + c.Pointer + ":"), std::string::npos)
            << error;
    }
    // Reached even when a case fails, because the loop uses EXPECT and not ASSERT.
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace wh::look
