// Handles kept past their owner (world, scene runtime, tween manager, routine runner, engine) read null,
// and every operation on them leaves the owner that came after untouched, wherever that owner lives.
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace wh {
namespace {

struct Health {
    int Value = 0;
};
struct Coin : scene::Behaviour {
    int Value = 0;
};
struct Magnet : scene::Behaviour {
    float Pull = 0;
};

// Every kind of handle owner at once, built on its own (no engine) so that it can be rebuilt in place.
struct Owners {
    Clock Time;
    ecs::World World;
    scene::Runtime Runtime;
    tween::TweenManager Tweens;
    routines::RoutineRunner Routines{Time};
};

// The same owners installed on an engine.
struct EngineOwners {
    Engine TheEngine;
    ecs::World World;
    scene::Runtime& Runtime = scene::Runtime::Install(TheEngine);
    tween::TweenManager& Tweens = tween::TweenManager::Install(TheEngine);
    routines::RoutineRunner& Routines = routines::RoutineRunner::Install(TheEngine);
};

struct Access {
    ecs::World& World;
    scene::Runtime& Runtime;
    tween::TweenManager& Tweens;
    routines::RoutineRunner& Routines;
};
template <class O> Access AccessTo(O& o) {
    return {o.World, o.Runtime, o.Tweens, o.Routines};
}

// One handle made in an owner: whether it still reads as live, every operation a caller could make on it,
// and (for the handle made in the owner that came later) whether its target is as it was made.
struct Probe {
    std::function<bool()> Live;
    std::function<void()> Operate;
    std::function<bool()> Intact;
};

struct Row {
    const char* Name;
    // `later`: made in the owner that replaced the first one; the same first slots are taken, so a handle
    // that ignored its owner would name this target.
    Probe (*Make)(Access owners, bool later);
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"entity",
         [](Access o, bool) {
             ecs::Entity e = o.World.NewEntity();
             e.Get<Health>().Value = 5;
             ecs::World* world = &o.World;
             return Probe{[e] { return e.IsAlive() || e.Has<Health>() || e.Owner() != nullptr; },
                          [e] {
                              e.Del<Health>();
                              e.Destroy();
                          },
                          [e, world] {
                              return e.IsAlive() && e.Owner() == world && e.Get<Health>().Value == 5 &&
                                     world->EntityCount() == 1;
                          }};
         }},
        {"object ref",
         [](Access o, bool) {
             scene::ObjectRef ref = o.Runtime.CreateObject("kept");
             scene::Runtime* runtime = &o.Runtime;
             return Probe{
                 [ref] { return static_cast<bool>(ref) || ref.Get() != nullptr; },
                 [ref] {
                     if (scene::SceneObject* object = ref.Get()) scene::Destroy(*object);
                 },
                 [ref, runtime] { return ref && !ref->IsDestroyed() && runtime->ObjectCount() == 1; }};
         }},
        {"transform ref",
         [](Access o, bool) {
             scene::TransformRef ref = &o.Runtime.CreateObject("placed");
             return Probe{[ref] { return static_cast<bool>(ref) || ref.Get() != nullptr; },
                          [ref] {
                              if (scene::Transform* t = ref.Get()) t->SetPosition({9, 9, 9});
                          },
                          [ref] { return ref && ref->Position() == Vector3(0, 0, 0); }};
         }},
        {"behaviour ref",
         [](Access o, bool later) {
             scene::SceneObject& object = o.Runtime.CreateObject("holder");
             if (later) {
                 // Another type in the same slot: a handle that ignored its runtime would return it as a
                 // Coin.
                 scene::Ref<Magnet> magnet = &object.AddComponent<Magnet>();
                 magnet->Pull = 3;
                 return Probe{[magnet] { return static_cast<bool>(magnet); },
                              [magnet] {
                                  if (Magnet* m = magnet.Get()) scene::Destroy(*m);
                              },
                              [magnet] { return magnet && magnet->Pull == 3 && !magnet->IsDestroyed(); }};
             }
             scene::Ref<Coin> coin = &object.AddComponent<Coin>();
             return Probe{[coin] { return static_cast<bool>(coin) || coin.Get() != nullptr; },
                          [coin] {
                              if (Coin* c = coin.Get()) {
                                  c->Value = 7;
                                  scene::Destroy(*c);
                              }
                          },
                          [coin] { return static_cast<bool>(coin); }};
         }},
        {"tween",
         [](Access o, bool) {
             auto value = std::make_shared<float>(0.0f);
             tween::Tween t =
                 o.Tweens.Float([value] { return *value; }, [value](float v) { *value = v; }, 1, 2);
             tween::TweenManager* tweens = &o.Tweens;
             return Probe{
                 [t] { return t.IsActive() || t.IsPlaying() || static_cast<bool>(t) || t.Duration() != 0; },
                 [t]() mutable {
                     t.SetDelay(3).SetLoops(4).SetEase(tween::Ease::InBack).Pause();
                     t.Kill(true);
                     t.Kill();
                 },
                 [t, tweens] { return t.IsPlaying() && t.Duration() == 2 && tweens->ActiveCount() == 1; }};
         }},
        {"sequence",
         [](Access o, bool) {
             tween::Sequence s = o.Tweens.CreateSequence();
             s.AppendInterval(1);
             return Probe{[s] { return s.IsActive() || s.Duration() != 0; },
                          [s]() mutable {
                              s.AppendInterval(5).Append(tween::Tween()).AppendCallback([] {}).Insert(1, s);
                              s.Kill(true);
                          },
                          [s] { return s.IsActive() && s.Duration() == 1; }};
         }},
        {"routine",
         [](Access o, bool) {
             scene::SceneObject& object = o.Runtime.CreateObject("runner");
             const scene::Behaviour& owner = object.AddComponent<Coin>();
             auto steps = std::make_shared<int>(0);
             routines::Routine r = o.Routines.Start(owner, [steps] {
                 ++*steps;
                 return routines::Wait::Frame();
             });
             return Probe{[r] { return r.IsRunning(); },
                          [r]() mutable {
                              r.Wait(1).Then([] {}).WaitFrame();
                              r.Stop();
                          },
                          [r, steps] { return r.IsRunning() && *steps == 1; }};
         }},
    };
    return rows;
}

void Check(const Row& row, const Probe& old, const Probe& later) {
    SCOPED_TRACE(row.Name);
    EXPECT_FALSE(old.Live());
    old.Operate();
    EXPECT_FALSE(old.Live());
    EXPECT_TRUE(later.Intact()) << "an operation on a stale handle reached the newer owner";
}

TEST(HandleLifetime, HandlesOfADestroyedOwnerReadNull) {
    for (const Row& row : Rows()) {
        auto first = std::make_unique<Owners>();
        const Probe old = row.Make(AccessTo(*first), false);
        ASSERT_TRUE(old.Live()) << row.Name;
        first.reset();
        Owners second;
        Check(row, old, row.Make(AccessTo(second), true));
    }
}

TEST(HandleLifetime, HandlesReadNullWhenTheNewOwnerSitsAtTheSameAddress) {
    for (const Row& row : Rows()) {
        alignas(Owners) unsigned char storage[sizeof(Owners)];
        Owners* first = new (storage) Owners();
        const Probe old = row.Make(AccessTo(*first), false);
        first->~Owners();
        Owners* second = new (storage) Owners();
        ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
        Check(row, old, row.Make(AccessTo(*second), true));
        second->~Owners();
    }
}

TEST(HandleLifetime, HandlesReadNullAfterHundredsOfLaterOwners) {
    for (const Row& row : Rows()) {
        auto first = std::make_unique<Owners>();
        const Probe old = row.Make(AccessTo(*first), false);
        first.reset();
        for (int i = 0; i < 300; ++i) {
            Owners passing;
            row.Make(AccessTo(passing), false);
        }
        Owners last;
        Check(row, old, row.Make(AccessTo(last), true));
    }
}

TEST(HandleLifetime, HandlesReadNullAcrossEngines) {
    for (const Row& row : Rows()) {
        auto first = std::make_unique<EngineOwners>();
        const Probe old = row.Make(AccessTo(*first), false);
        first.reset();
        EngineOwners second;
        Check(row, old, row.Make(AccessTo(second), true));
    }
}

TEST(HandleLifetime, HandlesOfALiveOwnerStillWork) {
    for (const Row& row : Rows()) {
        Owners owners;
        const Probe probe = row.Make(AccessTo(owners), true);
        EXPECT_TRUE(probe.Live()) << row.Name;
        EXPECT_TRUE(probe.Intact()) << row.Name;
    }
}

TEST(HandleLifetime, EntitiesStaySmall) {
    EXPECT_EQ(sizeof(ecs::Entity), 12u);
}

} // namespace
} // namespace wh
