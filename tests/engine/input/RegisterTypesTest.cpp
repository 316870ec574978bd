// Every key and axis name read from files maps to the key or axis it names.
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace wh::input {
namespace {

// Holds the names of keys and axes to a handwritten table, in both directions. The fixture's
// constructor hands RegisterTypes to RegisterTwice, and since GoogleTest builds a new fixture
// object for each test, that has happened before the test body starts. The body then passes the
// key table to ExpectEnumNames and walks the same table through KeyName and FindKey, so the
// registered names and the lookup functions are held to one list and cannot drift apart unnoticed.
// Axes go through ExpectEnumNames alone.
class InputTypes : public testsupport::RegistrationFixture {
protected:
    InputTypes() { RegisterTwice(RegisterTypes); }
};

TEST_F(InputTypes, EveryKeyAndAxisNameMapsToItsValue) {
    // Each row pairs the text name with its enumerator. The two are spelled alike except for the
    // digits: a C++ identifier cannot start with a digit, so the name "7" belongs to Key::Digit7.
    // The loop below sees only the keys listed here, so a new key needs its own row to be covered
    // by it. The names are string literals, which outlive the vector, so storing bare pointers is
    // enough.
    const std::vector<std::pair<const char*, Key>> keys = {{"A", Key::A},
                                                           {"B", Key::B},
                                                           {"C", Key::C},
                                                           {"D", Key::D},
                                                           {"E", Key::E},
                                                           {"F", Key::F},
                                                           {"G", Key::G},
                                                           {"H", Key::H},
                                                           {"I", Key::I},
                                                           {"J", Key::J},
                                                           {"K", Key::K},
                                                           {"L", Key::L},
                                                           {"M", Key::M},
                                                           {"N", Key::N},
                                                           {"O", Key::O},
                                                           {"P", Key::P},
                                                           {"Q", Key::Q},
                                                           {"R", Key::R},
                                                           {"S", Key::S},
                                                           {"T", Key::T},
                                                           {"U", Key::U},
                                                           {"V", Key::V},
                                                           {"W", Key::W},
                                                           {"X", Key::X},
                                                           {"Y", Key::Y},
                                                           {"Z", Key::Z},
                                                           {"0", Key::Digit0},
                                                           {"1", Key::Digit1},
                                                           {"2", Key::Digit2},
                                                           {"3", Key::Digit3},
                                                           {"4", Key::Digit4},
                                                           {"5", Key::Digit5},
                                                           {"6", Key::Digit6},
                                                           {"7", Key::Digit7},
                                                           {"8", Key::Digit8},
                                                           {"9", Key::Digit9},
                                                           {"Left", Key::Left},
                                                           {"Right", Key::Right},
                                                           {"Up", Key::Up},
                                                           {"Down", Key::Down},
                                                           {"Space", Key::Space},
                                                           {"Enter", Key::Enter},
                                                           {"Escape", Key::Escape},
                                                           {"Tab", Key::Tab},
                                                           {"Backspace", Key::Backspace},
                                                           {"LeftShift", Key::LeftShift},
                                                           {"RightShift", Key::RightShift},
                                                           {"LeftControl", Key::LeftControl},
                                                           {"RightControl", Key::RightControl},
                                                           {"LeftAlt", Key::LeftAlt},
                                                           {"RightAlt", Key::RightAlt},
                                                           {"F1", Key::F1},
                                                           {"F2", Key::F2},
                                                           {"F3", Key::F3},
                                                           {"F4", Key::F4},
                                                           {"F5", Key::F5},
                                                           {"F6", Key::F6},
                                                           {"F7", Key::F7},
                                                           {"F8", Key::F8},
                                                           {"F9", Key::F9},
                                                           {"F10", Key::F10},
                                                           {"F11", Key::F11},
                                                           {"F12", Key::F12}};
    ExpectEnumNames<Key>("Key", keys);
    // The type name given here is "InputAxis" while the C++ type is Axis, so renaming one does not
    // rename the other. The pairs are written in place because the loop below does not need them.
    ExpectEnumNames<Axis>("InputAxis", {{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});
    // Scripts and logs use the same names.
    for (const auto& [name, key] : keys) {
        // Wrapping the name in a string_view makes this a comparison of characters. EXPECT_EQ on
        // two plain char pointers would compare addresses, and equal text could then fail.
        EXPECT_EQ(KeyName(key), std::string_view(name));
        // The reverse direction: "Left" has to give Key::Left. An empty result equals no key, so
        // an unknown name fails the check without being dereferenced, and the streamed name tells
        // which row it was. EXPECT_EQ does not stop the test, so one run reports every bad row.
        EXPECT_EQ(FindKey(name), key) << name;
    }
    // The enumerator's own spelling is not a name: Key::Digit7 is found as "7", and "Digit7" has
    // to come back empty. A lookup that also accepted C++ identifiers would pass the whole loop
    // above and fail only here.
    EXPECT_EQ(FindKey("Digit7"), std::nullopt);
}

} // namespace
} // namespace wh::input
