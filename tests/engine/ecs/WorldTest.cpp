#include "engine/ecs/Ecs.h"

#include <gtest/gtest.h>

namespace wh::ecs {
namespace {
struct Position { float X = 0, Y = 0, Z = 0; };
struct Tag {};
TEST(World, GetOrAddAndDelete) {
    World world;
    Entity e = world.NewEntity();
    e.Get<Position>().X = 3;
    e.Get<Tag>();
    EXPECT_TRUE(e.Has<Tag>());
    Filter<Inc<Position>, Exc<Tag>> filter(world);
    EXPECT_EQ(filter.Count(), 0);
    e.Del<Tag>();
    EXPECT_EQ(filter.Count(), 1);
    for (int i : filter) EXPECT_EQ(filter.Get1(i).X, 3);
    e.Del<Position>();
    EXPECT_FALSE(e.IsAlive());
}
} // namespace
} // namespace wh::ecs
namespace wh::ecs {
namespace {
struct Time { float Dt = 0; };
struct MoveSystem : IInitSystem, IRunSystem {
    void Inject(Injector& in) override { in(_time)(_world)(_filter); }
    void Init() override {}
    void Run() override {
        for (int i : _filter) _filter.Get1(i).X += _time->Dt;
    }
    Time* _time = nullptr;
    World* _world = nullptr;
    Filter<Inc<Position>> _filter;
};
TEST(Systems, Compiles) {
    World world;
    Time time{1};
    Systems systems(world);
    auto nested = std::make_unique<Systems>(world, "nested");
    nested->Add<MoveSystem>().OneFrame<Tag>();
    systems.Add(std::move(nested)).Inject(time);
    systems.Init();
    world.NewEntity().Get<Position>();
    systems.Run();
    EXPECT_EQ(world.GetFilter<Inc<Position>>().Get1(0).X, 1);
}
} // namespace
} // namespace wh::ecs
