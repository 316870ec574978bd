#include "engine/serial/Registry.h"

#include <gtest/gtest.h>

namespace wh::serial {
namespace {

enum class Side { Left = 1, Right = 2 };

struct Waypoint {
    Vector3 Position{0, 0, 0};
    scene::ObjectRef Target;
};

class Mover : public scene::Behaviour {
public:
    float Speed = 1;
    std::vector<Waypoint> Points;
    Side Start = Side::Left;
};

class Follower : public Mover {
public:
    static void Reflect(TypeInfo<Follower>& t) { t.Base<Mover>().Field("_lead", &Follower::_lead); }
    scene::Ref<Mover> Lead() const { return _lead; }

private:
    scene::Ref<Mover> _lead;
};

class Config : public StoredAsset {
public:
    int Lives = 3;
    AssetRef<Config> Parent;
};

TEST(Registry, FieldListsIncludeBasesFirstAndReflectIsCalled) {
    Registry r;
    // The derived type is registered before its base: field lists resolve on first use.
    r.Behaviour<Follower>("Follower");
    r.Behaviour<Mover>("Mover")
        .Field("Speed", &Mover::Speed)
        .Field("Points", &Mover::Points)
        .Field("Start", &Mover::Start);
    r.Record<Waypoint>("Waypoint").Field("Position", &Waypoint::Position).Field("Target", &Waypoint::Target);
    r.Enum<Side>("Side", {{"Left", Side::Left}, {"Right", Side::Right}});
    r.Asset<Config>("Config").Field("Lives", &Config::Lives).Field("Parent", &Config::Parent);

    const TypeRecord* follower = r.Find("Follower");
    ASSERT_NE(follower, nullptr);
    ASSERT_EQ(follower->Fields().size(), 4u);
    EXPECT_EQ(follower->Fields()[0].Name, "Speed");
    EXPECT_EQ(follower->Fields()[3].Name, "_lead");
    EXPECT_TRUE(follower->HoldsReferences());
    EXPECT_FALSE(r.Find("Config")->HoldsReferences());

    std::unique_ptr<scene::Behaviour> b = follower->NewBehaviour();
    void* self = follower->SelfOf(b.get());
    *static_cast<float*>(follower->FindField("Speed")->In(self)) = 4.5f;
    EXPECT_EQ(static_cast<Follower*>(b.get())->Speed, 4.5f);
    EXPECT_EQ(r.TypeOf(*b), follower);

    int64_t v = 0;
    EXPECT_TRUE(r.Find<Side>()->EnumValue("Right", v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(*r.Find<Side>()->EnumName(1), "Left");
}

} // namespace
} // namespace wh::serial

#include "engine/serial/AssetStore.h"

namespace wh::serial {
namespace {

TEST(AssetStore, StoresDestroyedInAnyOrderNeverLeaveADeadCopierInUse) {
    scene::BehaviourCopier* const before = scene::GetBehaviourCopier();
    Registry registry;
    auto first = std::make_unique<AssetStore>("assets", registry);
    scene::BehaviourCopier* const firstCopier = scene::GetBehaviourCopier();
    auto second = std::make_unique<AssetStore>("assets", registry);
    scene::BehaviourCopier* const secondCopier = scene::GetBehaviourCopier();
    EXPECT_NE(firstCopier, before);
    EXPECT_NE(secondCopier, firstCopier);
    first.reset(); // the older store goes first
    EXPECT_EQ(scene::GetBehaviourCopier(), secondCopier);
    second.reset();
    EXPECT_EQ(scene::GetBehaviourCopier(), before) << "the first store's destroyed copier came back";
}

} // namespace
} // namespace wh::serial
