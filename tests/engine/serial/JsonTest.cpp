/*
 * Pins down what the JSON reader accepts, how it classifies and decodes values, and how the
 * quoting helpers render text for messages. Tests of accepted text go through Parsed, which
 * expects success and returns a document that is then read from Root() downwards. Tests of refused
 * text call Parse directly and compare the complete error string, so wording, line, column and
 * pointer are all fixed here. The quoting tests feed parsed values to Describe, and raw bytes to
 * Quote and AppendPointer.
 */
#include "engine/serial/Json.h"
#include "engine/serial/Quoting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace wh::serial {
namespace {

// A failed parse is reported with its error text but does not end the test, since gtest's fatal
// ASSERT macros cannot be used in a function that returns a value. Callers keep the returned
// document in a variable, or finish reading from it within the same expression.
JsonDocument Parsed(std::string_view text) {
    JsonDocument doc;
    std::string error;
    EXPECT_TRUE(doc.Parse(text, error)) << error;
    return doc;
}

TEST(JsonDocument, KeepsTheFilesOrderAndTypes) {
    const JsonDocument doc = Parsed(R"( {"b": [1, -2, 2.5, "x", true, null, {}], "a": {"k": false}} )");
    const JsonValue root = doc.Root();
    ASSERT_TRUE(root.IsObject());
    ASSERT_EQ(root.Size(), 2u);
    std::vector<std::string> keys;
    for (JsonValue member : root) keys.emplace_back(member.Key());
    // The keys are not in alphabetical order in the text, so a reader that sorted members would
    // yield a, b and fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
    const JsonValue list = root.Find("b");
    ASSERT_EQ(list.Size(), 7u);
    EXPECT_EQ(list.At(0).Type(), JsonType::Integer);
    EXPECT_EQ(list.At(1).Int(), -2);
    EXPECT_EQ(list.At(2).Type(), JsonType::Float);
    EXPECT_EQ(list.At(2).Number(), 2.5);
    EXPECT_EQ(list.At(3).String(), "x");
    EXPECT_TRUE(list.At(4).Bool());
    EXPECT_TRUE(list.At(5).IsNull());
    EXPECT_TRUE(list.At(6).IsObject());
    EXPECT_EQ(list.At(6).Size(), 0u);
    // An index one past the end, like the missing key below, gives a value that tests as false.
    EXPECT_FALSE(list.At(7));
    EXPECT_FALSE(root.Find("c"));
    EXPECT_FALSE(root.Find("a").Find("k").Bool());
    // Every value once, in document order.
    EXPECT_EQ(doc.Nodes().size(), 11u);
}

// The kind follows from spelling and range. Whole numbers are Integer down to -2^63, Unsigned at
// 2^64-1, and Float from 2^64 on. A fraction or an exponent makes a Float, even for 1E22, whose
// value is whole.
TEST(JsonDocument, ReadsNumbersExactlyAndByKind) {
    struct Case {
        const char* Text;
        JsonType Type;
        double Value;
    };
    const std::vector<Case> cases = {
        {"0", JsonType::Integer, 0},
        {"-9223372036854775808", JsonType::Integer, -9223372036854775808.0},
        {"18446744073709551615", JsonType::Unsigned, 18446744073709551615.0},
        {"18446744073709551616", JsonType::Float, 18446744073709551616.0},
        {"0.1", JsonType::Float, 0.1},
        {"-2.5e-3", JsonType::Float, -2.5e-3},
        {"1E22", JsonType::Float, 1e22},
        {"1.7976931348623157e308", JsonType::Float, 1.7976931348623157e308},
        {"123456789012345678901234567890", JsonType::Float, 1.2345678901234568e29},
        {"4.9e-324", JsonType::Float, 4.9e-324},
        {"1e-400", JsonType::Float, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const JsonDocument doc = Parsed(c.Text);
        EXPECT_EQ(doc.Root().Type(), c.Type);
        // Equality has no tolerance, so a result one rounding step away from the expected double
        // fails. 1e-400 is below the smallest double and reads as 0, yet it stays a Float.
        EXPECT_EQ(doc.Root().Number(), c.Value);
    }
    // The table can't prove this value: as a double, 2^64-1 rounds to 2^64, the same number as the
    // next row. Reading it as an integer shows that the last digit survived.
    EXPECT_EQ(Parsed("18446744073709551615").Root().UInt(), std::numeric_limits<uint64_t>::max());
}

TEST(JsonDocument, DecodesEscapesIntoUtf8) {
    // The text mixes short escapes, an embedded zero, a three-byte character and a surrogate pair.
    // The pair d83d, de00 combines to 0x10000 + (0x3d << 10) + 0x200 = U+1F600, one four-byte
    // sequence rather than two three-byte ones.
    const JsonDocument doc = Parsed(R"({"k\u00e9y": "a\"b\\c\/d\n\t\u0000\u20ac\ud83d\ude00"})");
    const JsonValue member = *doc.Root().begin();
    EXPECT_EQ(member.Key(), "k\xc3\xa9y");
    // The length is given because a view built from the bare literal would stop at the embedded
    // zero. It counts 10 single bytes, 3 for U+20AC and 4 for U+1F600, 17 in all.
    EXPECT_EQ(member.String(), std::string_view("a\"b\\c/d\n\t\0\xe2\x82\xac\xf0\x9f\x98\x80", 17));
}

TEST(JsonDocument, NestsUpToTheLimit) {
    const size_t n = kMaxJsonDepth;
    EXPECT_TRUE(Parsed(std::string(n, '[') + std::string(n, ']')).Root().IsArray());
    JsonDocument doc;
    std::string error;
    // One bracket more than the limit is refused at that very bracket, hence column 257. The
    // expected message spells out 256, so it has to change together with kMaxJsonDepth.
    EXPECT_FALSE(doc.Parse(std::string(n + 1, '[') + std::string(n + 1, ']'), error));
    EXPECT_EQ(error,
              "/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/...: nested deeper than 256 arrays and objects (line 1, "
              "column 257)");
    // After a failed parse the root tests as false, so no half-built tree can be read.
    EXPECT_FALSE(doc.Root());
}

TEST(JsonDocument, RefusesMalformedTextWithThePlaceAndTheReason) {
    // Lines and columns count from 1. Input that ends too early is reported one past its last
    // character: "1." fails at column 3. An unclosed string or a bad literal is reported where it
    // starts, but a bad escape at its backslash. In "[01]" the 0 is already a complete number, so
    // the 1 after it is the unexpected token.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "line 1, column 1: the document is empty"},
        {"  \n ", "line 2, column 2: the document is empty"},
        {"[1,]",
         "line 1, column 4: syntax error while parsing value - unexpected ']'; expected '[', '{', or a "
         "literal"},
        {"{\"a\" 1}", "line 1, column 6: syntax error while parsing object separator - unexpected number "
                      "literal; expected ':'"},
        {"{\"a\": 1 \"b\": 2}",
         "line 1, column 9: syntax error while parsing object - unexpected string literal; expected '}'"},
        {"[1 2]",
         "line 1, column 4: syntax error while parsing array - unexpected number literal; expected ']'"},
        {"{1: 2}", "line 1, column 2: syntax error while parsing object key - unexpected number literal; "
                   "expected string literal"},
        {"[01]",
         "line 1, column 3: syntax error while parsing array - unexpected number literal; expected ']'"},
        {"\"abc",
         "line 1, column 1: syntax error while parsing value - invalid string: missing closing quote"},
        {"\"a\nb\"", "line 1, column 3: syntax error while parsing value - invalid string: control character "
                     "U+000A must be escaped"},
        {"\"\\x\"",
         "line 1, column 2: syntax error while parsing value - invalid string: forbidden character "
         "after backslash"},
        {"\"\\u12\"", "line 1, column 2: syntax error while parsing value - invalid string: '\\u' must be "
                      "followed by 4 hex digits"},
        {"\"\\ud800\"", "line 1, column 2: syntax error while parsing value - invalid string: surrogate "
                        "U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"\"\\udc00\"", "line 1, column 2: syntax error while parsing value - invalid string: surrogate "
                        "U+DC00..U+DFFF must follow U+D800..U+DBFF"},
        {"\"\xc0\x80\"", "line 1, column 2: syntax error while parsing value - invalid string: ill-formed "
                         "UTF-8 byte"},
        {"-",
         "line 1, column 2: syntax error while parsing value - invalid number; expected digit after '-'"},
        {"1.",
         "line 1, column 3: syntax error while parsing value - invalid number; expected digit after '.'"},
        {"1e", "line 1, column 3: syntax error while parsing value - invalid number; expected '+', '-', or "
               "digit after exponent"},
        {"1e+", "line 1, column 4: syntax error while parsing value - invalid number; expected digit after "
                "exponent sign"},
        {"tru", "line 1, column 1: syntax error while parsing value - invalid literal"},
        {"[1]\n\n  ]",
         "line 3, column 3: text after the end of the document - unexpected ']'; expected end of "
         "input"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        JsonDocument doc;
        std::string error;
        EXPECT_FALSE(doc.Parse(text, error));
        // The prefix is shared by the whole table, which therefore lists just the place and the
        // reason.
        EXPECT_EQ(error, "malformed JSON at " + why);
    }
}

TEST(JsonDocument, DuplicateKeysAreErrorsInSmallAndLargeObjects) {
    std::string large = "{";
    for (int i = 0; i < 40; ++i) large += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    // Forty distinct keys come first, so the repeated k7 is found in an object far larger than
    // those of the other two cases.
    large += "\"k7\": 0}";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"a": {"x": 1, "y": 2, "x": 3}})", "/a/x: duplicate key \"x\" (line 1, column 24)"},
        {R"([{"\u0061": 1, "a": 2}])", "/0/a: duplicate key \"a\" (line 1, column 16)"},
        {large,
         "/k7: duplicate key \"k7\" (line 1, column " + std::to_string(large.rfind("\"k7\"") + 1) + ")"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        JsonDocument doc;
        std::string error;
        EXPECT_FALSE(doc.Parse(text, error));
        EXPECT_EQ(error, message);
    }
}

TEST(Quoting, DescribeWritesCompactJsonAndCutsLongValues) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"b": 1, "a": [1.5, "x\u001b\r"], "c": null})", R"({"b":1,"a":[1.5,"x\u001b\r"],"c":null})"},
        {"[1e40, -1e39, 32.0, 0.5, 1e-5, 0.0, -0.0, 123456789012345678901]",
         "[1e+40,-1e+39,32.0,0.5,1e-05,0.0,-0.0,1.2345678901234568e+20]"},
        {"\"" + std::string(100, 'a') + "\"", "\"" + std::string(76, 'a') + "..."},
        // An escape is never split by the cut.
        {"\"" + std::string(74, 'a') + "\\u0001\"", "\"" + std::string(74, 'a') + "..."},
        {std::string(200, '[') + std::string(200, ']'), std::string(77, '[') + "..."},
    };
    for (const auto& [text, described] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Describe(Parsed(text).Root()), described);
    }
}

TEST(Quoting, QuoteEscapesControlCharactersAndBoundsTheLength) {
    EXPECT_EQ(Quote("plain"), "\"plain\"");
    // The view is 13 bytes long and holds a zero byte, hence the explicit length. The bytes c2 9b
    // are one character, U+009B, and come out as one escape; printable UTF-8 such as the é below
    // passes unchanged.
    EXPECT_EQ(Quote(std::string_view("a\0b\x1b[2J\r\x7f\xc2\x9b\"\\", 13)),
              R"("a\u0000b\u001b[2J\r\u007f\u009b\"\\")");
    EXPECT_EQ(Quote("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
    EXPECT_EQ(Quote("bad \xff byte"), "\"bad \\ufffd byte\"");
    // Here the 77 characters are counted inside the quotes and the closing quote is kept, so the
    // result is 82 bytes however long the input is.
    EXPECT_EQ(Quote(std::string(50'000'000, 'n')), "\"" + std::string(77, 'n') + "...\"");
    std::string pointer = "/objects";
    // In a JSON pointer "/" separates the parts, so within a key it becomes ~1, and "~" becomes ~0
    // to keep the two apart.
    AppendPointer(pointer, "a/b~c");
    AppendPointer(pointer, 3);
    EXPECT_EQ(pointer, "/objects/a~1b~0c/3");
}

} // namespace
} // namespace wh::serial
