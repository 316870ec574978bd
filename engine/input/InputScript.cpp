/*
 * Turns script text, one JSON object per line, into a list of input events ordered by frame, ready
 * for Input to feed. Parse splits the text and hands each parsed line to ParseLine, which checks
 * it and appends one or more events; a tap gives two, and a drag gives one per frame plus its
 * press and release. A LineReader made for each line carries the error string and position, and
 * the first failure ends the whole parse. Events are numbered as they are added, so the final sort
 * keeps file order within a frame. The output script is replaced only after every line has
 * succeeded.
 */
#include "engine/input/InputScript.h"

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

#include "engine/serial/Json.h"
#include "engine/serial/Quoting.h"

#include <algorithm>

namespace wh::input {
namespace {

using serial::JsonValue;

// Reports the first problem of one line; every reader returns false once `error` is set.
struct LineReader {
    // Refers to the caller's string. Source is a view as well, so both must outlive the reader.
    std::string& Error;
    std::string_view Source;
    size_t Line;

    bool Fail(const std::string& what) {
        // The precision argument is needed because a string_view need not end in a zero. The
        // result reads like "name:3: message". Returning false lets callers write "return
        // Fail(...)".
        Error = Format("%.*s:%zu: %s", static_cast<int>(Source.size()), Source.data(), Line, what.c_str());
        return false;
    }

    static std::string Describe(JsonValue v) { return serial::Describe(v); }

    bool Vec2(JsonValue v, const char* field, Vector2& out) {
        // The size is checked before the elements are read. On failure the output keeps its old
        // value.
        if (!v.IsArray() || v.Size() != 2 || !v.At(0).IsNumber() || !v.At(1).IsNumber())
            return Fail(Format("\"%s\": expected [x, y], got %s", field, Describe(v).c_str()));
        out = Vector2(static_cast<float>(v.At(0).Number()), static_cast<float>(v.At(1).Number()));
        return true;
    }

    bool Count(JsonValue obj, const char* field, int64_t def, int64_t min, int64_t max, int64_t& out) {
        const JsonValue it = obj.Find(field);
        // A missing field is not an error: the default is used as it is, without the range check.
        // Both bounds are inclusive.
        if (!it) {
            out = def;
            return true;
        }
        if (it.Type() != serial::JsonType::Integer || it.Int() < min || it.Int() > max)
            return Fail(Format("\"%s\": expected an integer from %lld to %lld, got %s", field,
                               static_cast<long long>(min), static_cast<long long>(max),
                               Describe(it).c_str()));
        out = it.Int();
        return true;
    }
};

bool IsAction(std::string_view key) {
    // Must match the branches in ParseLine. Its last branch has no test and takes whatever remains
    // as "safeArea", so a name added here needs its own branch above that one.
    static const char* const actions[] = {"down", "move", "up",     "cancel",  "tap",
                                          "drag", "key",  "screen", "safeArea"};
    return std::find(std::begin(actions), std::end(actions), key) != std::end(actions);
}

// Bounds that keep a hand-written script from asking for absurd work: a drag is expanded into one event per
// frame, so its length is capped (an hour at 60 frames a second).
constexpr int64_t kMaxPointerId = 1000;
// 60 x 60 x 60 frames.
constexpr int64_t kMaxDragFrames = 216000;
// A hold adds no events, however long, so its bound can be far larger. It still keeps sums in
// range: a frame below 2^63 plus 2^40 plus the longest drag fits in 64 unsigned bits.
constexpr int64_t kMaxHoldFrames = int64_t{1} << 40;

struct Ordered {
    ScriptEvent Event;
    // Decides the order of events that share a frame.
    size_t Sequence; // position of its entry in the file, then within the entry
};

// Finds the line's single action first, then checks that action's value before appending anything.
// The sequence counter is the caller's and runs on from line to line.
bool ParseLine(JsonValue obj, LineReader& r, std::vector<Ordered>& out, size_t& sequence) {
    if (!obj.IsObject()) return r.Fail("expected a JSON object");
    const JsonValue frameIt = obj.Find("frame");
    if (!frameIt) return r.Fail("\"frame\": missing");
    if (frameIt.Type() != serial::JsonType::Integer || frameIt.Int() < 0)
        return r.Fail("\"frame\": expected a frame number of at least 0, got " +
                      LineReader::Describe(frameIt));
    const auto frame = static_cast<uint64_t>(frameIt.Int());

    std::string action;
    for (JsonValue member : obj) {
        const std::string_view key = member.Key();
        // These go with an action and are not actions themselves. Here "hold" is read for a tap
        // and "pressed" for a key; a drag has its "hold" inside its own object.
        if (key == "frame" || key == "pointer" || key == "hold" || key == "pressed") continue;
        if (!IsAction(key)) return r.Fail(serial::Quote(key) + ": unknown field");
        // A line with both "down" and "up" fails at the second of them, since their order within
        // one object would have to be guessed.
        if (!action.empty())
            return r.Fail(serial::Quote(key) + ": one action per line, already have \"" + action + "\"");
        action = key;
    }
    if (action.empty())
        return r.Fail("expected an action: \"down\", \"move\", \"up\", \"cancel\", \"tap\", \"drag\", "
                      "\"key\", \"screen\" or \"safeArea\"");

    int64_t pointer = 0;
    // Checked for every action, also those that make no use of a pointer.
    if (!r.Count(obj, "pointer", 0, 0, kMaxPointerId, pointer)) return false;
    // For events described by a pixel and the line's pointer. Key and safe area events carry other
    // fields and are built by hand below.
    auto add = [&](uint64_t f, ScriptEvent::Kind kind, Vector2 pixel) {
        ScriptEvent e;
        e.Frame = f;
        e.Type = kind;
        e.Pixel = pixel;
        e.PointerId = static_cast<int>(pointer);
        out.push_back({e, sequence++});
    };
    const JsonValue v = obj.Find(action);

    if (action == "down" || action == "move" || action == "up" || action == "cancel") {
        Vector2 p;
        if (!r.Vec2(v, action.c_str(), p)) return false;
        add(frame,
            action == "down"   ? ScriptEvent::Kind::Down
            : action == "move" ? ScriptEvent::Kind::Move
            : action == "up"   ? ScriptEvent::Kind::Up
                               : ScriptEvent::Kind::Cancel,
            p);
        return true;
    }
    if (action == "tap") {
        Vector2 p;
        int64_t hold = 1;
        if (!r.Vec2(v, "tap", p) || !r.Count(obj, "hold", 1, 0, kMaxHoldFrames, hold)) return false;
        add(frame, ScriptEvent::Kind::Down, p);
        // A tap at frame 10 with hold 5 goes up at 15. With hold 0 both events fall on frame 10,
        // and the sequence keeps the down first.
        add(frame + static_cast<uint64_t>(hold), ScriptEvent::Kind::Up, p);
        return true;
    }
    if (action == "drag") {
        if (!v.IsObject())
            return r.Fail("\"drag\": expected {\"from\": [x, y], \"to\": [x, y], \"frames\": n}");
        // Rejecting unknown members stops a misspelt "frames" or "hold" from quietly falling back
        // to its default.
        for (JsonValue member : v)
            if (member.Key() != "from" && member.Key() != "to" && member.Key() != "frames" &&
                member.Key() != "hold")
                return r.Fail("\"drag/" + serial::Escape(member.Key()) + "\": unknown field");
        if (!v.Contains("from") || !v.Contains("to")) return r.Fail("\"drag\": needs \"from\" and \"to\"");
        Vector2 from, to;
        int64_t frames = 1, hold = 1;
        if (!r.Vec2(v.Find("from"), "drag/from", from) || !r.Vec2(v.Find("to"), "drag/to", to) ||
            !r.Count(v, "frames", 1, 1, kMaxDragFrames, frames) ||
            !r.Count(v, "hold", 1, 0, kMaxHoldFrames, hold))
            return false;
        add(frame, ScriptEvent::Kind::Down, from);
        // Starts at 1 because the press already stands at "from", and t reaches 1 on the last
        // move. A drag at frame 10 from x 0 to 100 over 4 frames moves to 25, 50, 75 and 100 at
        // frames 11 to 14, and with the default hold of 1 goes up at 15.
        for (int64_t i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            add(frame + static_cast<uint64_t>(i), ScriptEvent::Kind::Move, from + (to - from) * t);
        }
        // With hold 0 the release shares a frame with the last move and follows it by sequence.
        add(frame + static_cast<uint64_t>(frames + hold), ScriptEvent::Kind::Up, to);
        return true;
    }
    if (action == "key") {
        if (!v.IsString()) return r.Fail("\"key\": expected a key name, got " + LineReader::Describe(v));
        // Names come from the key table in Input.cpp and are case-sensitive.
        const std::optional<Key> key = FindKey(v.String());
        if (!key) return r.Fail("\"key\": unknown key " + LineReader::Describe(v));
        const JsonValue pressed = obj.Find("pressed");
        // Unlike "hold" and "pointer", this field has no default.
        if (!pressed.IsBool()) return r.Fail("\"pressed\": expected true or false");
        ScriptEvent e;
        e.Frame = frame;
        e.Type = ScriptEvent::Kind::Key;
        e.KeyCode = *key;
        e.Pressed = pressed.Bool();
        out.push_back({e, sequence++});
        return true;
    }
    if (action == "screen") {
        Vector2 size;
        if (!r.Vec2(v, "screen", size)) return false;
        // Stricter than SetScreenSize, which accepts a zero size.
        if (size.x <= 0 || size.y <= 0) return r.Fail("\"screen\": expected a positive width and height");
        add(frame, ScriptEvent::Kind::Screen, size);
        return true;
    }
    // safeArea
    float area[4] = {};
    // Counts the numbers found, up to four. The test after the loop needs both checks: [0, "x",
    // 10, 20] has the right size but gives n = 3, while five numbers give n = 4 but the wrong
    // size.
    size_t n = 0;
    for (JsonValue x : v)
        if (x.IsNumber() && n < 4) area[n++] = static_cast<float>(x.Number());
    if (!v.IsArray() || v.Size() != 4 || n != 4)
        return r.Fail("\"safeArea\": expected [x, y, width, height], got " + LineReader::Describe(v));
    if (area[2] < 0 || area[3] < 0) return r.Fail("\"safeArea\": expected a width and height of at least 0");
    ScriptEvent e;
    e.Frame = frame;
    e.Type = ScriptEvent::Kind::SafeArea;
    e.Pixel = Vector2(area[0], area[1]);
    // Kept as width and height; playback adds them to the corner, so [0, 30, 400, 700] reaches up
    // to (400, 730).
    e.Size = Vector2(area[2], area[3]);
    out.push_back({e, sequence++});
    return true;
}

} // namespace

bool InputScript::Parse(std::string_view text, std::string_view source, InputScript& out,
                        std::string& error) {
    std::vector<Ordered> events;
    size_t sequence = 0;
    size_t lineNumber = 0;
    size_t start = 0;
    // Reused for each line. This works because ParseLine copies what it needs into events and
    // keeps no JSON values.
    serial::JsonDocument document;
    // With <=, a last line without a newline is read and then start passes the size. Text that
    // ends in a newline gives one more empty line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        const size_t first = line.find_first_not_of(" \t\r");
        // Blank lines and lines whose first visible character is # are skipped but still counted,
        // so error positions match the file. Including \r covers blank lines with Windows line
        // ends.
        if (first == std::string_view::npos || line[first] == '#') continue;
        LineReader reader{error, source, lineNumber};
        // The shared reader, so a script line has the same nesting and number limits as content files.
        std::string why;
        if (!document.Parse(line, why)) {
            const std::string_view oneLine = "malformed JSON at line 1, ";
            if (why.compare(0, oneLine.size(), oneLine) == 0)
                return reader.Fail("malformed JSON at " + why.substr(oneLine.size()));
            return reader.Fail("malformed JSON: " + why);
        }
        if (!ParseLine(document.Root(), reader, events, sequence)) return false;
    }
    // Playback stops at the first event not yet due, so the list must be in frame order, while
    // lines may overlap. A tap at 10 with hold 5 followed by a line with a move at 12 becomes down
    // 10, move 12, up 15.
    std::stable_sort(events.begin(), events.end(), [](const Ordered& a, const Ordered& b) {
        return a.Event.Frame != b.Event.Frame ? a.Event.Frame < b.Event.Frame : a.Sequence < b.Sequence;
    });
    // Reached only when all lines were good, so a failed parse leaves the caller's script as it
    // was.
    out.Events.clear();
    out.Events.reserve(events.size());
    for (const Ordered& o : events) out.Events.push_back(o.Event);
    return true;
}

bool InputScript::LoadFile(const std::string& path, InputScript& out, std::string& error) {
    std::string text, why;
    if (!RegularFile::Read(path, text, why)) {
        // A read failure has no line number; errors from Parse show the path as their source,
        // followed by the line.
        error = path + ": " + why;
        return false;
    }
    return Parse(text, path, out, error);
}

} // namespace wh::input
