/*
 * Turns one sprint distance into positions, scales and competitor values, and checks a level
 * against the same rules. Both steps start at FindFinish and then read the finish through the
 * Finish helper, where each value comes with the scope its references must be resolved in. The
 * layout edits only the document in memory, passes over pieces it cannot resolve, and leaves
 * saving to its caller. The check edits nothing and gathers faults instead of stopping at the
 * first. Both use the same default distance and the same z for the finish points, so a rule
 * changed in one must change in the other.
 */
#include "tools/level/SprintFinish.h"

#include <cmath>
#include <cstdio>

namespace wh::tools {
namespace {

constexpr const char* FinishType = "FinishSprintViewComponent";
constexpr const char* CompetitorType = "CompetitorViewComponent";
constexpr int WealthGrades = 5;     // the player's appearances 0 to 4
constexpr int PedestalPlaces = 3;   // first, second and third
constexpr int LeastCompetitors = 2; // so that every pedestal place has someone even when the player wins

// For messages only: %g keeps six significant digits and drops trailing zeros, so 150.0 reads 150
// and 12.50 reads 12.5.
std::string Number(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// A field of the finish with the finish type's default when neither the level nor the template sets it.
struct Finish {
    // Held by reference, so a Finish must not outlive its document. Nothing is cached: each read
    // asks the document again and sees the edits made before it.
    const LevelDocument& Level;
    Location At;

    // The result points into the document, so read it before the next edit or copy what it points
    // to.
    std::optional<FieldValue> Field(const char* name) const {
        return Level.ComponentField(At, FinishType, name);
    }
    // A value of another kind counts as absent: a SprintDistance written as a quoted "150" gives
    // the fallback.
    double Number(const char* name, double fallback) const {
        auto f = Field(name);
        return f && f->Value->is_number() ? f->Value->get<double>() : fallback;
    }
    // Resolved in the scope the field was found in, because an id set in a template names an
    // object of that template. An unset field and a reference that does not resolve both give a
    // null location, so callers need only one test.
    Location Ref(const char* name) const {
        auto f = Field(name);
        return f ? Level.Resolve(*f->Value, f->In) : Location{};
    }
    // Where a fault of the field is reported: where it is set, or the finish object when it is not set.
    Problem At_(const char* name, std::string what) const {
        // The pointer already names a field that is set. For an unset one the pointer stops at the
        // object, such as /objects/7, so the name goes into the message instead.
        if (auto f = Field(name)) return {f->File, f->Pointer, std::move(what)};
        return {Level.Path(), Level.ObjectPointer(At.LevelIndex), std::string(name) + ": " + what};
    }
};

double NumberIn(const Json& record, const char* key, double fallback) {
    auto v = record.find(key);
    return v != record.end() && v->is_number() ? v->get<double>() : fallback;
}

} // namespace

// The first LevelTemplate component met decides the result, good or bad, and later ones are not
// looked at. A failed search therefore adds exactly one problem.
std::optional<Location> FindFinish(const LevelDocument& level, std::vector<Problem>& problems) {
    const Json& objects = level.Objects();
    for (size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        // On a const Json, operator[] with a missing key is undefined behaviour, so contains has
        // to come first.
        if (!o.is_object() || !o.contains("components") || !o["components"].is_array()) continue;
        for (size_t c = 0; c < o["components"].size(); ++c) {
            const Json& component = o["components"][c];
            if (StringOr(component, "type") != "LevelTemplate") continue;
            const std::string pointer = level.ObjectPointer(static_cast<int>(i)) + "/components/" +
                                        std::to_string(c) + "/LevelData/Finish";
            const Json* data = component.contains("LevelData") ? &component["LevelData"] : nullptr;
            // A named null gives both branches below the same type, so ref binds to the value in
            // the document without copying it.
            const Json null;
            const Json& ref =
                data && data->is_object() && data->contains("Finish") ? (*data)["Finish"] : null;
            // The empty scope means the level itself, since this reference stands in one of the
            // level's own objects.
            const Location at = level.Resolve(ref, {});
            // Absent level data, an absent Finish and a written null all arrive here as null; a
            // reference that leads nowhere or to the wrong object goes to the next branch.
            if (ref.is_null()) {
                problems.push_back(
                    {level.Path(), pointer,
                     "expected a reference to the level's " + std::string(FinishType) + ", got null"});
            } else if (at.IsNull() || !level.HasComponent(at, FinishType)) {
                problems.push_back({level.Path(), pointer,
                                    "expected a reference to an object with a " + std::string(FinishType) +
                                        ", got " + LevelDocument::Dump(ref)});
            } else {
                return at;
            }
            return std::nullopt;
        }
    }
    problems.push_back({level.Path(), "/objects", "expected an object with a LevelTemplate"});
    return std::nullopt;
}

// Fails only when there is no finish. A piece that is unset or does not resolve is skipped without
// a problem.
bool LayoutSprint(LevelDocument& level, std::vector<Problem>& problems) {
    const std::optional<Location> at = FindFinish(level, problems);
    if (!at) return false;
    const Finish f{level, *at};
    const double distance = f.Number("SprintDistance", 150);
    // The extra 1 makes up for the road starting one unit before the finish line. With distance
    // 150, PedestalDistance 10 and AfterPedestalRoad 20 the length is 31 and the centre below is
    // 150 + 15.5 - 1 = 164.5, so a centred piece of unit length covers 149 to 180.
    const double finishRoad = f.Number("PedestalDistance", 0) + f.Number("AfterPedestalRoad", 0) + 1;
    // Replaces z alone, so a piece keeps its x and y; a null target is ignored.
    auto setZ = [&](Location target, double z) {
        if (target.IsNull()) return;
        auto p = level.LocalPosition(target);
        p[2] = z;
        level.SetLocalPosition(target, p);
    };

    // This road takes its length on the y scale, while the finish road below takes it on z.
    if (const Location road = f.Ref("SprintRoad"); !road.IsNull()) {
        auto s = level.LocalScale(road);
        s[1] = distance;
        level.SetLocalScale(road, s);
        setZ(road, -1);
    }
    if (const Location road = f.Ref("FinishRoad"); !road.IsNull()) {
        auto s = level.LocalScale(road);
        s[2] = finishRoad;
        level.SetLocalScale(road, s);
        setZ(road, distance + finishRoad * 0.5 - 1);
    }
    // With distance 150 and PedestalDistance 10 the finish point lands at 150, the banner at 149
    // and the pedestal at 160. CheckFinish compares the finish point with the same distance.
    setZ(f.Ref("PlayerFinishPoint"), distance);
    setZ(f.Ref("FinishBanner"), distance - 1);
    setZ(f.Ref("Pedestal"), distance + f.Number("PedestalDistance", 0));

    const std::optional<FieldValue> datas = f.Field("CompetitorDatas");
    if (!datas || !datas->Value->is_array()) return true;
    const Json list = *datas->Value; // a copy: the edits below may move the value it points into
    // References in every entry are read in the scope where the list was set, not in that of the
    // competitor they are given to.
    const Scope in = datas->In;
    for (const Json& data : list) {
        if (!data.is_object()) continue;
        const Json null;
        auto ref = [&](const char* key) -> const Json& { return data.contains(key) ? data[key] : null; };
        // Done before the competitor is tested, so a lane's end is placed even when its competitor
        // is missing.
        setZ(level.Resolve(ref("FinishPoint"), in), distance);
        const Location competitor = level.Resolve(ref("Competitor"), in);
        if (competitor.IsNull() || !level.HasComponent(competitor, CompetitorType)) continue;

        // The competitor's SetData: the look of its grade, its sticks, and its race values.
        const int64_t grade = static_cast<int64_t>(NumberIn(data, "CompetitorGrade", 1));
        if (auto grades = level.ComponentField(competitor, CompetitorType, "Grades");
            grades && grades->Value->is_array()) {
            // Copied because SetActive edits the document while the loop runs. Grade 2 switches on
            // the look at index 2 and the others off; a grade outside the list switches all of
            // them off.
            const Json looks = *grades->Value;
            for (size_t g = 0; g < looks.size(); ++g)
                level.SetActive(level.Resolve(looks[g], grades->In), static_cast<int64_t>(g) == grade);
        }
        // Looked up after the edits above and read at once, so the pointer is still good. The
        // default 1 equals the default grade, so with neither set the sticks are shown.
        auto withSticks = level.ComponentField(competitor, CompetitorType, "GradeWithSticks");
        const int64_t sticksGrade =
            withSticks && withSticks->Value->is_number_integer() ? withSticks->Value->get<int64_t>() : 1;
        if (auto sticks = level.ComponentField(competitor, CompetitorType, "Sticks");
            sticks && sticks->Value->is_array()) {
            const Json props = *sticks->Value;
            for (const Json& stick : props)
                level.SetActive(level.Resolve(stick, sticks->In), sticksGrade == grade);
        }
        level.SetComponentField(competitor, CompetitorType, "InitialGrade", grade);
        level.SetComponentField(competitor, CompetitorType, "CompetitorTimeToMaxSpeed",
                                data.contains("CompetitorTimeToMaxSpeed") ? data["CompetitorTimeToMaxSpeed"]
                                                                          : Json(5));
        // Translated rather than copied, because the competitor may sit outside the scope of the
        // list, where the same reference would name another object.
        level.SetComponentField(competitor, CompetitorType, "StartPoint",
                                level.ToLevelRef(ref("StartPoint"), in));
        level.SetComponentField(competitor, CompetitorType, "FinishPoint",
                                level.ToLevelRef(ref("FinishPoint"), in));
        level.SetComponentField(competitor, CompetitorType, "MaxSpeed",
                                data.contains("MaxSpeed") ? data["MaxSpeed"] : Json(0));
    }
    return true;
}

// Adds to the problems already in the list. Only a missing finish ends the check early; the other
// faults are reported side by side.
void CheckFinish(const LevelDocument& level, std::vector<Problem>& problems) {
    const std::optional<Location> at = FindFinish(level, problems);
    if (!at) return;
    const Finish f{level, *at};
    const double distance = f.Number("SprintDistance", 150);
    if (!(distance > 0))
        problems.push_back(f.At_("SprintDistance", "expected a distance above 0, got " + Number(distance)));

    // One collider of any of the three kinds is enough, but its IsTrigger must be a boolean true;
    // 1 does not count.
    bool trigger = false;
    for (const char* collider : {"BoxCollider", "SphereCollider", "CapsuleCollider"}) {
        auto isTrigger = level.ComponentField(*at, collider, "IsTrigger");
        trigger = trigger || (isTrigger && isTrigger->Value->is_boolean() && isTrigger->Value->get<bool>());
    }
    if (!trigger)
        problems.push_back(
            {level.Path(), level.ObjectPointer(at->LevelIndex),
             "expected a trigger collider on the finish's object (nothing would start the finish walk)"});

    for (const char* name : {"PlayerStartPoint", "PlayerFinishPoint", "PedestalTransform"})
        if (f.Ref(name).IsNull())
            problems.push_back(f.At_(name, "expected a reference to an object of the level"));
    // An end that does not resolve was reported just above, so only its position is left to check.
    // The tolerance lets rounding through: at distance 150, a z of 150.00005 passes and 150.001 is
    // reported.
    if (const Location end = f.Ref("PlayerFinishPoint"); !end.IsNull()) {
        const double z = level.LocalPosition(end)[2];
        if (std::fabs(z - distance) > 1e-4)
            problems.push_back(f.At_("PlayerFinishPoint", "expected its local z at SprintDistance " +
                                                              Number(distance) + ", got " + Number(z) +
                                                              " (run wh-level layout-sprint)"));
    }

    const auto places = f.Field("PedestalPlaces");
    // Entries that resolve and entries listed are counted apart, and both must be three: two
    // references and a null give "2 of 3", three references and a null "3 of 4".
    int placesSet = 0;
    if (places && places->Value->is_array())
        for (const Json& p : *places->Value) placesSet += level.Resolve(p, places->In).IsNull() ? 0 : 1;
    const size_t placesListed = places && places->Value->is_array() ? places->Value->size() : 0;
    if (placesSet != PedestalPlaces || placesListed != static_cast<size_t>(PedestalPlaces))
        problems.push_back(f.At_("PedestalPlaces", "expected " + std::to_string(PedestalPlaces) +
                                                       " references to pedestal places, got " +
                                                       std::to_string(placesSet) + " of " +
                                                       std::to_string(placesListed)));

    for (const char* name : {"MaxPlayerSpeedPerGrade", "MinPlayerSpeedPerGrade"}) {
        const auto speeds = f.Field(name);
        const size_t n = speeds && speeds->Value->is_array() ? speeds->Value->size() : 0;
        if (n < static_cast<size_t>(WealthGrades))
            problems.push_back(
                f.At_(name, "expected a speed for each wealth grade 0 to 4, got " + std::to_string(n)));
    }
    if (auto max = f.Field("MaxPlayerSpeedPerGrade"); max && max->Value->is_array()) {
        const auto min = f.Field("MinPlayerSpeedPerGrade");
        for (size_t g = 0; g < max->Value->size(); ++g) {
            const double top = (*max->Value)[g].is_number() ? (*max->Value)[g].get<double>() : 0;
            // A least speed that is missing or not a number counts as 0, which passes below
            // whenever the full speed is above 0. A fault there thus means the value was read from
            // min, so min can be dereferenced.
            const double bottom =
                min && min->Value->is_array() && g < min->Value->size() && (*min->Value)[g].is_number()
                    ? (*min->Value)[g].get<double>()
                    : 0;
            if (!(top > 0))
                problems.push_back({max->File, max->Pointer + "/" + std::to_string(g),
                                    "expected a full speed above 0, got " + Number(top)});
            else if (bottom < 0 || bottom > top)
                problems.push_back(
                    {min->File, min->Pointer + "/" + std::to_string(g),
                     "expected a speed from 0 to the full speed " + Number(top) + ", got " + Number(bottom)});
        }
    }

    const auto datas = f.Field("CompetitorDatas");
    const Json empty = Json::array();
    // No copy is needed, as nothing here edits the document. When datas is unset the list is
    // empty, so the loop below, which dereferences datas, does not run.
    const Json& list = datas && datas->Value->is_array() ? *datas->Value : empty;
    if (list.size() < static_cast<size_t>(LeastCompetitors))
        problems.push_back(f.At_("CompetitorDatas", "a pedestal place would stay empty: expected at least " +
                                                        std::to_string(LeastCompetitors) +
                                                        " competitors, got " + std::to_string(list.size())));
    std::vector<Location> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& data = list[i];
        const std::string pointer = datas->Pointer + "/" + std::to_string(i);
        // For the second entry and key FinishPoint this adds /1/FinishPoint to the list's pointer;
        // an empty key points at the entry itself.
        auto fault = [&](const std::string& key, const std::string& what) {
            problems.push_back({datas->File, pointer + (key.empty() ? "" : "/" + key), what});
        };
        if (!data.is_object()) {
            fault("", "expected a competitor's data");
            continue;
        }
        const Json null;
        auto ref = [&](const char* key) -> const Json& { return data.contains(key) ? data[key] : null; };
        const Location competitor = level.Resolve(ref("Competitor"), datas->In);
        if (competitor.IsNull() || !level.HasComponent(competitor, CompetitorType)) {
            fault("Competitor", "expected a reference to an object with a " + std::string(CompetitorType) +
                                    ", got " + LevelDocument::Dump(ref("Competitor")));
        } else {
            for (const Location& other : seen)
                if (other.LevelIndex == competitor.LevelIndex && other.TemplateId == competitor.TemplateId)
                    fault("Competitor", "expected each competitor once, got one a second time");
            seen.push_back(competitor);
        }
        if (level.Resolve(ref("StartPoint"), datas->In).IsNull())
            fault("StartPoint", "expected a reference to the lane's start");
        const Location end = level.Resolve(ref("FinishPoint"), datas->In);
        if (end.IsNull()) {
            fault("FinishPoint", "expected a reference to the lane's end");
        } else if (const double z = level.LocalPosition(end)[2]; std::fabs(z - distance) > 1e-4) {
            fault("FinishPoint", "expected the lane's end at local z SprintDistance " + Number(distance) +
                                     ", got " + Number(z) + " (run wh-level layout-sprint)");
        }
        // An absent or non-number speed reads as 0 and is reported too.
        if (!(NumberIn(data, "MaxSpeed", 0) > 0))
            fault("MaxSpeed", "expected a speed above 0 (the competitor would never finish), got " +
                                  Number(NumberIn(data, "MaxSpeed", 0)));
    }
}

} // namespace wh::tools
