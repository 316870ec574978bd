/*
 * Checks that names registered for types and fields lead to the right members, and that
 * registering twice or late does no harm. The first part uses a bare Registry with its own small
 * types, all entered by RegisterMovers, and writes fields through type-erased pointers before
 * reading them back as plain members. The second part uses the shared fixture and reaches the
 * fields through files, the store and a scene.
 */
#include "engine/serial/Registry.h"

#include "SerialFixture.h"

#include <gtest/gtest.h>

namespace wh::serial {
namespace {

// The values start at 1, so a lookup that confused an enum's value with its position in the list
// would give the wrong name.
enum class Side { Left = 1, Right = 2 };

struct Waypoint {
    Vector3 Position{0, 0, 0};
    scene::ObjectRef Target;
};

// Speed and Drift are neighbours of the same type, so a swapped registration would still compile
// and shows up just in the values.
class Mover : public scene::Behaviour {
public:
    float Speed = 1;
    float Drift = 0;
    std::vector<Waypoint> Points;
    Side Start = Side::Left;
};

class Follower : public Mover {
public:
    // _lead is private, and a static member may name it where outside code could not. Registering
    // the type calls this function, so RegisterMovers doesn't list the field or the base.
    static void Reflect(TypeInfo<Follower>& t) { t.Base<Mover>().Field("_lead", &Follower::_lead); }
    scene::Ref<Mover> Lead() const { return _lead; }

private:
    scene::Ref<Mover> _lead;
};

// A separate type from the Config used by the file test at the end, which has a Next field instead
// of Parent.
class Config : public StoredAsset {
public:
    int Lives = 3;
    AssetRef<Config> Parent;
};

void RegisterMovers(Registry& r) {
    // The derived type is registered before its base: field lists resolve on first use.
    r.Behaviour<Follower>("Follower");
    // Points and Start use Waypoint and Side, which are registered further down, so the order of
    // these calls is free for field types too.
    r.Behaviour<Mover>("Mover")
        .Field("Speed", &Mover::Speed)
        .Field("Drift", &Mover::Drift)
        .Field("Points", &Mover::Points)
        .Field("Start", &Mover::Start);
    r.Record<Waypoint>("Waypoint").Field("Position", &Waypoint::Position).Field("Target", &Waypoint::Target);
    r.Enum<Side>("Side", {{"Left", Side::Left}, {"Right", Side::Right}});
    r.Asset<Config>("Config").Field("Lives", &Config::Lives).Field("Parent", &Config::Parent);
}

TEST(Registry, FieldsWrittenThroughTheRegistryLandInTheirMembersWithBasesAndReflect) {
    Registry r;
    RegisterMovers(r);
    const TypeRecord* follower = r.Find("Follower");
    ASSERT_NE(follower, nullptr);
    EXPECT_TRUE(follower->HoldsReferences());
    // Config has an AssetRef, yet it doesn't count: the question is about references to scene
    // objects and components, not to assets.
    EXPECT_FALSE(r.Find("Config")->HoldsReferences());

    std::unique_ptr<scene::Behaviour> b = follower->NewBehaviour();
    // Value needs the address of the object as its registered type, which SelfOf derives from the
    // Behaviour pointer. The inherited fields are reached through the same pointer.
    void* self = follower->SelfOf(b.get());
    follower->FindField("Speed")->Value<float>(self) = 4.5f;
    follower->FindField("Drift")->Value<float>(self) = -0.25f;
    follower->FindField("Start")->Value<Side>(self) = Side::Right;
    follower->FindField("Points")->Value<std::vector<Waypoint>>(self).push_back({{1, 2, 3}, {}});
    auto& f = *static_cast<Follower*>(b.get());
    EXPECT_EQ(f.Speed, 4.5f);
    EXPECT_EQ(f.Drift, -0.25f);
    EXPECT_EQ(f.Start, Side::Right);
    ASSERT_EQ(f.Points.size(), 1u);
    EXPECT_EQ(f.Points[0].Position.y, 2.0f);
    EXPECT_NE(follower->FindField("_lead"), nullptr); // Reflect was called
    // The argument is a plain Behaviour by its static type, so the lookup has to go by the type of
    // the actual object.
    EXPECT_EQ(r.TypeOf(*b), follower);

    int64_t v = 0;
    EXPECT_TRUE(r.Find<Side>()->EnumValue("Right", v));
    EXPECT_EQ(v, 2);
    EXPECT_EQ(*r.Find<Side>()->EnumName(1), "Left");
}

// Repeating an identical registration is allowed, including a second Base<Mover> on top of the one
// Reflect adds. The record keeps its address, and the counts of fields, types and enum values stay
// the same. Repeats that differ abort instead, as the death tests show.
TEST(Registry, RegisteringAgainChangesNothing) {
    Registry r;
    RegisterMovers(r);
    const TypeRecord* follower = r.Find("Follower");
    const size_t fields = follower->Fields().size();
    const size_t types = r.All().size();
    RegisterMovers(r);
    r.Behaviour<Follower>("Follower").Base<Mover>();
    EXPECT_EQ(r.Find("Follower"), follower);
    EXPECT_EQ(follower->Fields().size(), fields);
    EXPECT_EQ(r.All().size(), types);
    EXPECT_EQ(r.Find<Side>()->EnumValues().size(), 2u);
}

TEST(Registry, AFieldListHandedOutStaysValidAfterALaterRegistration) {
    Registry r;
    RegisterMovers(r);
    // Held by reference, not copied, so the checks below read the list that was handed out before
    // the new registration.
    const std::vector<FieldInfo>& before = r.Find("Follower")->Fields();
    const FieldInfo* speed = r.Find("Follower")->FindField("Speed");
    struct Extra {
        int Value = 0;
    };
    r.Record<Extra>("Extra").Field("Value", &Extra::Value); // a new version: lists resolve again
    // Asking again makes the registry resolve the list anew, the moment at which the old one could
    // be lost.
    const std::vector<FieldInfo>& after = r.Find("Follower")->Fields();
    ASSERT_EQ(before.size(), after.size());
    // Index 0 is Speed because the fields of the base come before Follower's own _lead.
    EXPECT_EQ(before[0].Name, "Speed"); // read after the re-resolve: still the old, intact list
    EXPECT_EQ(speed->Name, "Speed");
}

} // namespace
} // namespace wh::serial

namespace wh::serial::testing {
namespace {

// The fixture's registrations read from one file: each value is distinct, so a field registered against
// the wrong member shows.
TEST_F(SerialTest, EveryFixtureFieldReadFromAFileLandsInItsMember) {
    Write("config/Settings.json", R"({"type": "Config", "Lives": 9, "Next": {"asset": "config/Other"}})");
    Write("config/Other.json", R"({"type": "Config", "Lives": 4})");
    // B refers to object 3 before the file has defined it, so references can be linked only after
    // the objects exist. Any takes an asset here, whereas in the reader's scene test it took a
    // component.
    Write("levels/One.json", R"({"objects": [
        {"id": 1, "name": "A", "components": [{"type": "Pickup", "Max": 21, "Count": 22, "Regen": 2.5,
            "Precise": 0.125, "Alive": false, "Label": "lbl", "Facing": "Right", "Tint": "#336699",
            "Size": [1, 2], "Offset": [3, 4, 5], "Extra": [6, 7, 8, 9], "Turn": [0, 90, 0], "Steps": [10, 11],
            "Value": 23}]},
        {"id": 2, "name": "B", "components": [{"type": "Linker", "Target": {"ref": 1}, "Anchor": {"ref": 3},
            "Vital": {"ref": 1}, "List": [{"ref": 3}, {"ref": 1}], "Path": [{"Position": [1, 1, 2], "Target": {"ref": 3}}],
            "Any": {"asset": "config/Settings"}, "Settings": {"asset": "config/Other"}}]},
        {"id": 3, "name": "C"}]})");
    scene::Scene scene("One", -1);
    std::string error;
    ASSERT_TRUE(store->ReadScene("levels/One.json", scene, error)) << error;
    scene::SceneObject* a = scene.Roots()[0];
    scene::SceneObject* c = scene.Roots()[2];
    auto* p = a->GetComponent<Pickup>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Max, 21);
    EXPECT_EQ(p->Count, 22u);
    EXPECT_FLOAT_EQ(p->Regen, 2.5f);
    EXPECT_DOUBLE_EQ(p->Precise, 0.125);
    EXPECT_FALSE(p->Alive);
    EXPECT_EQ(p->Label, "lbl");
    EXPECT_EQ(p->Facing, Side::Right);
    // 0x66 / 255 is 0.4. The neighbouring channels, 0x33 and 0x99, would give 0.2 and 0.6, so a
    // mix-up of channels can't pass.
    EXPECT_FLOAT_EQ(p->Tint.G, 0x66 / 255.0f);
    EXPECT_EQ(p->Size, Vector2(1, 2));
    EXPECT_EQ(p->Offset, Vector3(3, 4, 5));
    EXPECT_EQ(p->Extra, Vector4(6, 7, 8, 9));
    EXPECT_NEAR(math::ToEuler(p->Turn).y, 90, 1e-3);
    EXPECT_EQ(p->Steps, (std::vector<int>{10, 11}));
    EXPECT_EQ(p->Value, 23);

    auto* l = scene.Roots()[1]->GetComponent<Linker>();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Target.Get(), a);
    // Anchor holds a transform, so the object it belongs to is compared.
    EXPECT_EQ(&l->Anchor.Get()->Object(), c);
    EXPECT_EQ(l->Vital.Get(), p);
    ASSERT_EQ(l->List.size(), 2u);
    EXPECT_EQ(l->List[0].Get(), c);
    EXPECT_EQ(l->List[1].Get(), a);
    ASSERT_EQ(l->Path.size(), 1u);
    EXPECT_EQ(l->Path[0].Position, Vector3(1, 1, 2));
    EXPECT_EQ(l->Path[0].Target.Get(), c);
    // Find is enough because reading the scene already loaded both assets through the references
    // in B.
    auto* settings = dynamic_cast<Config*>(store->Find("config/Settings"));
    auto* other = dynamic_cast<Config*>(store->Find("config/Other"));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(l->Any.Asset, settings);
    EXPECT_EQ(l->Settings.Get(), other);
    EXPECT_EQ(settings->Lives, 9);
    // Other is reached by two routes, through Settings and straight from the component, and both
    // must end at the same object.
    EXPECT_EQ(settings->Next.Get(), other);
}

} // namespace
} // namespace wh::serial::testing
