// Registration mistakes a module can make; each is a bug in the registering code, so it aborts.
#include "engine/serial/Registry.h"

#include <gtest/gtest.h>

namespace wh::serial {
namespace {

// Speed and Boost share a type, so a field name reused for the other member can be noticed by the
// member alone.
struct Speedy : scene::Behaviour {
    float Speed = 1;
    float Boost = 2;
    int32_t Lane = 0;
};
struct Other : scene::Behaviour {};
struct Derived : Speedy {};
enum class Mode { A, B };

TEST(RegistryDeathTest, OneNameForTwoTypes) {
    Registry r;
    r.Behaviour<Speedy>("Speedy");
    // EXPECT_DEATH runs the statement in a child process and matches its error output, so the
    // abort doesn't end the test run.
    EXPECT_DEATH(r.Behaviour<Other>("Speedy"), "type name registered twice");
}

TEST(RegistryDeathTest, OneTypeUnderTwoNames) {
    Registry r;
    r.Behaviour<Speedy>("Speedy");
    EXPECT_DEATH(r.Behaviour<Speedy>("Fast"), "type registered twice under different names");
}

TEST(RegistryDeathTest, OneTypeAsTwoKinds) {
    Registry r;
    r.Record<Speedy>("Speedy");
    EXPECT_DEATH(r.Behaviour<Speedy>("Speedy"), "type registered twice under different names");
}

TEST(RegistryDeathTest, OneFieldNameForTwoMembers) {
    Registry r;
    r.Behaviour<Speedy>("Speedy").Field("Speed", &Speedy::Speed);
    EXPECT_DEATH(r.Behaviour<Speedy>("Speedy").Field("Speed", &Speedy::Boost), "field registered twice");
}

TEST(RegistryDeathTest, OneFieldAgainWithAnotherRange) {
    Registry r;
    r.Behaviour<Speedy>("Speedy").Field("Lane", &Speedy::Lane, {0, 3, "a lane"});
    // The range is part of a field's registration: the same member with an upper limit of 4
    // instead of 3 is a conflict, not an update.
    EXPECT_DEATH(r.Behaviour<Speedy>("Speedy").Field("Lane", &Speedy::Lane, {0, 4, "a lane"}),
                 "field registered twice");
}

TEST(RegistryDeathTest, EmptyRange) {
    Registry r;
    EXPECT_DEATH(r.Behaviour<Speedy>("Speedy").Field("Lane", &Speedy::Lane, {3, 2, "a lane"}),
                 "the range is empty");
}

TEST(RegistryDeathTest, EnumAgainWithOtherValues) {
    Registry r;
    r.Enum<Mode>("Mode", {{"A", Mode::A}, {"B", Mode::B}});
    EXPECT_DEATH(r.Enum<Mode>("Mode", {{"A", Mode::A}}), "enum registered twice with different values");
}

TEST(RegistryDeathTest, BaseThatWasNeverRegistered) {
    Registry r;
    // Naming an unregistered base is accepted at this point. The abort comes when the field list
    // is first asked for, which leaves room to register the base later.
    r.Behaviour<Derived>("Derived").Base<Speedy>();
    EXPECT_DEATH(r.Find("Derived")->Fields(), "Base<B>\\(\\) names a type that was never registered");
}

TEST(RegistryDeathTest, FieldReadAsAnotherType) {
    Registry r;
    r.Behaviour<Speedy>("Speedy").Field("Speed", &Speedy::Speed);
    Speedy s;
    const FieldInfo* speed = r.Find("Speedy")->FindField("Speed");
    EXPECT_EQ(speed->Value<float>(&s), 1.0f);
    // float and int32_t have the same size, so a check by size alone would let this read through.
    EXPECT_DEATH(speed->Value<int32_t>(&s), "field read as a type it is not");
}

} // namespace
} // namespace wh::serial
