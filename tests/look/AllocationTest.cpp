// Steady frames of posed figures (every shipped motion source: parameters, gestures) and a dressed road
// allocate nothing on the C++ heap.
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "engine/spline/Spline.h"
#include "look/FigureRig.h"
#include "look/RegisterTypes.h"
#include "look/RoadLook.h"

#include <gtest/gtest.h>

#include "tests/support/CountAllocations.h"

#include <vector>

namespace wh::look {
namespace {

TEST(LookAllocation, PosingFiguresAllocatesNothing) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    anim::AnimService::Install(engine);
    serial::Registry registry;
    anim::RegisterTypes(registry);
    render::RegisterTypes(registry);
    RegisterTypes(registry);
    // Instantiate copies the figure template below with the help of this registry, so it is set
    // before the first copy.
    serial::UseForInstantiate(registry);
    serial::AssetStore store{WH_SOURCE_DIR "/assets", registry};
    std::string error;
    serial::Template* figure = store.LoadTemplate("templates/Figure", error);
    ASSERT_NE(figure, nullptr) << error;

    auto& road = runtime.CreateObject("road");
    road.AddComponent<spline::SplinePath>().Points = {{0, 0, 0}, {1, 0, 30}, {0, 0, 60}};
    road.AddComponent<RoadLook>();
    std::vector<anim::Animator*> animators;
    // The animator sits on the person and the figure is instantiated beneath it, so the rig takes
    // its parameters from a parent object. Figure 4 gets the triggers later, and figure 5 is left
    // without parameters.
    for (int i = 0; i < 6; ++i) {
        auto& person = runtime.CreateObject("person");
        animators.push_back(&person.AddComponent<anim::Animator>());
        scene::Instantiate(*figure->Root(), &person);
    }
    animators[0]->SetBool("Walk", true);
    animators[1]->SetBool("Walk", true);
    animators[1]->SetFloat("Speed", 3);
    animators[2]->SetBool("angry", true);
    animators[3]->SetBool("RoundEnded", true);
    // Half a second of warm-up lets first-use allocations happen before counting starts.
    for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);

    testsupport::AllocationCount count;
    for (int i = 0; i < 120; ++i) {
        // Attack is set at frames 0 and 80 and Inject at 40, each reset 20 frames later, so
        // gestures start and end inside the counted stretch.
        if (i % 40 == 0) animators[4]->SetTrigger(i % 80 == 0 ? "Attack" : "Inject");
        if (i % 40 == 20) animators[4]->ResetTrigger(i % 80 == 20 ? "Attack" : "Inject");
        engine.Frame(1.0f / 60);
    }
    EXPECT_EQ(count.Stop(), 0);
    // Guards against an empty success: Walk with Speed 3 must really have put figure 1 into Run,
    // or the zero above would say nothing about posing.
    EXPECT_EQ(animators[1]->Object().GetComponentInChildren<FigureRig>()->CurrentMotion(), FigureMotion::Run);
}

} // namespace
} // namespace wh::look
