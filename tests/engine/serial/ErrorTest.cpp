/*
 * Feeds broken asset files to the store and checks the exact error text and that the failure
 * leaves no trace. Two functions build tables of cases, one for mistakes in content and one for
 * size and nesting limits, and a single parameterised test runs both. For each case it writes the
 * files, loads something valid first, attempts the bad load, then compares the message and the
 * object and cache counts. Two separate tests cover the catalog, whose entries must stay under the
 * asset folder and whose own errors must name the entry.
 */
#include "SerialFixture.h"

#include "engine/scene/SceneObject.h"

#include <utility>

namespace wh::serial::testing {
namespace {

// One failing load: the files to write, how to load "levels/Bad", and the message that must come
// back. The files may include valid helpers as well as the broken one.
struct BadCase {
    // Also becomes the last part of the test's name, so it must be unique within its table and
    // hold only letters and digits.
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files; // path under assets/, text
    bool AsTemplate; // load "levels/Bad" as a template, else as a scene
    // Compared as a whole, so any change of wording, path or column in the reader's messages has
    // to be repeated here.
    std::string Error;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name for a
// parameter, in place of a dump of its contents.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.Name;
}

// A helper template that loads fine, so that cases can show that a failure also drops it again.
const std::pair<std::string, std::string> kGoodCoin{
    "templates/Coin.json", R"({"objects": [{"id": 1, "name": "Coin", "components": [{"type": "Pickup"}]},
                                           {"id": 2, "parent": 1}]})"};

// A message names the file, then the place as a slash-separated path, then the problem. Indices
// count from 0: "/objects/1/components/0/type" is the type of the first component of the second
// object. For an unknown key or field the path ends in the offending key itself, while for a
// missing key it ends at the object that lacks it.
std::vector<BadCase> Cases() {
    // The prefix shared by most messages. Malformed JSON cases cut off its last two characters
    // because the text they append starts with the same ": ".
    const std::string f = "assets/levels/Bad.json: ";
    // Errors found in a file that another one pulled in start with the inner file and then add
    // where it was used, innermost first, as "(instanced at ...)" for templates or "(referenced at
    // ...)" for stored assets. Only TemplateWithTwoRoots sets the template flag, since the rule of
    // one root is a rule for templates. The cases that list kGoodCoin either override or instance
    // it, or use it as an asset of the wrong type; its object 2 has no components, which
    // OverrideOfMissingComponent relies on.
    return {
        {"MalformedJson",
         {{"levels/Bad.json", "{\"objects\": [\n  {\"id\": 1,,}\n]}"}},
         false,
         f.substr(0, f.size() - 2) +
             ": malformed JSON at line 2, column 12: syntax error while parsing object key - unexpected ','; "
             "expected string literal"},
        {"NotAnObjectTree",
         {{"levels/Bad.json", R"([1, 2])"}},
         false,
         f + "expected an object with an \"objects\" list, got [1,2]"},
        {"UnknownTopLevelKey",
         {{"levels/Bad.json", R"({"objects": [], "object": []})"}},
         false,
         f + "/object: unknown key \"object\""},
        {"UnknownComponentType",
         {{"levels/Bad.json", R"({"objects": [{"id": 1}, {"id": 2, "components": [{"type": "Helth"}]}]})"}},
         false,
         f + "/objects/1/components/0/type: unknown component type \"Helth\""},
        {"NotAComponentType",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "components": [{"type": "Config"}]}]})"}},
         false,
         f + "/objects/0/components/0/type: \"Config\" is not a component type"},
        {"UnknownField",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "components": [{"type": "Health", "Maxx": 1}]}]})"}},
         false,
         f + "/objects/0/components/0/Maxx: unknown field \"Maxx\" of Health"},
        {"WrongValueType",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1}, {"id": 2, "components": [{"type": "Health", "Max": "ten"}]}]})"}},
         false,
         f + "/objects/1/components/0/Max: expected an integer, got \"ten\""},
        {"IntegerOutOfRange",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Health", "Max": 3000000000}]}]})"}},
         false,
         f + "/objects/0/components/0/Max: expected an integer from -2147483648 to 2147483647, got "
             "3000000000"},
        {"FloatOutOfRange",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Health", "Regen": 1e40}]}]})"}},
         false,
         f + "/objects/0/components/0/Regen: expected a number from -3.4e38 to 3.4e38, got 1e+40"},
        {"VectorComponentOutOfRange",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "transform": {"position": [0, -1e39, 0]}}]})"}},
         false,
         f + "/objects/0/transform/position: expected [x, y, z], got [0,-1e+39,0]"},
        {"WrongElementInList",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Health", "Steps": [1, 2.5]}]}]})"}},
         false,
         f + "/objects/0/components/0/Steps/1: expected an integer, got 2.5"},
        {"WrongVectorSize",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "transform": {"position": [1, 2]}}]})"}},
         false,
         f + "/objects/0/transform/position: expected [x, y, z], got [1,2]"},
        {"BadColour",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Health", "Tint": "#12345g"}]}]})"}},
         false,
         f + "/objects/0/components/0/Tint: expected a colour [r, g, b, a] or \"#rrggbb\", got \"#12345g\""},
        {"DanglingReference",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Linker", "Target": {"ref": 99}}]}]})"}},
         false,
         f + "/objects/0/components/0/Target/ref: reference to id 99, which is not in this file"},
        {"ReferenceToMissingComponent",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "name": "Empty"},
                                               {"id": 2, "components": [{"type": "Linker", "Vital": {"ref": 1}}]}]})"}},
         false,
         f + "/objects/1/components/0/Vital: object \"Empty\" has no Health component"},
        {"ReferenceToWrongComponentType",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "components": [{"type": "Linker",
                                    "Vital": {"ref": 1, "component": "Linker"}}]}]})"}},
         false,
         f + "/objects/0/components/0/Vital/component: expected a reference to a Health component, got "
             "Linker"},
        {"EnumNumberOutOfRange",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Health", "Facing": 7}]}]})"}},
         false,
         f + "/objects/0/components/0/Facing: value 7 is out of range for Side (Left = 1, Right = 2)"},
        {"EnumNameUnknown",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Health", "Facing": "Up"}]}]})"}},
         false,
         f + "/objects/0/components/0/Facing: expected a Side (Left = 1, Right = 2), got \"Up\""},
        {"LayerAboveTheLast",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "layer": 32}]})"}},
         false,
         f + "/objects/0/layer: expected a layer from 0 to 31, got 32"},
        {"LayerWrittenAsFloatAboveTheLast",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "layer": 32.0}]})"}},
         false,
         f + "/objects/0/layer: expected a layer from 0 to 31, got 32.0"},
        {"NegativeLayer",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "layer": -1}]})"}},
         false,
         f + "/objects/0/layer: expected a layer from 0 to 31, got -1"},
        {"OverrideLayerAboveTheLast",
         {kGoodCoin,
          {"levels/Bad.json",
           R"({"objects": [{"id": 1, "template": "templates/Coin", "overrides": [{"target": 2, "layer": 32}]}]})"}},
         false,
         f + "/objects/0/overrides/0/layer: expected a layer from 0 to 31, got 32"},
        {"InstanceLayerAboveTheLast",
         {kGoodCoin,
          {"levels/Bad.json", R"({"objects": [{"id": 1, "template": "templates/Coin", "layer": 32}]})"}},
         false,
         f + "/objects/0/layer: expected a layer from 0 to 31, got 32"},
        {"MissingObjectId",
         {{"levels/Bad.json", R"({"objects": [{"id": 1}, {"name": "nameless"}]})"}},
         false,
         f + "/objects/1: missing required key \"id\""},
        {"MissingComponentType",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "components": [{"Max": 1}]}]})"}},
         false,
         f + "/objects/0/components/0: missing required key \"type\""},
        {"MissingObjectsList", {{"levels/Bad.json", R"({})"}}, false, f + "missing required key \"objects\""},
        {"DuplicateId",
         {{"levels/Bad.json", R"({"objects": [{"id": 1}, {"id": 1}]})"}},
         false,
         f + "/objects/1/id: duplicate id 1 (also at /objects/0)"},
        {"UnknownParent",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "parent": 4}]})"}},
         false,
         f + "/objects/0/parent: no object with id 4 in this file"},
        {"ParentCycle",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "parent": 2}, {"id": 2, "parent": 1}]})"}},
         false,
         f + "/objects/0/parent: the parents of object 1 form a cycle"},
        {"UnknownObjectKey",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "postion": [0, 0, 0]}]})"}},
         false,
         f + "/objects/0/postion: unknown key \"postion\""},
        {"TemplateWithTwoRoots",
         {{"levels/Bad.json", R"({"objects": [{"id": 1}, {"id": 7}]})"}},
         true,
         "cannot load \"levels/Bad\": " + f +
             "/objects: a template has exactly one root object, found 2 (ids 1, 7)"},
        {"UnknownTemplate",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, "template": "templates/Nope"}]})"}},
         false,
         f + "/objects/0/template: cannot load \"templates/Nope\": no catalog entry, and no file "
             "assets/templates/Nope.json"},
        {"TemplateCycle",
         {{"templates/A.json", R"({"objects": [{"id": 1, "template": "templates/B"}]})"},
          {"templates/B.json",
           R"({"objects": [{"id": 1}, {"id": 2, "parent": 1, "template": "templates/A"}]})"},
          {"levels/Bad.json", R"({"objects": [{"id": 3, "template": "templates/A"}]})"}},
         false,
         "assets/templates/B.json: /objects/1/template: template instances form a cycle: templates/A -> "
         "templates/B -> templates/A (instanced at assets/templates/A.json: /objects/0/template) (instanced "
         "at " +
             f + "/objects/0/template)"},
        {"ErrorInsideATemplate",
         {kGoodCoin,
          {"templates/Broken.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Health", "Alive": 1}]}]})"},
          {"levels/Bad.json", R"({"objects": [{"id": 1, "template": "templates/Coin"},
                                               {"id": 2, "template": "templates/Broken"}]})"}},
         false,
         "assets/templates/Broken.json: /objects/0/components/0/Alive: expected true or false, got 1 "
         "(instanced at " +
             f + "/objects/1/template)"},
        {"OverrideOfMissingTarget",
         {kGoodCoin,
          {"levels/Bad.json",
           R"({"objects": [{"id": 1, "template": "templates/Coin", "overrides": [{"target": 9, "active": false}]}]})"}},
         false,
         f + "/objects/0/overrides/0/target: the template \"templates/Coin\" has no object with id 9"},
        {"OverrideOfMissingComponent",
         {kGoodCoin, {"levels/Bad.json", R"({"objects": [{"id": 1, "template": "templates/Coin",
                                  "overrides": [{"target": 2, "component": "Pickup", "fields": {"Value": 2}}]}]})"}},
         false,
         f + "/objects/0/overrides/0/component: object 2 of \"templates/Coin\" has no Pickup component"},
        {"OverrideWithBadField",
         {kGoodCoin, {"levels/Bad.json", R"({"objects": [{"id": 1, "template": "templates/Coin",
                                  "overrides": [{"component": "Pickup", "fields": {"Value": true}}]}]})"}},
         false,
         f + "/objects/0/overrides/0/fields/Value: expected an integer, got true"},
        {"AssetPathLeavingTheFolder",
         {{"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Linker", "Settings": {"asset": "../secret"}}]}]})"}},
         false,
         f + "/objects/0/components/0/Settings/asset: cannot load \"../secret\": the address is not a path "
             "under the asset folder"},
        {"AssetOfTheWrongType",
         {kGoodCoin,
          {"levels/Bad.json",
           R"({"objects": [{"id": 1, "components": [{"type": "Linker", "Settings": {"asset": "templates/Coin"}}]}]})"}},
         false,
         f + "/objects/0/components/0/Settings/asset: expected a Config, got a template"},
        {"StoredAssetWithUnknownType",
         {{"config/X.json", R"({"type": "Confg"})"},
          {"levels/Bad.json", R"({"objects": [{"id": 1, "components": [{"type": "Linker",
                                          "Settings": {"asset": "config/X"}}]}]})"}},
         false,
         "assets/config/X.json: /type: unknown stored asset type \"Confg\" (referenced at " + f +
             "/objects/0/components/0/Settings/asset)"},
    };
}

// The limits that keep a file from driving the reader: nesting, template chains, numbers, duplicate keys,
// and quoting of what the file holds (bounded, control characters escaped).
std::vector<BadCase> LimitCases() {
    const std::string f = "assets/levels/Bad.json: ";
    // An unfinished document, open inside the first component of the first object. Each case that
    // uses it appends a field and then closes the component, its list, the object, the object list
    // and the document with "}]}]}", unless the text is meant to break off.
    const std::string component = R"({"objects": [{"id": 1, "components": [{"type": "Health", )";
    std::vector<BadCase> cases;

    // A long path is cut after 16 segments and ends in "/...", so 100000 open brackets do not give
    // a message of that length.
    std::string zeros16;
    for (int i = 0; i < 16; ++i) zeros16 += "/0";
    // Every bracket opens one more level, so the 256th is still accepted and the 257th, at column
    // 257, is refused. The input is never closed, yet the expected error is the depth and not a
    // syntax error, so the limit has to act while the text is being read.
    cases.push_back({"DocumentNestedTooDeep",
                     {{"levels/Bad.json", std::string(100000, '[')}},
                     false,
                     f + zeros16 + "/...: nested deeper than 256 arrays and objects (line 1, column 257)"});

    // Five containers are already open at this point: the document, the object list, the object,
    // the component list and the component.
    const std::string deep = component + R"("Steps": )";
    // With those five open, 251 more brackets reach the limit of 256 and the 252nd breaks it,
    // hence the column deep.size() + 252. The path keeps its 16 segments: five for
    // "/objects/0/components/0/Steps" and eleven for the zeros.
    cases.push_back({"FieldNestedTooDeep",
                     {{"levels/Bad.json", deep + std::string(100000, '[')}},
                     false,
                     f + "/objects/0/components/0/Steps" +
                         [] {
                             std::string zeros;
                             for (int i = 0; i < 11; ++i) zeros += "/0";
                             return zeros;
                         }() +
                         "/...: nested deeper than 256 arrays and objects (line 1, column " +
                         std::to_string(deep.size() + 252) + ")"});

    // T0 instances T1, which instances T2 ... T40.
    std::vector<std::pair<std::string, std::string>> chain;
    // Makes T0 to T39, each a single object that instances the next template. The raw string ends
    // right after the letter T so that the number can be appended to the address.
    for (int i = 0; i < 40; ++i)
        chain.push_back(
            {"templates/T" + std::to_string(i) + ".json",
             R"({"objects": [{"id": 1, "template": "templates/T)" + std::to_string(i + 1) + "\"}]}"});
    // The chain ends in a valid template, so depth is the only thing wrong with it.
    chain.push_back({"templates/T40.json", R"({"objects": [{"id": 1}]})"});
    chain.push_back({"levels/Bad.json", R"({"objects": [{"id": 1, "template": "templates/T0"}]})"});
    // T0 to T31 make up the 32 levels allowed, so the error arises in T31, where T32 would be the
    // 33rd.
    std::string chainError = "assets/templates/T31.json: /objects/0/template: templates nest deeper than 32 "
                             "levels (\"templates/T0\" -> ... -> \"templates/T32\")";
    // The trail of instancing places is shortened too: it does not list T30 down to T8, only the
    // outermost eight templates, from T7 to T0, and then the scene file.
    for (int i = 7; i >= 0; --i)
        chainError += " (instanced at assets/templates/T" + std::to_string(i) + ".json: /objects/0/template)";
    chainError += " (instanced at " + f + "/objects/0/template)";
    cases.push_back({"TemplatesNestedTooDeep", chain, false, chainError});

    // The parents form one chain in which object n hangs under object n - 1, so object n has n - 1
    // ancestors. The JSON itself stays shallow, so the limit on nested arrays and objects does not
    // come into play.
    std::string parents = R"({"objects": [{"id": 1})";
    for (int id = 2; id <= 300; ++id)
        parents += ", {\"id\": " + std::to_string(id) + ", \"parent\": " + std::to_string(id - 1) + "}";
    // Id 257 has 256 ancestors and passes. Id 258 has 257 and fails; it stands at index 257
    // because ids start at 1 and indices at 0.
    cases.push_back({"ParentsNestedTooDeep",
                     {{"levels/Bad.json", parents + "]}"}},
                     false,
                     f + "/objects/257/parent: objects nest deeper than 256 levels of parents in one file"});

    // Both values are valid integers, so only the repetition can be the error; a parser that
    // quietly kept one of them would let the file load.
    const std::string twice = component + R"("Max": 1, "Max": 2}]}]})";
    // The column is that of the second "Max", which is why rfind is used; adding 1 turns the
    // offset into a column counted from 1.
    cases.push_back({"DuplicateKey",
                     {{"levels/Bad.json", twice}},
                     false,
                     f + "/objects/0/components/0/Max: duplicate key \"Max\" (line 1, column " +
                         std::to_string(twice.rfind("\"Max\"") + 1) + ")"});

    cases.push_back({"TrailingText",
                     {{"levels/Bad.json", "{\"objects\": []}\n  x"}},
                     false,
                     f.substr(0, f.size() - 2) +
                         ": malformed JSON at line 2, column 3: text after the end of the document - invalid "
                         "literal; expected end of input"});
    // The first document takes 15 characters and a space follows, which puts the second opening
    // brace at column 17.
    cases.push_back({"SecondDocument",
                     {{"levels/Bad.json", R"({"objects": []} {"objects": []})"}},
                     false,
                     f.substr(0, f.size() - 2) +
                         ": malformed JSON at line 1, column 17: text after the end of the document - "
                         "unexpected '{'; expected end of input"});

    // 1e400 is well-formed JSON but exceeds the largest double, about 1.7e308, so the refusal has
    // to come from a range check and not from the syntax.
    const std::string huge = component + R"("Regen": 1e400}]}]})";
    cases.push_back(
        {"NumberBeyondADouble",
         {{"levels/Bad.json", huge}},
         false,
         f +
             "/objects/0/components/0/Regen: the number 1e400 is out of range: numbers in a file lie "
             "between -1.7e308 and 1.7e308 (line 1, column " +
             std::to_string(huge.find("1e400") + 1) + ")"});
    // Written as a plain integer with 401 digits, so it shows that the range check does not depend
    // on an exponent, and that a long number is cut when quoted.
    const std::string longNumber = component + R"("Precise": -1)" + std::string(400, '0') + "}]}]}";
    // Quoted text is cut to 77 characters plus "...", 80 in all. Here the 77 are "-1" and 75
    // zeros.
    cases.push_back({"LongIntegerBeyondADouble",
                     {{"levels/Bad.json", longNumber}},
                     false,
                     f + "/objects/0/components/0/Precise: the number -1" + std::string(75, '0') +
                         "... is out of range: numbers in a file lie between -1.7e308 and 1.7e308 (line 1, "
                         "column " +
                         std::to_string(longNumber.find("-1") + 1) + ")"});
    // 1e20 fits a double and so passes the check on numbers in general; the range of the field
    // refuses it, with the value printed in the parser's form, 1e+20.
    cases.push_back(
        {"WholeNumberBeyondAnInt32",
         {{"levels/Bad.json", component + R"("Max": 1e20}]}]})"}},
         false,
         f + "/objects/0/components/0/Max: expected an integer from -2147483648 to 2147483647, got "
             "1e+20"});
    // This is 2 to the power 64, one more than an unsigned 64-bit integer holds, so it arrives as
    // a double and is quoted in rounded form.
    cases.push_back({"IntegerBeyond64Bits",
                     {{"levels/Bad.json", component + R"("Count": 18446744073709551616}]}]})"}},
                     false,
                     f + "/objects/0/components/0/Count: expected an integer from 0 to 4294967295, got "
                         "1.8446744073709552e+19"});
    // One less than the case above still fits 64 bits and is quoted with all its digits. It must
    // be compared as unsigned: read as a signed 64-bit number it would be -1.
    cases.push_back({"LargestUnsignedBeyondAUInt32",
                     {{"levels/Bad.json", component + R"("Count": 18446744073709551615}]}]})"}},
                     false,
                     f + "/objects/0/components/0/Count: expected an integer from 0 to 4294967295, got "
                         "18446744073709551615"});

    cases.push_back({"LongTypeNameWithAnEscapeSequence",
                     {{"levels/Bad.json", R"({"objects": [{"id": 1, "components": [{"type": "\u001b[2J)" +
                                              std::string(10000, 'A') + "\"}]}]}"}},
                     false,
                     f + "/objects/0/components/0/type: unknown component type \"\\u001b[2J" +
                         std::string(68, 'A') + "...\""});
    // The key holds a NUL and a carriage return once parsed. Both must appear escaped in the path
    // as well as in the quoted key, and the NUL must not end the message early.
    cases.push_back({"ControlCharactersInAKey",
                     {{"levels/Bad.json", R"({"objects": [{"id": 1, "po\u0000\r": 1}]})"}},
                     false,
                     f + "/objects/0/po\\u0000\\r: unknown key \"po\\u0000\\r\""});
    // The key appears twice in the message, in the path and in the quotes, and is cut to 77
    // characters in each place.
    cases.push_back(
        {"LongKey",
         {{"levels/Bad.json", R"({"objects": [{"id": 1, ")" + std::string(200, 'k') + "\": 1}]}"}},
         false,
         f + "/objects/0/" + std::string(77, 'k') + "...: unknown key \"" + std::string(77, 'k') + "...\""});
    // Here the quoted value includes its own opening quote, so 76 letters fill the 77 characters
    // and the closing quote is lost in the cut.
    cases.push_back(
        {"LongValueInGot",
         {{"levels/Bad.json", component + R"("Max": ")" + std::string(500, 'x') + "\"}]}]}"}},
         false,
         f + "/objects/0/components/0/Max: expected an integer, got \"" + std::string(76, 'x') + "..."});
    // The byte 0xff cannot occur in UTF-8. It is the 34th byte of the text, and the message
    // describes it in words and does not copy it into the output.
    cases.push_back({"IllFormedUtf8",
                     {{"levels/Bad.json", "{\"objects\": [{\"id\": 1, \"name\": \"a\xff\"}]}"}},
                     false,
                     f.substr(0, f.size() - 2) +
                         ": malformed JSON at line 1, column 34: syntax error while parsing value - invalid "
                         "string: ill-formed UTF-8 byte"});
    return cases;
}

// Adds a BadCase parameter to the shared fixture, so every case gets a fixture object of its own.
class BadInputTest : public SerialTest, public ::testing::WithParamInterface<BadCase> {};

// Runs one row of either table. The counts before and after the failing load matter as much as the
// message: objects, templates and assets made before the error was met must all be gone again.
TEST_P(BadInputTest, GivesItsErrorAndLeavesNothingBehind) {
    const BadCase& c = GetParam();
    for (const auto& [path, text] : c.Files) Write(path, text);
    // Something loaded before the failing load must survive it.
    Write("config/Kept.json", R"({"type": "Config"})");
    std::string error;
    // Asserted, not expected, because the later checks mean nothing if the valid asset did not
    // load.
    ASSERT_NE(store->Load("config/Kept", error), nullptr) << error;
    scene::SceneObject& bystander = runtime.CreateObject("bystander");
    // Both counts are taken after the survivors exist, so equal counts afterwards rule out
    // leftovers as well as the loss of what was there before.
    const size_t objects = runtime.ObjectCount();
    const size_t cached = store->Count();

    // Starts from an empty string so that the text compared below can only come from the failing
    // load.
    error.clear();
    bool ok;
    scene::Scene scene("Bad", -1);
    // A template is loaded by its address, while a scene is read by its file path under the asset
    // folder and into a scene that the caller owns.
    if (c.AsTemplate)
        ok = store->LoadTemplate("levels/Bad", error) != nullptr;
    else
        ok = store->ReadScene("levels/Bad.json", scene, error);

    EXPECT_FALSE(ok);
    EXPECT_EQ(error, c.Error);
    EXPECT_EQ(runtime.ObjectCount(), objects) << "a failed read left objects behind";
    EXPECT_TRUE(scene.Roots().empty());
    // This is where cases with kGoodCoin count: a template that loaded without error on the way to
    // the failure has to leave the cache too.
    EXPECT_EQ(store->Count(), cached) << "a failed read left assets or templates in the cache";
    // An equal count alone could hide a swap, so the earlier asset is looked up by its address as
    // well.
    EXPECT_NE(store->Find("config/Kept"), nullptr);
    // Objects from the failed load must not have been hung under an unrelated one.
    EXPECT_EQ(bystander.Children().size(), 0u);
}

// The generator replaces the default numeric suffix with the case name, so a single case can be
// picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadCase>& p) {
                             return std::string(p.param.Name);
                         });

// A separate prefix keeps the two tables apart in test names, so a name has to be unique only
// within its own table.
INSTANTIATE_TEST_SUITE_P(Limits, BadInputTest, ::testing::ValuesIn(LimitCases()),
                         [](const ::testing::TestParamInfo<BadCase>& p) {
                             return std::string(p.param.Name);
                         });

// Covers three ways out of the asset folder: a relative path that climbs, an absolute path, and a
// path that looks harmless but passes through a symbolic link.
TEST_F(SerialTest, CatalogEntryLeavingTheFolderFailsWithTheAddress) {
    Write("catalog.json",
          R"({"addresses": {"Evil": "../outside.json", "Abs": "/etc/passwd", "Link": "link/x.json"}})");
    std::filesystem::create_directories(root / "elsewhere");
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it. It holds a valid asset, which leaves the location as the only reason to
    // refuse it.
    std::ofstream(root / "elsewhere" / "x.json") << R"({"type": "Config"})";
    std::filesystem::create_directory_symlink(root / "elsewhere", root / "assets" / "link");
    std::string error;
    // Loading the catalog succeeds in spite of the bad entries; each one is refused only when its
    // address is loaded.
    ASSERT_TRUE(store->LoadCatalog(error)) << error;
    EXPECT_EQ(store->Load("Evil", error, nullptr, true), nullptr);
    EXPECT_EQ(error, "cannot load \"Evil\": its catalog path \"../outside.json\" leaves the asset folder");
    EXPECT_EQ(store->Load("Abs", error, nullptr, true), nullptr);
    EXPECT_EQ(error, "cannot load \"Abs\": its catalog path \"/etc/passwd\" leaves the asset folder");
    // The text "link/x.json" stays inside the folder, so this can only be caught by following the
    // link to where it ends. The message differs for that reason: it names the file path and not
    // the catalog entry.
    EXPECT_EQ(store->Load("Link", error, nullptr, true), nullptr);
    EXPECT_EQ(error, "cannot load \"Link\": assets/link/x.json: the path leaves the asset folder");
    EXPECT_EQ(store->Count(), 0u);
}

// The address contains a slash, which the path in the message writes as "~1", the JSON Pointer
// escape; unescaped, "Levels/One" would read as two nested keys.
TEST_F(SerialTest, MalformedCatalogNamesTheEntry) {
    Write("catalog.json", R"({"addresses": {"Levels/One": 1}})");
    std::string error;
    EXPECT_FALSE(store->LoadCatalog(error));
    EXPECT_EQ(error,
              "assets/catalog.json: /addresses/Levels~1One: expected a path under the asset folder, got 1");
}

} // namespace
} // namespace wh::serial::testing
