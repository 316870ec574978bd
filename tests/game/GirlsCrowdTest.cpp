/*
 * Drives girls through joining a crowd, run by run, and checks how a newly spawned girl gets her
 * animator, idle variant and materials. A crowd test calls Start to build the scene and enter
 * play, makes a girl, and hands her to JoinCrowd, which parents her and adds WalkAround. Further
 * runs take her through GoingToPoint to Following, and the tests read that progress from the
 * markers on her entity. Two tests skip Start, to leave out the crowd or the entry into play. The
 * view tests fill the material lists before spawning, because the dressing happens on spawn and
 * draws from the global Random.
 */
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "game/run/GirlComponents.h"
#include "game/run/JoinCrowd.h"
#include "tests/game/RunTestSupport.h"

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace wh::game::run {
namespace {

// 8 / 60 is about 0.133 units, the furthest a girl may move in one run; the distance checks below
// are exact to 1e-5 against it.
constexpr float Step = 8.0f / 60.0f; // ForwardMoveSpeed × DeltaTime

float Distance(const scene::SceneObject* a, const scene::SceneObject* b) {
    return glm::distance(a->GetTransform().Position(), b->GetTransform().Position());
}

// A road, the player ahead at (0, 0, 4), and a crowd at the origin with two slots a side; play entered.
class GirlsCrowdTest : public testing::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        Road();
        player = MakePlayer({0, 0, 4});
    }
    // The crowd has to exist before Build, and girls are made after this returns, so that the
    // positions reset at the end are the ones they meet.
    void Start(int slotsPerSide = 2, Vector3 crowdAt = {0, 0, 0}) {
        crowd = MakeCrowd(slotsPerSide, crowdAt);
        Build();
        EnterPlay();
        Run();
        // Entering play puts the walkers on the road; the crowd goes back to where the test wants it.
        crowd.Object->GetTransform().SetPosition(crowdAt);
        // The player is put back as well, because the facing checks measure toward (0, 0, 4).
        player.Object->GetTransform().SetPosition({0, 0, 4});
    }
    GirlsCrowd& TheCrowd() { return crowd.Entity.Get<GirlsCrowd>(); }
    static bool Walks(const GirlObject& g) { return g.Animator->GetBool("walk"); }
    static bool Angry(const GirlObject& g) { return g.Animator->GetBool("angry"); }
    enum class Phase { None, WalkAround, GoingToPoint, Following };
    // The markers are tested from the earliest phase to the latest, so a girl carrying two of them
    // would count as being in the earlier one.
    static Phase PhaseOf(const GirlObject& g) {
        if (g.Entity.Has<WalkAround>()) return Phase::WalkAround;
        if (g.Entity.Has<GoingToPointTag>()) return Phase::GoingToPoint;
        if (g.Entity.Has<FollowingTag>()) return Phase::Following;
        return Phase::None;
    }
    // Runs until the girl follows (at most `limit` runs); returns the runs taken, or -1.
    int RunUntilFollowing(const GirlObject& g, int limit = 200) {
        // The check comes after the run, so success is at least 1 and callers can assert a result
        // above 0.
        for (int i = 1; i <= limit; ++i) {
            Run();
            if (PhaseOf(g) == Phase::Following) return i;
        }
        return -1;
    }

    Player player;
    Crowd crowd;
};

struct JoinCase {
    bool PreferLeft;
    bool Left;
    bool InSlot;
    int Slot; // index on that side; -1: the gathering point
};

// Slots go out in order on each side; a full side sends the girl to the other side's next slot, and with
// both full she goes to the asked side's gathering point.
TEST_F(GirlsCrowdTest, JoiningGivesOutSlotsInOrderAndOverflowsToTheOtherSideThenTheGatheringPoint) {
    Start(2);
    // With two slots a side: two girls fill the left, the third asks for left and gets right slot
    // 0, the fourth takes right slot 1. Both sides are then full, so the fifth goes to the right
    // gathering point and the sixth to the left one.
    const std::vector<JoinCase> cases = {
        {true, true, true, 0},   {true, true, true, 1},     {true, false, true, 0},
        {false, false, true, 1}, {false, false, false, -1}, {true, true, false, -1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const JoinCase& c = cases[i];
        SCOPED_TRACE(i);
        // Each girl stands at her own z, so the position check below shows that gaining a parent
        // leaves her world position alone.
        const Vector3 at{-6, 0, static_cast<float>(i)};
        GirlObject girl = MakeGirl(at);
        const CrowdPlace place = JoinCrowd(girl.Entity, TheCrowd(), c.PreferLeft);
        EXPECT_EQ(place.Left, c.Left);
        EXPECT_EQ(place.InSlot, c.InSlot);
        scene::SceneObject* expected = c.Slot >= 0 ? (c.Left ? crowd.Left : crowd.Right)[c.Slot]
                                                   : (c.Left ? crowd.LeftPoint : crowd.RightPoint);
        EXPECT_EQ(girl.Object->Parent(), expected);
        EXPECT_EQ(girl.Object->GetTransform().Position(), at) << "she stays where she stood";
        ASSERT_TRUE(girl.Entity.Has<WalkAround>());
        EXPECT_EQ(girl.Entity.Get<WalkAround>().Left, c.Left);
    }
    // The two girls sent to gathering points must not advance the indices, which stay at the slot
    // count.
    EXPECT_EQ(TheCrowd().LeftIndex, 2);
    EXPECT_EQ(TheCrowd().RightIndex, 2);
}

TEST_F(GirlsCrowdTest, GirlWalksToHerGatheringPointThenToHerSlotThenFollowsFacingThePlayer) {
    Start();
    GirlObject girl = MakeGirl({-5, 0, 3});
    JoinCrowd(girl.Entity, TheCrowd(), true);
    Phase phase = Phase::WalkAround;
    std::vector<Phase> phases{phase};
    for (int i = 0; i < 200 && phase != Phase::Following; ++i) {
        const Vector3 before = girl.Object->GetTransform().Position();
        // Both measurements are taken before the run, because arrival is judged from where she
        // stood when the run began, not from where it left her.
        const float fromPoint = Distance(girl.Object, crowd.LeftPoint);
        Run();
        TurnTime(Dt);
        // The bound holds in the runs that change phase too: reaching a target must not earn her a
        // second step.
        EXPECT_LE(glm::distance(before, girl.Object->GetTransform().Position()), Step + 1e-5f);
        EXPECT_TRUE(Walks(girl));
        // Only changes are recorded, so the list ends up as the bare sequence of phases. A skipped
        // phase, a step back or running out of the 200 runs all make it differ from the expected
        // three.
        if (PhaseOf(girl) != phase) {
            phase = PhaseOf(girl);
            phases.push_back(phase);
            if (phase == Phase::GoingToPoint) {
                EXPECT_LT(fromPoint, 0.1f) << "she was at the point when the run began";
            }
        }
    }
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::WalkAround, Phase::GoingToPoint, Phase::Following}));
    EXPECT_EQ(girl.Object->Parent(), crowd.Left[0]) << "her slot stays her parent";
    EXPECT_LT(Distance(girl.Object, crowd.Left[0]), 0.05f);

    // Following, she keeps turning toward the player's flat position.
    Run(30);
    TurnTime(1);
    const Vector3 toPlayer = glm::normalize(Vector3(0, 0, 4) - girl.Visuals->GetTransform().Position());
    // A dot product above 0.999 between unit vectors means she faces within about 2.6 degrees of
    // the player.
    EXPECT_GT(glm::dot(girl.Visuals->GetTransform().Forward(), toPlayer), 0.999f);
    // With the player moved here she must face straight along negative x, which the earlier
    // heading cannot satisfy; she has to be aimed again while already following.
    player.Object->GetTransform().SetPosition({-6, 0, -1});
    Run();
    TurnTime(1);
    EXPECT_GT(glm::dot(girl.Visuals->GetTransform().Forward(), Vector3(-1, 0, 0)), 0.999f) << "re-aimed";
}

// At 8 units a second and 60 frames a second a girl moves about 0.133 a run, and a point 0.09 away is
// reached without moving.
TEST_F(GirlsCrowdTest, GatheringPointWithinATenthIsReachedAtOnce) {
    Start();
    // The left gathering point lies 2 units to the left of the crowd, at (-2, 0, 0), so she starts
    // 0.09 from it, inside the 0.1 limit.
    GirlObject girl = MakeGirl({-2.09f, 0, 0});
    JoinCrowd(girl.Entity, TheCrowd(), true);
    const float fromSlot = Distance(girl.Object, crowd.Left[0]);
    Run();
    EXPECT_EQ(PhaseOf(girl), Phase::GoingToPoint);
    // If arriving used up the run, the distance to her slot would not have shrunk; instead it
    // drops by a whole step of about 0.133.
    EXPECT_NEAR(Distance(girl.Object, crowd.Left[0]), fromSlot - Step, 1e-5f)
        << "in the same run she sets off for her slot";
}

TEST_F(GirlsCrowdTest, GatheringPointAtTheFlatOriginIsWalkedToWithoutTurning) {
    Start(2, {2, 0, 0}); // the left gathering point is at the world origin
    GirlObject girl = MakeGirl({-1, 0, 0});
    const Quaternion facing = girl.Visuals->GetTransform().Rotation();
    JoinCrowd(girl.Entity, TheCrowd(), true);
    // Three runs carry her 0.4 units, from -1 to -0.6, which is still well short of the point, so
    // the phase stays WalkAround.
    Run(3);
    TurnTime(1);
    EXPECT_EQ(PhaseOf(girl), Phase::WalkAround);
    EXPECT_NEAR(girl.Object->GetTransform().Position().x, -1 + 3 * Step, 1e-5f) << "she walks";
    EXPECT_FALSE(girl.Entity.Get<Girl>().Turn.IsActive());
    EXPECT_EQ(girl.Visuals->GetTransform().Rotation(), facing);
}

TEST_F(GirlsCrowdTest, LosingTurnsFollowersAngryWhileJoiningGirlsWalkOn) {
    Start();
    // She is brought to Following before the second girl joins, so that one run with Loser present
    // meets both kinds of girl.
    GirlObject follower = MakeGirl({-1, 0, -1});
    JoinCrowd(follower.Entity, TheCrowd(), true);
    ASSERT_GT(RunUntilFollowing(follower), 0);
    // This girl starts about 4.5 units from the gathering point, over 30 runs away, so she is
    // still joining when the loss comes.
    GirlObject joining = MakeGirl({-6, 0, 2});
    JoinCrowd(joining.Entity, TheCrowd(), true);
    Run();
    EXPECT_TRUE(Walks(follower));
    EXPECT_FALSE(Angry(follower));

    // Get adds the component when the entity lacks it, so this line alone marks the run lost.
    player.Entity.Get<Loser>();
    const Vector3 before = joining.Object->GetTransform().Position();
    Run();
    EXPECT_FALSE(Walks(follower));
    EXPECT_TRUE(Angry(follower));
    EXPECT_TRUE(Walks(joining));
    EXPECT_FALSE(Angry(joining));
    // She covers a full step in the very run that turns the follower angry.
    EXPECT_NEAR(glm::distance(before, joining.Object->GetTransform().Position()), Step, 1e-5f);
}

TEST_F(GirlsCrowdTest, WithoutACrowdJoiningGirlsWalkOnTheSpot) {
    Build();
    EnterPlay();
    GirlObject girl = MakeGirl({-3, 0, 2});
    // JoinCrowd needs a crowd to hand over, so the joining state is set by hand. The walk
    // animation still starts, but with no gathering point to head for her position must stay
    // exactly the same.
    girl.Entity.Get<WalkAround>().Left = true;
    Run(5);
    EXPECT_TRUE(Walks(girl));
    EXPECT_EQ(girl.Object->GetTransform().Position(), Vector3(-3, 0, 2));
    EXPECT_EQ(PhaseOf(girl), Phase::WalkAround);
}

// EnterPlay is left out here. Joining still adds WalkAround, yet ten runs neither move her nor
// start the walk animation.
TEST_F(GirlsCrowdTest, OutsidePlayGirlsStandWhereTheyAre) {
    crowd = MakeCrowd(2);
    Build();
    Run();
    GirlObject girl = MakeGirl({-5, 0, 3});
    JoinCrowd(girl.Entity, TheCrowd(), false);
    Run(10);
    EXPECT_EQ(girl.Object->GetTransform().Position(), Vector3(-5, 0, 3));
    EXPECT_EQ(PhaseOf(girl), Phase::WalkAround);
    EXPECT_FALSE(Walks(girl));
}

using GirlsCrowdDeathTest = GirlsCrowdTest;

TEST_F(GirlsCrowdDeathTest, JoiningTwiceIsAContractViolation) {
    // In this style the child process runs the test again from its beginning, so the setup and the
    // first join are repeated there before the call that must die.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Start();
    GirlObject girl = MakeGirl({-5, 0, 3});
    JoinCrowd(girl.Entity, TheCrowd(), true);
    EXPECT_DEATH(JoinCrowd(girl.Entity, TheCrowd(), true), "joined already");
}

// ---- The girl's view component ------------------------------------------------------------------------

class GirlViewTest : public testing::RunFixture {
protected:
    // The fixture owns the materials, and the references handed out stay valid as the vector grows
    // because each material has its own heap allocation.
    serial::AssetRef<render::Material> Make(const char* name) {
        materials.push_back(std::make_unique<render::Material>());
        materials.back()->SetAssetIdentity(std::string("materials/") + name, name);
        return materials.back().get();
    }
    // A girl with a head, hair, bare feet and a hidden dress, not spawned yet.
    struct Dressed {
        GirlViewComponent* View;
        render::MeshRenderer *Body, *Hair, *Feet, *Clothes;
        ecs::Entity Entity;
    };
    Dressed Prepare() {
        scene::SceneObject& o = runtime.CreateObject("Girl");
        Dressed d{};
        d.Body = &runtime.CreateObject("Head", &o).AddComponent<render::MeshRenderer>();
        d.Hair = &runtime.CreateObject("Hair", &o).AddComponent<render::MeshRenderer>();
        d.Feet = &runtime.CreateObject("Feet", &o).AddComponent<render::MeshRenderer>();
        scene::SceneObject& dress = runtime.CreateObject("Dress", &o);
        // The dress starts inactive so that a test can tell the spawn switched it on.
        dress.SetActive(false);
        d.Clothes = &dress.AddComponent<render::MeshRenderer>();
        d.View = &o.AddComponent<GirlViewComponent>();
        d.View->BodyRenderer = d.Body;
        d.View->HairRenderer = d.Hair;
        d.View->FeetRenderer = d.Feet;
        d.View->ClothesRenderer = d.Clothes;
        return d;
    }
    // Kept apart from Prepare so that a test can set the material lists in between; after this
    // call the choice has been made.
    void SpawnGirl(Dressed& d) {
        auto& element = d.View->Object().AddComponent<ViewElement>();
        element._components = {d.View};
        d.Entity = Spawn(element);
    }
    std::vector<std::unique_ptr<render::Material>> materials;
};

TEST_F(GirlViewTest, GirlsInitialisedInARowGetIdleVariantsZeroToThreeAndAgain) {
    std::vector<float> variants;
    for (int i = 0; i < 6; ++i) {
        GirlObject g = MakeGirl({0, 0, 0});
        variants.push_back(g.Animator->GetFloat("idleVars"));
        ASSERT_TRUE(g.Entity.Has<Girl>());
        EXPECT_EQ(g.Entity.Get<Girl>().Animator.Get(), g.Animator);
        EXPECT_EQ(g.Entity.Get<Girl>().Visuals.Get(), &g.Visuals->GetTransform());
        EXPECT_EQ(g.Object->GetComponent<GirlViewComponent>()->Entity, g.Entity);
    }
    // The count carries on from girl to girl and wraps after four, so the fifth gets 0 and the
    // sixth 1.
    EXPECT_EQ(variants, (std::vector<float>{0, 1, 2, 3, 0, 1}));
}

// Skin set, body, hair and clothes are drawn in that order; the body material dresses the feet too, which
// are hidden, and the clothes are shown.
TEST_F(GirlViewTest, ModelIsDressedFromOneSkinSetAndTheHairList) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        Dressed d = Prepare();
        d.View->skinColorMaterials = {
            {"Light", {Make("L1"), Make("L2")}, {Make("LC1"), Make("LC2"), Make("LC3")}},
            {"Dark", {Make("D1")}, {Make("DC1"), Make("DC2")}},
        };
        d.View->HairMaterials = {Make("H1"), Make("H2"), Make("H3"), Make("H4")};
        // The expected picks are drawn first, then the same seed is set again so the spawn repeats
        // them. This works only while the component makes the same draws in the same order and
        // over the same ranges. The upper bound is exclusive: skin 1 has one body material, so
        // Range(0, 1) gives index 0.
        Random::Seed(seed);
        const int skin = Random::Range(0, 2);
        const int body = Random::Range(0, skin == 0 ? 2 : 1);
        const int hair = Random::Range(0, 4);
        const int clothes = Random::Range(0, skin == 0 ? 3 : 2);
        Random::Seed(seed);
        SpawnGirl(d);
        const SkinColorMaterials& set = d.View->skinColorMaterials[skin];
        EXPECT_EQ(d.Body->SharedMaterial.Get(), set.BodyMaterials[body].Get());
        EXPECT_EQ(d.Feet->SharedMaterial.Get(), set.BodyMaterials[body].Get());
        EXPECT_EQ(d.Hair->SharedMaterial.Get(), d.View->HairMaterials[hair].Get());
        EXPECT_EQ(d.Clothes->SharedMaterial.Get(), set.ClothesMaterials[clothes].Get());
        EXPECT_FALSE(d.Feet->Object().ActiveSelf());
        EXPECT_TRUE(d.Clothes->Object().ActiveSelf());
    }
}

TEST_F(GirlViewTest, EmptyMaterialListsAreReportedAndLeaveTheAuthoredLook) {
    LogCapture log;
    Dressed d = Prepare();
    // This set lacks body materials but has one for clothes, and the hair list stays empty: an
    // empty list must not stop the others from being applied.
    d.View->skinColorMaterials = {{"Bare", {}, {Make("C")}}};
    SpawnGirl(d);
    EXPECT_FALSE(d.Body->SharedMaterial) << "no body material to give";
    EXPECT_FALSE(d.Hair->SharedMaterial);
    ASSERT_TRUE(d.Clothes->SharedMaterial);
    EXPECT_EQ(d.Clothes->SharedMaterial->AssetName(), "C");
    EXPECT_TRUE(log.Contains("Girl: GirlViewComponent: BodyMaterials is empty"));
    EXPECT_TRUE(log.Contains("Girl: GirlViewComponent: HairMaterials is empty"));

    // Clearing the log keeps the first girl's messages from satisfying the check on the second,
    // who has no skin sets at all and must still become a Girl.
    log.Clear();
    Dressed none = Prepare();
    SpawnGirl(none);
    EXPECT_FALSE(none.Clothes->SharedMaterial);
    EXPECT_TRUE(log.Contains("Girl: GirlViewComponent: skinColorMaterials is empty"));
    EXPECT_TRUE(none.Entity.Has<Girl>());
}

} // namespace
} // namespace wh::game::run
