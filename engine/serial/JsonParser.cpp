// The JSON reader: one pass over the bytes with an explicit stack of open arrays and objects (no
// recursion, so the depth a file can ask for is the stack's limit, not the machine's). Each value becomes
// one JsonNode in document order; keys and strings point into the text, and only strings with escapes are
// decoded, into blocks of an arena. Line and column are worked out only when an error is reported.
#include "engine/serial/Json.h"
#include "engine/serial/Quoting.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace wh::serial {
namespace {

// How much of the pointer a parse error shows.
constexpr size_t kPointerSegments = 16;

// The index is the size of the exponent, 0 to 22. 1e22 is the last power of ten that a double
// holds exactly, as 5^22 is below 2^53 and 5^23 is above it.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Bytes a string scan must stop at: the closing quote, a backslash, control characters and non-ASCII.
struct StopTable {
    // Indexed by the byte as unsigned char: where plain char is signed, bytes from 0x80 up would
    // index below zero.
    bool Stop[256] = {};
    constexpr StopTable() {
        for (int c = 0; c < 0x20; ++c) Stop[c] = true;
        for (int c = 0x80; c < 0x100; ++c) Stop[c] = true;
        Stop[static_cast<int>('"')] = true;
        Stop[static_cast<int>('\\')] = true;
    }
};
constexpr StopTable kStop;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives 0 to 15 for a digit of either case; the -1 is what makes Hex4 refuse an escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the well-formed UTF-8 sequence at `s`, or 0.
size_t Utf8Sequence(const unsigned char* s, const unsigned char* end) {
    // Read before the length check below, so `s` must lie before `end`.
    const unsigned char c = *s;
    size_t n;
    uint32_t code, min;
    // C0 and C1 could only begin overlong forms and F5 upward only codes past U+10FFFF, so they
    // fall through to 0, as do stray continuation bytes. C3 A9 takes this branch with code 3, and
    // the loop makes (3 << 6) | 0x29 = 0xE9 of it.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2, code = c & 0x1Fu, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, code = c & 0x0Fu, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, code = c & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its continuation bytes are read.
    if (static_cast<size_t>(end - s) < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (s[i] & 0x3Fu);
    }
    // The lead byte does not settle these: E0 9F BF decodes to 0x7FF, which fits in two bytes; ED
    // A0 80 is the surrogate 0xD800; F4 90 80 80 is 0x110000, one past the last code.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

char* PutUtf8(char* out, uint32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// A double from the text of a JSON number, for the numbers the fast path cannot do exactly.
double SlowNumber(const char* begin, const char* end) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    double d = 0;
    const auto result = std::from_chars(begin, end, d);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves `d` alone on a range error: tell overflow from underflow by the exponent sign.
        const char* e = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
        // 1e-400 becomes 0.0, while -1e400 becomes -HUGE_VAL, which Number then refuses as not
        // finite.
        const bool tiny = e != end && e + 1 != end && e[1] == '-';
        return tiny ? 0.0 : (begin[0] == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    return d;
#else
    // strtod reads up to a terminating null, and the range passed in has none.
    std::string copy(begin, end);
    return std::strtod(copy.c_str(), nullptr);
#endif
}

// Holds references to the document's nodes and arena and bare pointers into its text, so all three
// must outlive the run. One object serves one parse, as nothing resets its state. A method that
// returns false has already set _error, and its callers pass the false straight up.
class Parser {
public:
    Parser(const char* text, size_t size, JsonNodes& nodes, std::vector<std::unique_ptr<char[]>>& decoded)
        : _begin(text), _p(text), _end(text + size), _nodes(nodes), _decoded(decoded) {}

    // `error` is written only on failure. The reserve is an estimate, not a bound: 700 bytes
    // reserve 116 nodes, yet an array of one-digit numbers holds about 350, and Add then grows the
    // array.
    bool Run(std::string& error) {
        // Content files run at 8 to 13 bytes a value: one allocation for nearly all of them.
        _nodes.Reserve(static_cast<size_t>(_end - _begin) / 7 + 16);
        const bool ok = Document();
        if (!ok) error = _error;
        return ok;
    }

private:
    // A container still being read. It names its node by index, because a pointer would dangle
    // once the node array grows. Count goes up before an array's element is read and after an
    // object's key is read; Close copies it to the node.
    struct Open {
        uint32_t Node;
        uint32_t Count;
        bool Object;
    };

    // Alternates between two states: a value is due (outer loop) or one has just ended (inner
    // loop). For {"a":[1,2]} the object opens and its key is read, the array opens, 1 ends, the
    // comma leads back to the outer loop for 2, then ']' and '}' close in the inner loop, and the
    // empty stack ends the parse.
    bool Document() {
        SkipSpace();
        if (_p == _end) return Syntax(_p, "the document is empty");
        for (;;) {
            // A value is due here.
            if (!_stack.empty() && !_stack.back().Object) ++_stack.back().Count;
            // Set by Value for '[' and '{' only. _closedEmpty has a meaning just after
            // FirstMember, so it is read only when this is true.
            bool opened = false;
            if (!Value(opened)) return false;
            if (opened) {
                if (!FirstMember()) return false;
                // A first element or member is due, unless the container closed at once.
                if (!_closedEmpty) continue;
            }
            // A value is complete: separators and closing brackets until the next value is due.
            for (;;) {
                // Runs again after each closing bracket, so a row such as ]]} is taken here
                // without going back to Value.
                SkipSpace();
                if (_stack.empty()) {
                    if (_p != _end)
                        return Syntax(_p, "text after the end of the document - " + Unexpected(_p) +
                                              "; expected end of input");
                    return true;
                }
                // This reference ends when Close pops the stack; the next turn of the loop fetches
                // the new top.
                Open& top = _stack.back();
                if (_p == _end || (*_p != ',' && *_p != (top.Object ? '}' : ']'))) {
                    return Syntax(_p, std::string("syntax error while parsing ") +
                                          (top.Object ? "object" : "array") + " - " + Unexpected(_p) +
                                          (top.Object ? "; expected '}'" : "; expected ']'"));
                }
                // Steps over the comma or the bracket alike, so _p is already past '}' when Close
                // runs; DistinctKeys counts on that when it reports at _p - 1.
                if (*_p++ == ',') {
                    SkipSpace();
                    // After a comma another value must come: {"a":1,} fails here in Key on '}',
                    // and [1,] fails in Value on ']'.
                    if (top.Object && !Key()) return false;
                    SkipSpace();
                    break;
                }
                if (!Close()) return false;
            }
        }
    }

    // After '[' or '{': an empty container closes at once; an object reads its first key.
    bool FirstMember() {
        _closedEmpty = false;
        SkipSpace();
        Open& top = _stack.back();
        if (_p != _end && *_p == (top.Object ? '}' : ']')) {
            ++_p;
            _closedEmpty = true;
            // The container is off the stack after this, so Document carries on with the one
            // around it.
            return Close();
        }
        if (top.Object && !Key()) return false;
        SkipSpace();
        return true;
    }

    // Reads one value at _p, with space already skipped. A scalar is complete on return. An array
    // or object only gets its node and its stack entry, and `opened` tells Document to read what
    // is inside.
    bool Value(bool& opened) {
        if (_p == _end)
            return Syntax(_p, "syntax error while parsing value - unexpected end of input; expected '[', "
                              "'{', or a literal");
        const char c = *_p;
        if (c == '{' || c == '[') {
            // Tested before the push, so 256 open containers pass and the next one fails, while
            // Pointer still describes the place it would have taken.
            if (_stack.size() >= kMaxJsonDepth)
                return Fail(_p, Pointer(),
                            "nested deeper than " + std::to_string(kMaxJsonDepth) + " arrays and objects");
            // The node must come before the push: NewNode takes the key from the container now on
            // top, which is the parent.
            NewNode(c == '{' ? JsonType::Object : JsonType::Array);
            _stack.push_back({static_cast<uint32_t>(_nodes.size() - 1), 0, c == '{'});
            ++_p;
            opened = true;
            return true;
        }
        if (c == '"') {
            std::string_view s;
            if (!String(s, "value")) return false;
            JsonNode& node = NewNode(JsonType::String);
            node.String = s.data();
            // The length in bytes of the decoded text, not in characters.
            node.Count = static_cast<uint32_t>(s.size());
            return true;
        }
        if (c == '-' || IsDigit(c)) return Number();
        if (Literal("true", 4)) {
            NewNode(JsonType::Bool).Bool = true;
            return true;
        }
        if (Literal("false", 5)) {
            NewNode(JsonType::Bool).Bool = false;
            return true;
        }
        if (Literal("null", 4)) {
            NewNode(JsonType::Null);
            return true;
        }
        // Strings, numbers, literals and opening brackets have returned by now, so this is a stray
        // ']', '}', ':' or ',', or no token at all.
        const std::string name = TokenName(_p);
        if (name == "invalid literal")
            return Syntax(_p, "syntax error while parsing value - invalid literal");
        return Syntax(_p, "syntax error while parsing value - unexpected " + name +
                              "; expected '[', '{', or a literal");
    }

    // Does not look at the byte after the word: "truex" gives a true, and the 'x' is then refused
    // by Document, which expects a separator or the end.
    bool Literal(const char* word, size_t n) {
        if (static_cast<size_t>(_end - _p) < n || std::memcmp(_p, word, n) != 0) return false;
        _p += n;
        return true;
    }

    // An object key and its ':'; the key waits in _pendingKey for the value's node.
    bool Key() {
        if (_p == _end || *_p != '"') {
            return Syntax(_p, "syntax error while parsing object key - " + Unexpected(_p) +
                                  "; expected string literal");
        }
        std::string_view key;
        if (!String(key, "object key")) return false;
        // A count above zero tells Pointer that this object has a key to show.
        ++_stack.back().Count;
        _pendingKey = key;
        SkipSpace();
        if (_p == _end || *_p != ':') {
            return Syntax(_p, "syntax error while parsing object separator - " + Unexpected(_p) +
                                  "; expected ':'");
        }
        ++_p;
        return true;
    }

    // Array memory starts unset, so every field is written here. The reference holds only until
    // the next node is added, which may move the array. Skip 1 is final for a scalar; Close
    // replaces it for a container.
    JsonNode& NewNode(JsonType type) {
        JsonNode& node = _nodes.Add();
        node.Type = type;
        node.Skip = 1;
        node.Count = 0;
        // Gives the union a defined value for nodes that store nothing in it, such as nulls and
        // containers.
        node.Integer = 0;
        if (!_stack.empty() && _stack.back().Object) {
            node.Key = _pendingKey.data();
            node.KeyLength = static_cast<uint32_t>(_pendingKey.size());
        } else {
            node.Key = nullptr;
            node.KeyLength = 0;
        }
        return node;
    }

    bool Close() {
        Open top = _stack.back();
        // The entry stays on the stack until the check is done, since the error path works out the
        // object's pointer from it.
        if (top.Object && !DistinctKeys(top)) return false;
        JsonNode& node = _nodes[top.Node];
        // All descendants have been added by now, and nothing else has. In {"a":[1,2]} the array
        // is node 1 and closes with 4 nodes present, so its Skip is 3; the object at node 0 gets
        // 4.
        node.Skip = static_cast<uint32_t>(_nodes.size() - top.Node);
        node.Count = top.Count;
        _stack.pop_back();
        return true;
    }

    // The members of the object at the top of the stack have distinct keys. Small objects compare
    // pairwise; large ones sort their keys, so a file cannot make this quadratic.
    bool DistinctKeys(const Open& top) {
        const JsonNode* first = &_nodes[top.Node] + 1;
        // The object's own Skip is still 1 here, so its end is the end of the node array. The
        // members' subtrees are closed, so the Skips that the walks below use are final.
        const JsonNode* end = _nodes.data() + _nodes.size();
        const JsonNode* twice = nullptr;
        // At 16 members this takes at most 120 comparisons. `b` moves in document order, so the
        // first repeat in the file is the one reported.
        if (top.Count <= 16) {
            for (const JsonNode* b = first; b != end && !twice; b += b->Skip)
                for (const JsonNode* a = first; a != b; a += a->Skip)
                    if (SameKey(KeyOf(*a), KeyOf(*b))) {
                        twice = b;
                        break;
                    }
        } else {
            // The buffer is kept between objects for its capacity. The pointers in it hold because
            // no node is added during the check.
            _sortedKeys.clear();
            for (const JsonNode* n = first; n != end; n += n->Skip) _sortedKeys.push_back(n);
            std::sort(_sortedKeys.begin(), _sortedKeys.end(), [](const JsonNode* a, const JsonNode* b) {
                // Equal keys are ordered by address, which is document order, so in a run of equal
                // keys each one after the first is a repeat. The loop below keeps the lowest of
                // them, the same answer as the pairwise search.
                return KeyOf(*a) != KeyOf(*b) ? KeyOf(*a) < KeyOf(*b) : a < b;
            });
            for (size_t i = 1; i < _sortedKeys.size(); ++i)
                if (KeyOf(*_sortedKeys[i]) == KeyOf(*_sortedKeys[i - 1]) &&
                    (!twice || _sortedKeys[i] < twice))
                    twice = _sortedKeys[i];
        }
        if (!twice) return true;
        // Leaves out the innermost frame, which would add the object's last key; the repeated key
        // is appended in its place.
        std::string pointer = Pointer(_stack.size() - 1);
        AppendPointer(pointer, KeyOf(*twice));
        // A key in the text is placed by its own position; a decoded one by the end of its object.
        const bool inText = twice->Key >= _begin && twice->Key < _end;
        return Fail(inText ? twice->Key - 1 : _p - 1, pointer, "duplicate key " + Quote(KeyOf(*twice)));
    }

    static std::string_view KeyOf(const JsonNode& n) { return {n.Key, n.KeyLength}; }

    // A string token at _p (which is '"'); `s` views the text or, when it held escapes, the arena.
    bool String(std::string_view& s, const char* context) {
        // Skips the opening quote, so start - 1 is where a missing closing quote is reported.
        const char* start = ++_p;
        const char* p = start;
        for (;;) {
            // Eight bytes at a time while none of them needs a look: no quote, backslash, control or
            // non-ASCII byte.
            while (_end - p >= 8) {
                uint64_t x;
                // Copied rather than read through a cast pointer, as `p` may have any alignment.
                std::memcpy(&x, p, 8);
                constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
                // The XOR turns a matching byte into 0. Taking 1 from a 0 byte sets its high bit,
                // and the `& ~quote` below drops bytes whose high bit was set before. Likewise x -
                // 0x20 sets the high bit of control bytes, and x itself has it for non-ASCII. A
                // borrow can start only at a byte that is a stop itself, so a word without stops
                // is not held up.
                const uint64_t quote = x ^ (kOnes * '"'), slash = x ^ (kOnes * '\\');
                const uint64_t stop =
                    ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | (x - kOnes * 0x20) | x;
                // Says only that some byte in the word needs a look; the table scan below starts
                // at the same `p` and finds which.
                if (stop & kHigh) break;
                p += 8;
            }
            while (p != _end && !kStop.Stop[static_cast<unsigned char>(*p)]) ++p;
            if (p == _end)
                return Syntax(start - 1, std::string("syntax error while parsing ") + context +
                                             " - invalid string: missing closing quote");
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                s = std::string_view(start, static_cast<size_t>(p - start));
                _p = p + 1;
                return true;
            }
            // Starts over from `start`, because the decoded string must be in one piece, including
            // the plain part already scanned.
            if (c == '\\') return EscapedString(start, s, context);
            if (c < 0x20) return BadControl(p, context);
            const size_t n = Utf8Sequence(reinterpret_cast<const unsigned char*>(p),
                                          reinterpret_cast<const unsigned char*>(_end));
            if (n == 0)
                return Syntax(p, std::string("syntax error while parsing ") + context +
                                     " - invalid string: ill-formed UTF-8 byte");
            // A valid sequence is stepped over whole, and the eight-byte scan takes up again after
            // it.
            p += n;
        }
    }

    // Shows the byte as a code: a raw line feed inside a string is reported as U+000A.
    bool BadControl(const char* p, const char* context) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X", static_cast<unsigned char>(*p));
        return Syntax(p, std::string("syntax error while parsing ") + context +
                             " - invalid string: control character U+" + code + " must be escaped");
    }

    // Decodes a string with escapes into the arena; the decoded text is never longer than the source.
    bool EscapedString(const char* start, std::string_view& s, const char* context) {
        const char* p = start;
        // The end of the token first, to size the copy.
        while (p != _end && *p != '"') p += (*p == '\\' && p + 1 != _end) ? 2 : 1;
        if (p == _end)
            return Syntax(start - 1, std::string("syntax error while parsing ") + context +
                                         " - invalid string: missing closing quote");
        char* out = Allocate(static_cast<size_t>(p - start));
        char* const outStart = out;
        const std::string prefix =
            std::string("syntax error while parsing ") + context + " - invalid string: ";
        // No test against _end is needed: the pass above found the closing quote, and this one
        // cannot step over it, since escapes are taken whole and neither hex digits nor UTF-8
        // continuation bytes can be a quote.
        for (p = start; *p != '"';) {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x20) return BadControl(p, context);
            if (c >= 0x80) {
                const size_t n = Utf8Sequence(reinterpret_cast<const unsigned char*>(p),
                                              reinterpret_cast<const unsigned char*>(_end));
                if (n == 0) return Syntax(p, prefix + "ill-formed UTF-8 byte");
                std::memcpy(out, p, n);
                out += n, p += n;
                continue;
            }
            if (c != '\\') {
                *out++ = *p++;
                continue;
            }
            // Kept so that errors point at the backslash, not at the place where decoding stopped.
            const char* escape = p;
            const char kind = p[1];
            p += 2;
            switch (kind) {
            case '"':
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                break;
            case '/':
                *out++ = '/';
                break;
            case 'b':
                *out++ = '\b';
                break;
            case 'f':
                *out++ = '\f';
                break;
            case 'n':
                *out++ = '\n';
                break;
            case 'r':
                *out++ = '\r';
                break;
            case 't':
                *out++ = '\t';
                break;
            case 'u': {
                uint32_t code = 0;
                if (!Hex4(p, code)) return Syntax(escape, prefix + "'\\u' must be followed by 4 hex digits");
                p += 4;
                // A low half is consumed together with its high half below, so one met here stands
                // alone.
                if (code >= 0xDC00 && code <= 0xDFFF)
                    return Syntax(escape, prefix + "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF");
                if (code >= 0xD800 && code <= 0xDBFF) {
                    uint32_t low = 0;
                    // p[0] can be read without a test, as `p` is at most at the closing quote
                    // found earlier.
                    if (p[0] != '\\' || p + 1 == _end || p[1] != 'u' || !Hex4(p + 2, low) || low < 0xDC00 ||
                        low > 0xDFFF)
                        return Syntax(escape,
                                      prefix + "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF");
                    p += 6;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                out = PutUtf8(out, code);
                break;
            }
            default:
                return Syntax(escape, prefix + "forbidden character after backslash");
            }
        }
        s = std::string_view(outStart, static_cast<size_t>(out - outStart));
        // `p` stands on the closing quote, so this goes one past it, as String does for plain
        // text.
        _p = p + 1;
        return true;
    }

    // Reads exactly four digits and leaves moving `p` to the caller; fewer than four bytes before
    // the end of the text is a failure.
    bool Hex4(const char* p, uint32_t& code) const {
        if (_end - p < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = HexValue(p[i]);
            if (h < 0) return false;
            code = code * 16 + static_cast<uint32_t>(h);
        }
        return true;
    }

    // Hands out bytes from the current block in order. Views into a block stay valid when _decoded
    // grows, because only the owning pointers move, not the buffers.
    char* Allocate(size_t n) {
        constexpr size_t kBlock = 64 * 1024;
        // Above 16 KB a string gets a buffer of its own, and the current block goes on being
        // filled afterwards.
        if (n > kBlock / 4) {
            _decoded.push_back(std::make_unique<char[]>(n));
            return _decoded.back().get();
        }
        // The rest of the old block is given up; it is less than `n`, so under 16 KB.
        if (_blockLeft < n) {
            _decoded.push_back(std::make_unique<char[]>(kBlock));
            _block = _decoded.back().get();
            _blockLeft = kBlock;
        }
        char* out = _block;
        _block += n;
        _blockLeft -= n;
        return out;
    }

    // Checks the syntax while collecting up to 19 significant digits in `mantissa` and a power of
    // ten in `exponent`, then picks the cheapest exact way to a value. -1.5e3 gives mantissa 15
    // and exponent -1 + 3 = 2, so 15 * 100 = 1500, negated.
    bool Number() {
        const char* start = _p;
        const char* p = _p;
        const bool negative = *p == '-';
        if (negative) ++p;
        const char* const kNumber = "syntax error while parsing value - invalid number; ";
        if (p == _end || !IsDigit(*p)) return Syntax(p, std::string(kNumber) + "expected digit after '-'");
        uint64_t mantissa = 0;
        int exponent = 0;
        bool truncated = false, isFloat = false;
        constexpr uint64_t kRoom = 1000000000000000000ull; // more digits would overflow the mantissa
        // Nothing may follow a leading zero but a fraction or exponent: in 012 the number ends
        // after the 0, and Document refuses the 1 as an unexpected number.
        if (*p == '0') {
            ++p;
        } else {
            for (; p != _end && IsDigit(*p); ++p) {
                // Below 10^18 one more digit gives at most 10^19 - 1, which is still under 2^64.
                if (mantissa < kRoom) {
                    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                } else {
                    // A dropped digit before the point still counts as a factor of ten; one
                    // dropped after the point changes only the precision, so the fraction loop
                    // leaves the exponent alone there.
                    ++exponent;
                    truncated = true;
                }
            }
        }
        if (p != _end && *p == '.') {
            isFloat = true;
            ++p;
            if (p == _end || !IsDigit(*p))
                return Syntax(p, std::string(kNumber) + "expected digit after '.'");
            for (; p != _end && IsDigit(*p); ++p) {
                if (mantissa < kRoom) {
                    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                    --exponent;
                } else {
                    truncated = true;
                }
            }
        }
        if (p != _end && (*p == 'e' || *p == 'E')) {
            isFloat = true;
            ++p;
            bool negativeExponent = false;
            if (p != _end && (*p == '+' || *p == '-')) {
                negativeExponent = *p == '-';
                ++p;
                if (p == _end || !IsDigit(*p))
                    return Syntax(p, std::string(kNumber) + "expected digit after exponent sign");
            } else if (p == _end || !IsDigit(*p)) {
                return Syntax(p, std::string(kNumber) + "expected '+', '-', or digit after exponent");
            }
            // Digits stop counting once the value reaches 100000, so it stays at or below 999999
            // and cannot overflow an int. That is far outside the fast path, and SlowNumber reads
            // the exponent from the text again.
            int written = 0;
            for (; p != _end && IsDigit(*p); ++p)
                if (written < 100000) written = written * 10 + (*p - '0');
            exponent += negativeExponent ? -written : written;
        }
        // Moved only now that the syntax holds; from here `start` to `p` is the whole number.
        _p = p;
        if (!isFloat) {
            uint64_t value = mantissa;
            bool fits = !truncated;
            if (truncated) {
                // A number of 20 digits may still fit: 18446744073709551615 is read again in full
                // and becomes Unsigned, while 18446744073709551616 is out of range and goes on as
                // a float. The sign is skipped because an unsigned from_chars does not take one.
                const auto r = std::from_chars(start + (negative ? 1 : 0), p, value);
                fits = r.ec == std::errc();
            }
            constexpr uint64_t kMaxInt = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
            // The negative side reaches one further: -9223372036854775808 has the magnitude
            // kMaxInt + 1. Negating as unsigned avoids signed overflow. -0 ends up as the Integer
            // 0, without its sign.
            if (fits && negative && value <= kMaxInt + 1) {
                NewNode(JsonType::Integer).Integer = static_cast<int64_t>(0 - value);
                return true;
            }
            if (fits && !negative) {
                JsonNode& node = NewNode(value <= kMaxInt ? JsonType::Integer : JsonType::Unsigned);
                node.Integer = static_cast<int64_t>(value);
                return true;
            }
            // Past 64 bits: a float, as other readers make of it.
        }
        double d;
        // 2^53 bounds the integers that a double holds without gaps, and 22 is the last index of
        // kPow10. 3.25 arrives as 325 with exponent -2 and becomes 325 / 100.
        if (!truncated && mantissa <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
            // Both operands are exact, so one rounding: the correctly rounded result.
            d = static_cast<double>(mantissa);
            d = exponent < 0 ? d / kPow10[-exponent] : d * kPow10[exponent];
            if (negative) d = -d;
        } else if (mantissa == 0) {
            // Zero with an exponent beyond the table, such as 0e400, is zero whatever the
            // exponent; -0.0 keeps its sign.
            d = negative ? -0.0 : 0.0;
        } else {
            d = SlowNumber(start, p);
        }
        // Overflow shows up as an infinity from SlowNumber; a number too small for a double is not
        // an error.
        if (!std::isfinite(d)) {
            return Fail(start, Pointer(),
                        "the number " + Escape(std::string_view(start, static_cast<size_t>(p - start))) +
                            " is out of range: numbers in a file lie between -1.7e308 and 1.7e308");
        }
        NewNode(JsonType::Float).Float = d;
        return true;
    }

    void SkipSpace() {
        while (_p != _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
    }

    // Names what stands at `p` for messages, without moving _p. Value and Unexpected compare the
    // result with "invalid literal", so that wording must stay the same in all three.
    std::string TokenName(const char* p) const {
        if (p == _end) return "end of input";
        switch (*p) {
        case '"':
            return "string literal";
        case '[':
            return "'['";
        case ']':
            return "']'";
        case '{':
            return "'{'";
        case '}':
            return "'}'";
        case ':':
            return "':'";
        case ',':
            return "','";
        default:
            break;
        }
        if (*p == '-' || IsDigit(*p)) return "number literal";
        const size_t left = static_cast<size_t>(_end - p);
        if (left >= 4 && std::memcmp(p, "true", 4) == 0) return "true literal";
        if (left >= 5 && std::memcmp(p, "false", 5) == 0) return "false literal";
        if (left >= 4 && std::memcmp(p, "null", 4) == 0) return "null literal";
        return "invalid literal";
    }

    std::string Unexpected(const char* p) const {
        const std::string name = TokenName(p);
        return name == "invalid literal" ? name : "unexpected " + name;
    }

    // The pointer of the value being read, through the first `frames` open containers. The member of an
    // open object being read is the next open container, or, for the innermost, the key just read.
    std::string Pointer(size_t frames = std::numeric_limits<size_t>::max()) const {
        std::string pointer;
        // The default asks for every frame.
        frames = std::min(frames, _stack.size());
        for (size_t i = 0; i < frames; ++i) {
            const Open& o = _stack[i];
            // A container just opened has no element or key yet, so the path ends at the container
            // itself.
            if (o.Count == 0) break;
            if (o.Object)
                AppendPointer(pointer,
                              i + 1 < _stack.size() ? KeyOf(_nodes[_stack[i + 1].Node]) : _pendingKey);
            else
                AppendPointer(pointer, static_cast<size_t>(o.Count - 1));
            if (i + 1 == kPointerSegments && i + 1 < frames) {
                // Deep documents: the start of the path is enough to find the place with the line number.
                pointer += "/...";
                break;
            }
        }
        return pointer;
    }

    // Both numbers start at 1. Only '\n' ends a line, and columns count bytes, so a two-byte
    // character before the spot moves it by two. The scan runs from the start of the text, which
    // is affordable because a parse stops at its first error.
    void Position(const char* at, size_t& line, size_t& column) const {
        line = 1;
        const char* lineStart = _begin;
        for (const char* p = _begin; p < at; ++p)
            if (*p == '\n') {
                ++line;
                lineStart = p + 1;
            }
        column = static_cast<size_t>(at - lineStart) + 1;
    }

    bool Syntax(const char* at, const std::string& why) {
        size_t line, column;
        Position(at, line, column);
        _error = "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
                 ": " + why;
        return false;
    }

    // For errors in text that follows the grammar but breaks a limit or repeats a key. The pointer
    // is empty for the top value, and the message then begins with the reason.
    bool Fail(const char* at, const std::string& pointer, const std::string& why) {
        size_t line, column;
        Position(at, line, column);
        _error = (pointer.empty() ? std::string() : pointer + ": ") + why + " (line " + std::to_string(line) +
                 ", column " + std::to_string(column) + ")";
        return false;
    }

    const char* _begin;
    const char* _p;
    const char* _end;
    JsonNodes& _nodes;
    std::vector<std::unique_ptr<char[]>>& _decoded;
    std::vector<Open> _stack;
    // Scratch space for DistinctKeys.
    std::vector<const JsonNode*> _sortedKeys;
    // Set by Key and taken by NewNode for the value right after it. Once a nested object has been
    // read, it holds a key from inside that object, so it must not be used for the outer one
    // before the next Key.
    std::string_view _pendingKey;
    bool _closedEmpty = false;
    // The unused part of the current arena block, owned by _decoded; with _blockLeft at 0 the
    // first string that needs it starts a block.
    char* _block = nullptr;
    size_t _blockLeft = 0;
    std::string _error;
};

} // namespace

// The copy is complete before the other overload clears anything, so `text` may even view this
// document's own strings.
bool JsonDocument::Parse(std::string_view text, std::string& error) {
    return Parse(std::vector<char>(text.begin(), text.end()), error);
}

bool JsonDocument::Parse(std::vector<char> text, std::string& error) {
    _nodes.Clear();
    _decoded.clear();
    // Nodes will point into this buffer, so it must not change while they are in use. Moving the
    // document hands over the buffer itself, and the views stay valid.
    _text = std::move(text);
    // Keeps node indexes, counts and string lengths within 32 bits, since each node takes at least
    // one byte of text. The old nodes are already gone here, so the document is left empty.
    if (_text.size() > std::numeric_limits<uint32_t>::max() / 2) {
        error = "the document is larger than 2 GB";
        _text.clear();
        return false;
    }
    Parser parser(_text.data(), _text.size(), _nodes, _decoded);
    if (parser.Run(error)) return true;
    // Drops the nodes read before the error, so Root is absent instead of showing half a document.
    _nodes.Clear();
    _decoded.clear();
    _text.clear();
    return false;
}

} // namespace wh::serial
