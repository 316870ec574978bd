// The world refreshes only what was marked as changed, so every way of changing a static collider that has
// long settled into the broad phase must still be seen: a move, a move of its parent, a new size, centre
// or trigger flag, switching it off and on. A random scene with such edits every step is compared with a
// brute-force check of every pair.
#include "PhysicsFixture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>

namespace wh::physics::test {
namespace {

using Lines = std::vector<std::string>;

// A kinematic sphere of radius 0.5 at the origin and a static trigger box of size 1 at x = 5 (inside a
// parent at the origin), left alone for 40 steps so that the box sits in the static grid, with 100 other
// static boxes around so the grid is not trivial.
struct SettledScene {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    PhysicsWorld& world = Install(engine);
    Lines events;
    scene::SceneObject& player = runtime.CreateObject("Player");
    scene::SceneObject& holder = runtime.CreateObject("Holder");
    scene::SceneObject& coin = runtime.CreateObject("Coin", &holder);
    scene::SceneObject& anchor = runtime.CreateObject("Anchor");
    BoxCollider* coinBox = nullptr;

    SettledScene() {
        player.AddComponent<Rigidbody>().IsKinematic = true;
        player.AddComponent<SphereCollider>().SetRadius(0.5f);
        player.AddComponent<ContactRecorder>().Out = &events;
        coin.GetTransform().SetLocalPosition({5, 0, 0});
        anchor.GetTransform().SetPosition({-4.3f, 0, 0});
        coinBox = &coin.AddComponent<BoxCollider>();
        coinBox->SetIsTrigger(true);
        coin.AddComponent<ContactRecorder>().Out = &events;
        for (int i = 0; i < 100; ++i) {
            scene::SceneObject& o = runtime.CreateObject("Prop");
            o.GetTransform().SetPosition(
                {static_cast<float>(i % 10) * 3 - 15, 5, static_cast<float>(i / 10) * 3});
            o.AddComponent<BoxCollider>();
        }
        for (int i = 0; i < 40; ++i) Step();
    }
    void Step() { engine.Frame(engine.Time().FixedDeltaTime); }
    Lines Take() {
        Lines out;
        out.swap(events);
        return out;
    }
};

TEST(PhysicsInvalidation, ChangesToASettledStaticColliderAreSeenAtTheNextStep) {
    // The player registered first, so it hears first.
    const Lines begin{"Player begin Coin", "Coin begin Player"};
    const Lines end{"Player end Coin", "Coin end Player"};
    const Lines none;
    struct Case {
        const char* Name;
        std::function<void(SettledScene&)> Touch; // makes the coin touch the player
        std::function<void(SettledScene&)> Leave; // and then stop touching it
    };
    const Case cases[] = {
        {"moved",
         [](SettledScene& s) {
             s.coin.GetTransform().SetPosition({0.9f, 0, 0});
         },
         [](SettledScene& s) {
             s.coin.GetTransform().SetPosition({0, 0, 9});
         }},
        {"moved by its parent",
         [](SettledScene& s) {
             s.holder.GetTransform().SetPosition({-4.2f, 0, 0});
         },
         [](SettledScene& s) {
             s.holder.GetTransform().SetPosition({0, 7, 0});
         }},
        {"rotated by its parent",
         [](SettledScene& s) {
             s.holder.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 0, 1)));
             s.holder.GetTransform().SetPosition({0, -4.5f, 0});
         },
         [](SettledScene& s) { s.holder.GetTransform().SetRotation(Quaternion(1, 0, 0, 0)); }},
        {"reparented",
         [](SettledScene& s) { s.coin.GetTransform().SetParent(&s.anchor.GetTransform(), false); },
         [](SettledScene& s) { s.coin.GetTransform().SetParent(&s.holder.GetTransform(), false); }},
        {"resized",
         [](SettledScene& s) {
             s.coinBox->SetSize({9.2f, 1, 1});
         },
         [](SettledScene& s) {
             s.coinBox->SetSize({1, 1, 1});
         }},
        {"recentred",
         [](SettledScene& s) {
             s.coinBox->SetCenter({-4.6f, 0, 0});
         },
         [](SettledScene& s) {
             s.coinBox->SetCenter({0, 0, 0});
         }},
        {"scaled",
         [](SettledScene& s) {
             s.coin.GetTransform().SetLocalScale({9.4f, 1, 1});
         },
         [](SettledScene& s) {
             s.coin.GetTransform().SetLocalScale({1, 1, 1});
         }},
    };
    for (const Case& c : cases) {
        SettledScene s;
        EXPECT_EQ(s.Take(), none) << c.Name;
        c.Touch(s);
        s.Step();
        EXPECT_EQ(s.Take(), begin) << c.Name;
        for (int i = 0; i < 10; ++i) s.Step(); // long enough to settle again wherever it went
        s.Take();
        c.Leave(s);
        s.Step();
        EXPECT_EQ(s.Take(), end) << c.Name;
        for (int i = 0; i < 10; ++i) s.Step();
        EXPECT_EQ(s.Take(), none) << c.Name;
    }
}

TEST(PhysicsInvalidation, ASettledStaticColliderSwitchedOffAndOnOrMadeSolidEndsAndBeginsAgain) {
    SettledScene s;
    s.coin.GetTransform().SetPosition({0.9f, 0, 0});
    for (int i = 0; i < 20; ++i) s.Step();
    EXPECT_EQ(s.Take().size(), 2u + 19 * 2); // began, then continued
    s.coinBox->SetEnabled(false);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player end Coin", "Coin end Player"}));
    for (int i = 0; i < 20; ++i) s.Step();
    s.coinBox->SetEnabled(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player begin Coin", "Coin begin Player"}));
    for (int i = 0; i < 20; ++i) s.Step();
    s.Take();
    s.coinBox->SetIsTrigger(false); // a solid static box against a kinematic body reports nothing
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player end Coin", "Coin end Player"}));
    s.coin.SetActive(false);
    for (int i = 0; i < 5; ++i) s.Step();
    s.coinBox->SetIsTrigger(true);
    s.coin.SetActive(true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player begin Coin", "Coin begin Player"}));
}

TEST(PhysicsInvalidation, ALayerChangedOnASettledColliderIsSeen) {
    SettledScene s;
    s.coin.GetTransform().SetPosition({0.9f, 0, 0});
    for (int i = 0; i < 20; ++i) s.Step();
    s.Take();
    s.world.SetLayersMeet(0, 5, false);
    s.coin.SetLayer(5);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player end Coin", "Coin end Player"}));
    s.coin.SetLayer(0);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player begin Coin", "Coin begin Player"}));
}

// Re-parented under the player, the coin becomes a collider of the player's body, and colliders of one body
// never meet; taken out again it is static and touches once more.
TEST(PhysicsInvalidation, ASettledColliderReparentedUnderABodyJoinsThatBody) {
    SettledScene s;
    s.coin.GetTransform().SetPosition({0.9f, 0, 0});
    s.Step();
    s.Take();
    s.coin.GetTransform().SetParent(&s.player.GetTransform(), true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player end Coin", "Coin end Player"}));
    EXPECT_EQ(s.coinBox->AttachedRigidbody(), s.player.GetComponent<Rigidbody>());
    for (int i = 0; i < 10; ++i) s.Step();
    EXPECT_EQ(s.Take(), Lines{});
    s.coin.GetTransform().SetParent(&s.holder.GetTransform(), true);
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player begin Coin", "Coin begin Player"}));
}

TEST(PhysicsInvalidation, ARaycastSeesAStaticColliderMovedSinceTheLastStep) {
    SettledScene s;
    s.coin.GetTransform().SetPosition({0, 0, 20});
    const auto hit = s.world.Raycast({0, 0, 2}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Object.Get(), &s.coin);
    EXPECT_NEAR(hit->Distance, 17.5f, 1e-4f);
    s.Step();
    EXPECT_EQ(s.Take(), Lines{}); // the raycast's refresh did not swallow the move
    s.coin.GetTransform().SetPosition({0.9f, 0, 0});
    s.world.Raycast({0, 0, 2}, {0, 0, 1});
    s.Step();
    EXPECT_EQ(s.Take(), (Lines{"Player begin Coin", "Coin begin Player"}));
}

// The world watches its colliders' transforms; gone, it must leave none of them pointing at it.
TEST(PhysicsInvalidation, AWorldGoneLeavesNoTransformWatched) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneObject& o = runtime.CreateObject("Crate");
    o.AddComponent<BoxCollider>();
    o.AddComponent<SphereCollider>();
    scene::SceneObject& lone = runtime.CreateObject("Lone");
    auto& loneBox = lone.AddComponent<BoxCollider>();
    {
        PhysicsWorld world; // takes in the colliders already enabled
        EXPECT_EQ(world.ColliderCount(), 3u);
        EXPECT_NE(o.GetTransform().Watcher(), nullptr);
        loneBox.SetEnabled(false); // the last collider of an object stops the watch at once
        EXPECT_EQ(lone.GetTransform().Watcher(), nullptr);
        world.Step(0.02f);
    }
    EXPECT_EQ(o.GetTransform().Watcher(), nullptr);
    o.GetTransform().SetPosition({1, 2, 3}); // would reach the dead world otherwise
    o.SetLayer(3);
    EXPECT_FALSE(o.GetComponent<BoxCollider>()->InWorld());
}

// Every collider records the colliders it hears begin or continue with, as ordered pairs of serials.
TEST(PhysicsInvalidation, EveryStepReportsExactlyTheTouchingPairsWhileStaticCollidersAreEdited) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    Install(engine);
    PairSet reported;
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Collider*> all, statics;
    std::vector<scene::SceneObject*> movers, parents;
    for (int i = 0; i < 8; ++i) {
        parents.push_back(&runtime.CreateObject("Parent"));
        parents.back()->GetTransform().SetPosition({next() * 4 - 2, 0, next() * 4 - 2});
    }
    for (int i = 0; i < 300; ++i) {
        scene::SceneObject& o =
            runtime.CreateObject("Static", i % 5 == 0 ? parents[static_cast<size_t>(i) % 8] : nullptr);
        o.GetTransform().SetPosition({next() * 30 - 15, next() * 2, next() * 30 - 15});
        o.GetTransform().SetRotation(
            glm::angleAxis(next() * 6.28f, glm::normalize(Vector3(next(), 1, next()))));
        Collider* c = nullptr;
        if (i % 3 == 0) {
            auto& box = o.AddComponent<BoxCollider>();
            box.SetSize({0.5f + next(), 0.5f + next(), 1});
            c = &box;
        } else if (i % 3 == 1) {
            auto& sphere = o.AddComponent<SphereCollider>();
            sphere.SetRadius(0.2f + next() * 0.5f);
            c = &sphere;
        } else {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.SetRadius(0.3f);
            c = &capsule;
        }
        c->SetIsTrigger(i % 2 == 0);
        o.AddComponent<PairRecorder>().Out = &reported;
        all.push_back(c);
        statics.push_back(c);
    }
    for (int i = 0; i < 30; ++i) {
        scene::SceneObject& o = runtime.CreateObject("Mover");
        o.GetTransform().SetPosition({next() * 30 - 15, 1, next() * 30 - 15});
        o.AddComponent<Rigidbody>().IsKinematic = true;
        auto& c = o.AddComponent<CapsuleCollider>();
        c.SetRadius(0.4f);
        c.SetIsTrigger(i % 2 == 0);
        o.AddComponent<PairRecorder>().Out = &reported;
        all.push_back(&c);
        movers.push_back(&o);
    }
    int compared = 0;
    for (int step = 0; step < 200; ++step) {
        for (size_t i = 0; i < movers.size(); ++i) {
            const float a = 0.05f * static_cast<float>(step) + static_cast<float>(i);
            scene::Transform& t = movers[i]->GetTransform();
            t.SetPosition(t.Position() + Vector3(std::cos(a), 0, std::sin(a)) * 0.25f);
        }
        // Long-settled statics change in every way the world has to notice.
        if (step >= 20) {
            Collider& c = *statics[static_cast<size_t>(next() * 299.0f)];
            switch (step % 6) {
            case 0:
                c.GetTransform().SetPosition({next() * 30 - 15, next() * 2, next() * 30 - 15});
                break;
            case 1:
                parents[static_cast<size_t>(step) % 8]->GetTransform().SetPosition(
                    {next() * 8 - 4, 0, next() * 8 - 4});
                break;
            case 2:
                if (auto* box = dynamic_cast<BoxCollider*>(&c))
                    box->SetSize({0.5f + 2 * next(), 1, 0.5f + 2 * next()});
                else if (auto* sphere = dynamic_cast<SphereCollider*>(&c))
                    sphere->SetRadius(0.2f + next());
                else
                    static_cast<CapsuleCollider&>(c).SetHeight(1 + 2 * next());
                break;
            case 3:
                c.SetEnabled(!c.Enabled());
                break;
            case 4:
                c.SetCenter({next() - 0.5f, 0, next() - 0.5f});
                break;
            case 5:
                c.SetIsTrigger(!c.IsTrigger());
                break;
            }
        }
        reported.clear();
        engine.Frame(engine.Time().FixedDeltaTime);
        // Only pairs with a body can report, and every body here is a mover's.
        const PairSet expected = TouchingTriggerPairs(all);
        EXPECT_EQ(reported, expected) << "step " << step;
        compared += static_cast<int>(expected.size());
    }
    EXPECT_GT(compared, 500); // the scene really touches
}

} // namespace
} // namespace wh::physics::test
