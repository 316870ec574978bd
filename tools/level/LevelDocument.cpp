/*
 * Loads a level file with the templates it instances, answers what a field or transform holds at a
 * given place, and writes edits back into the same text. Loading also reads nested templates, so
 * later lookups need no files. A Location names a level object, an object in its template, or one
 * a template further down; references are resolved to Locations, which the readers and setters
 * take. Reads prefer the level's values over the template's, while edits go only into the level's
 * JSON. An untouched copy of that JSON decides what has changed and which lines are rewritten.
 */
#include "tools/level/LevelDocument.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wh::tools {

// Gives the fallback for a value that is not an object, a missing key and a value of another type,
// so it can probe unchecked JSON without throwing. A number written as 1.0 is not an integer here.
int64_t IntegerOr(const Json& object, const char* key, int64_t fallback) {
    if (!object.is_object()) return fallback;
    auto v = object.find(key);
    return v != object.end() && v->is_number_integer() ? v->get<int64_t>() : fallback;
}

std::string StringOr(const Json& object, const char* key, const std::string& fallback) {
    if (!object.is_object()) return fallback;
    auto v = object.find(key);
    return v != object.end() && v->is_string() ? v->get<std::string>() : fallback;
}

namespace {

namespace fs = std::filesystem;

// The file type is checked before opening, because some platforms let a directory be opened as a
// stream. Binary mode keeps the line ends as they are, matching the binary write in Save.
bool ReadText(const std::string& path, std::string& text) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The last argument turns parse exceptions off, so bad text comes back as a discarded value.
// Success promises an object with an "objects" array, but says nothing about the entries, so later
// code checks those itself.
std::optional<Json> Parse(const std::string& text, const std::string& file, std::vector<Problem>& problems) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        problems.push_back({file, "", "expected a JSON document"});
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        problems.push_back({file, "/objects", "expected a list of objects"});
        return std::nullopt;
    }
    return doc;
}

// The id of a reference's target: n for {"ref": n}, the path for {"ref": [a, b]}; empty for null.
std::vector<int64_t> RefPath(const Json& ref) {
    std::vector<int64_t> path;
    if (!ref.is_object()) return path;
    auto r = ref.find("ref");
    if (r == ref.end()) return path;
    if (r->is_number_integer()) path.push_back(r->get<int64_t>());
    // Entries that are not integers are dropped: {"ref": [5, "x"]} gives the same path as {"ref":
    // 5}.
    if (r->is_array())
        for (const Json& id : *r)
            if (id.is_number_integer()) path.push_back(id.get<int64_t>());
    return path;
}

// An override without a target, or with a null one, belongs to the template's root. A list of one
// id equals the plain id; a longer list points into a nested template and does not match.
bool SameTarget(const Json& entry, int64_t target, bool isRoot) {
    auto t = entry.find("target");
    if (t == entry.end() || t->is_null()) return isRoot;
    if (t->is_number_integer()) return t->get<int64_t>() == target;
    if (t->is_array() && t->size() == 1 && (*t)[0].is_number_integer())
        return (*t)[0].get<int64_t>() == target;
    return false;
}

// Returns the first component of the type. The index is its place in the whole list, as JSON
// pointers need it, and is written only on a match.
const Json* ComponentOf(const Json& object, const std::string& type, int* index = nullptr) {
    auto list = object.find("components");
    if (list == object.end() || !list->is_array()) return nullptr;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& c = (*list)[i];
        if (StringOr(c, "type") == type) {
            if (index) *index = static_cast<int>(i);
            return &c;
        }
    }
    return nullptr;
}

// Anything but a list of three gives the fallback throughout. Inside such a list only the bad
// parts are replaced: [1, "x", 3] with fallback 0 becomes 1, 0, 3.
std::array<double, 3> VectorOf(const Json& v, double fallback) {
    std::array<double, 3> out{fallback, fallback, fallback};
    if (v.is_array() && v.size() == 3)
        for (size_t i = 0; i < 3; ++i)
            if (v[i].is_number()) out[i] = v[i].get<double>();
    return out;
}

Json ToJson(const std::array<double, 3>& v) {
    Json out = Json::array();
    for (double d : v) {
        // Whole numbers stay whole, as the files write them.
        if (d == static_cast<double>(static_cast<int64_t>(d)) && d > -1e9 && d < 1e9)
            out.push_back(static_cast<int64_t>(d));
        else
            out.push_back(d);
    }
    return out;
}

} // namespace

// Stops at the first failure, adding the reason to problems and returning null, so a caller never
// gets a half-loaded document.
std::unique_ptr<LevelDocument> LevelDocument::Load(const std::string& path, std::vector<Problem>& problems) {
    auto doc = std::unique_ptr<LevelDocument>(new LevelDocument());
    doc->_path = path;
    if (!ReadText(path, doc->_text)) {
        problems.push_back({path, "", "expected a readable level file"});
        return nullptr;
    }
    std::optional<Json> parsed = Parse(doc->_text, path, problems);
    if (!parsed) return nullptr;
    doc->_doc = std::move(*parsed);
    // The baseline that Changed and Save compare against; edits must not touch it.
    doc->_original = doc->_doc;

    std::error_code ec;
    // Made absolute first: a bare file name has an empty parent path, and the search would end
    // before it began. The nearest folder with a catalog wins.
    for (fs::path dir = fs::absolute(path, ec).parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (fs::is_regular_file(dir / "catalog.json", ec)) {
            doc->_assetRoot = dir.string();
            break;
        }
        // The parent of a root directory is the root itself, so without this the loop would not
        // end.
        if (dir == dir.root_path()) break;
    }
    const Json& objects = doc->Objects();
    // One slot per level object, at the same index, left empty for objects without a template.
    // TemplateOf relies on the two lists staying in step.
    doc->_instanceAddress.resize(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        if (!o.is_object() || !o.contains("template") || !o["template"].is_string()) continue;
        const std::string address = o["template"].get<std::string>();
        doc->_instanceAddress[i] = address;
        // A missing asset folder matters only once an object names a template; a level of plain
        // objects loads without one.
        if (doc->_assetRoot.empty()) {
            problems.push_back({path, doc->ObjectPointer(static_cast<int>(i)) + "/template",
                                "expected the level inside an asset folder (with catalog.json) to find \"" +
                                    address + "\""});
            return nullptr;
        }
        if (!doc->LoadTemplate(address, problems)) return nullptr;
    }
    return doc;
}

const LevelDocument::Template* LevelDocument::Find(const std::string& address) const {
    auto found = _templates.find(address);
    return found == _templates.end() ? nullptr : &found->second;
}

// Loads a template and those it instances, once per address. A chain that goes past depth 8 is
// refused, and a failure in any nested template fails the whole call.
const LevelDocument::Template* LevelDocument::LoadTemplate(const std::string& address,
                                                           std::vector<Problem>& problems, int depth) {
    if (const Template* found = Find(address)) return found;
    if (depth > 8) {
        problems.push_back({address, "", "expected templates nested at most 8 deep"});
        return nullptr;
    }
    Template t;
    t.File = _assetRoot + "/" + address + ".json";
    std::string text;
    // The address is tested first, so one containing ".." is refused before a file is opened.
    if (address.find("..") != std::string::npos || !ReadText(t.File, text)) {
        problems.push_back({t.File, "", "expected a readable template for \"" + address + "\""});
        return nullptr;
    }
    std::optional<Json> parsed = Parse(text, t.File, problems);
    if (!parsed) return nullptr;
    t.Doc = std::move(*parsed);
    // The root is the object whose parent is an explicit null. Should there be several, the last
    // one counts.
    for (const Json& o : t.Doc["objects"])
        if (o.is_object() && o.contains("parent") && o["parent"].is_null()) t.RootId = IntegerOr(o, "id", 0);
    // Collected before the template is moved into the map, after which t can no longer be read.
    std::vector<std::string> nested;
    for (const Json& o : t.Doc["objects"])
        if (o.is_object() && o.contains("template") && o["template"].is_string())
            nested.push_back(o["template"].get<std::string>());
    // Stored before its nested templates are loaded, so a template that leads back to itself is
    // found in the map and the recursion ends. The map must keep its elements in place while
    // others are added, because this pointer is returned afterwards.
    const Template* added = &_templates.emplace(address, std::move(t)).first->second;
    for (const std::string& n : nested)
        if (!LoadTemplate(n, problems, depth + 1)) return nullptr;
    return added;
}

// Null for an index out of range and for an object that instances no template. The sign is checked
// before the cast, since a negative index would turn into a huge one.
const LevelDocument::Template* LevelDocument::TemplateOf(int levelIndex) const {
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= _instanceAddress.size()) return nullptr;
    const std::string& address = _instanceAddress[static_cast<size_t>(levelIndex)];
    return address.empty() ? nullptr : Find(address);
}

// Gives the object as the template files have it, leaving the level's overrides out. A TemplateId
// of 0 means the level object itself and gives null. With a NestedId, the object found first must
// instance a template of its own, and the id is looked up there.
const Json* LevelDocument::TemplateSide(Location at) const {
    const Template* t = TemplateOf(at.LevelIndex);
    const Json* object = t && at.TemplateId != 0 ? TemplateObject(*t, at.TemplateId) : nullptr;
    if (!object || at.NestedId == 0) return object;
    const Template* nested = object->contains("template") && (*object)["template"].is_string()
                                 ? Find((*object)["template"].get<std::string>())
                                 : nullptr;
    return nested ? TemplateObject(*nested, at.NestedId) : nullptr;
}

const Json* LevelDocument::TemplateObject(const Template& t, int64_t id, int* index) const {
    const Json& objects = t.Doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        // An object without an integer id counts as -1, so it is skipped in a search for an
        // ordinary id.
        if (IntegerOr(o, "id", -1) == id) {
            if (index) *index = static_cast<int>(i);
            return &o;
        }
    }
    return nullptr;
}

int LevelDocument::IndexOfId(int64_t id) const {
    const Json& objects = Objects();
    for (size_t i = 0; i < objects.size(); ++i)
        if (IntegerOr(objects[i], "id", -1) == id) return static_cast<int>(i);
    return -1;
}

// Turns a reference into a Location, or an empty one when an id on the path is not found. The
// scope decides whose ids the path uses: the level's by default, or those of the template behind
// scope.Instance.
Location LevelDocument::Resolve(const Json& ref, Scope scope) const {
    const std::vector<int64_t> path = RefPath(ref);
    if (path.empty()) return {};
    if (scope.Instance >= 0) {
        // Inside a template: its own objects, or one level into the templates its objects instance.
        const Template* t = TemplateOf(scope.Instance);
        if (!t || path.size() > 2 || !TemplateObject(*t, path[0])) return {};
        const Location at{scope.Instance, path[0], path.size() == 2 ? path[1] : 0};
        return TemplateSide(at) ? at : Location{};
    }
    const int index = IndexOfId(path[0]);
    if (index < 0) return {};
    const Template* t = TemplateOf(index);
    // A reference to an instance means its template's root. If object 7 instances a template with
    // root 1, {"ref": 7} and {"ref": [7, 1]} give the same Location; for a plain object the
    // TemplateId stays 0.
    if (path.size() == 1) return t ? Location{index, t->RootId} : Location{index, 0};
    if (!t || path.size() != 2 || !TemplateObject(*t, path[1])) return {};
    return {index, path[1]};
}

// Rewrites a template's own reference with the instance's id in front, so it can be stored in the
// level: {"ref": 4} seen from instance 12 becomes {"ref": [12, 4]}. Level references and null ones
// come back unchanged.
Json LevelDocument::ToLevelRef(const Json& ref, Scope scope) const {
    if (scope.Instance < 0 || RefPath(ref).empty()) return ref;
    Json out = ref;
    const int64_t instanceId = IntegerOr(Objects()[static_cast<size_t>(scope.Instance)], "id", 0);
    out["ref"] = Json::array({instanceId, RefPath(ref)[0]});
    return out;
}

bool LevelDocument::IsRoot(Location at) const {
    const Template* t = TemplateOf(at.LevelIndex);
    return t && at.TemplateId == t->RootId;
}

// Looks only at component lists, in the level for a plain object and in the template otherwise.
// Overrides are not consulted.
bool LevelDocument::HasComponent(Location at, const std::string& type) const {
    if (at.IsNull()) return false;
    if (at.TemplateId == 0)
        return ComponentOf(Objects()[static_cast<size_t>(at.LevelIndex)], type) != nullptr;
    const Json* object = TemplateSide(at);
    return object && ComponentOf(*object, type);
}

// Finds one of two kinds of entry for the same target. With a component name it is the entry for
// that component at index 0, a missing index counting as 0; with null it is the entry without a
// component, which holds the transform and active flag. The Location must not be null, as its
// level index is used unchecked.
const Json* LevelDocument::FindOverride(Location at, const std::string* component, int* index) const {
    const Json& instance = Objects()[static_cast<size_t>(at.LevelIndex)];
    auto list = instance.find("overrides");
    if (list == instance.end() || !list->is_array()) return nullptr;
    const bool root = IsRoot(at);
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        if (!entry.is_object() || !SameTarget(entry, at.TemplateId, root)) continue;
        const bool hasComponent = entry.contains("component");
        if (component
                ? (!hasComponent || entry["component"] != *component || IntegerOr(entry, "index", 0) != 0)
                : hasComponent)
            continue;
        if (index) *index = static_cast<int>(i);
        return &entry;
    }
    return nullptr;
}

Json* LevelDocument::FindOverride(Location at, const std::string* component, int* index) {
    // Casting const away is allowed because this overload runs on a document that is not const
    // itself.
    return const_cast<Json*>(static_cast<const LevelDocument*>(this)->FindOverride(at, component, index));
}

// Appends an entry even if one exists, so callers try FindOverride first. The reference points
// into the list and may dangle once another entry is added.
Json& LevelDocument::AddOverride(Location at) {
    Json& instance = Objects()[static_cast<size_t>(at.LevelIndex)];
    if (!instance.contains("overrides") || !instance["overrides"].is_array())
        instance["overrides"] = Json::array();
    Json entry = Json::object();
    // The root's entry carries no target, which is the form SameTarget reads as the root.
    if (!IsRoot(at)) entry["target"] = at.TemplateId;
    instance["overrides"].push_back(std::move(entry));
    return instance["overrides"].back();
}

// Looks in the order in which values win: a plain object's own component, or else the level's
// override and then the template. The result names the file and JSON pointer the value came from,
// and it points into the document, so an edit may invalidate it. Nested objects give nothing.
std::optional<FieldValue> LevelDocument::ComponentField(Location at, const std::string& type,
                                                        const std::string& field) const {
    if (at.IsNull() || at.NestedId != 0) return std::nullopt;
    if (at.TemplateId == 0) {
        int c = 0;
        const Json* component = ComponentOf(Objects()[static_cast<size_t>(at.LevelIndex)], type, &c);
        if (!component || !component->contains(field)) return std::nullopt;
        return FieldValue{&(*component)[field],
                          {},
                          _path,
                          ObjectPointer(at.LevelIndex) + "/components/" + std::to_string(c) + "/" + field};
    }
    int o = 0;
    if (const Json* entry = FindOverride(at, &type, &o);
        entry && entry->contains("fields") && (*entry)["fields"].contains(field))
        return FieldValue{&(*entry)["fields"][field],
                          {},
                          _path,
                          ObjectPointer(at.LevelIndex) + "/overrides/" + std::to_string(o) + "/fields/" +
                              field};
    const Template* t = TemplateOf(at.LevelIndex);
    int objectIndex = 0, c = 0;
    const Json* object = t ? TemplateObject(*t, at.TemplateId, &objectIndex) : nullptr;
    const Json* component = object ? ComponentOf(*object, type, &c) : nullptr;
    if (!component || !component->contains(field)) return std::nullopt;
    // This value is the template's, so it carries the instance's index, and its file and pointer
    // lead to the template instead of the level.
    return FieldValue{&(*component)[field],
                      {at.LevelIndex},
                      t->File,
                      "/objects/" + std::to_string(objectIndex) + "/components/" + std::to_string(c) + "/" +
                          field};
}

// The first holder that has the key supplies the whole vector. A part of it that is not a number
// becomes the fallback and is not looked up in the next holder.
std::array<double, 3> LevelDocument::TransformVector(Location at, const char* key, double fallback) const {
    auto from = [&](const Json& holder) -> std::optional<std::array<double, 3>> {
        auto transform = holder.find("transform");
        if (transform == holder.end() || !transform->is_object() || !transform->contains(key))
            return std::nullopt;
        return VectorOf((*transform)[key], fallback);
    };
    if (at.IsNull()) return {fallback, fallback, fallback};
    // For nested objects only the template files count; no override is looked up.
    if (at.NestedId != 0) {
        const Json* nested = TemplateSide(at);
        if (nested)
            if (auto v = from(*nested)) return *v;
        return {fallback, fallback, fallback};
    }
    const Json& levelObject = Objects()[static_cast<size_t>(at.LevelIndex)];
    if (at.TemplateId == 0 || IsRoot(at)) {
        // An instance's own transform places its template's root.
        if (auto v = from(levelObject)) return *v;
        // A plain object has nowhere else to look, while an instance's root goes on to its
        // template below.
        if (at.TemplateId == 0) return {fallback, fallback, fallback};
    } else if (const Json* entry = FindOverride(at, nullptr)) {
        if (auto v = from(*entry)) return *v;
    }
    const Template* t = TemplateOf(at.LevelIndex);
    const Json* object = t ? TemplateObject(*t, at.TemplateId) : nullptr;
    if (object)
        if (auto v = from(*object)) return *v;
    return {fallback, fallback, fallback};
}

// Writes where TransformVector reads first. For a root that is the instance's own transform,
// because an override aimed at the root would not be read back. Null and nested Locations are
// ignored.
void LevelDocument::SetTransformVector(Location at, const char* key, const std::array<double, 3>& v) {
    if (at.IsNull() || at.NestedId != 0) return;
    Json* holder = nullptr;
    if (at.TemplateId == 0 || IsRoot(at))
        holder = &Objects()[static_cast<size_t>(at.LevelIndex)];
    else if (Json* entry = FindOverride(at, nullptr))
        holder = entry;
    else
        holder = &AddOverride(at);
    if (!holder->contains("transform") || !(*holder)["transform"].is_object())
        (*holder)["transform"] = Json::object();
    (*holder)["transform"][key] = ToJson(v);
}

// Chooses its holder as SetTransformVector does, so both edits to one inner object share a single
// override entry.
void LevelDocument::SetActive(Location at, bool active) {
    if (at.IsNull() || at.NestedId != 0) return;
    Json* holder = nullptr;
    if (at.TemplateId == 0 || IsRoot(at))
        holder = &Objects()[static_cast<size_t>(at.LevelIndex)];
    else if (Json* entry = FindOverride(at, nullptr))
        holder = entry;
    else
        holder = &AddOverride(at);
    (*holder)["active"] = active;
}

// On a plain object this changes the first component of the type and does nothing if there is
// none. On a template's object it writes an override and leaves the template alone, without
// checking that the component exists there.
void LevelDocument::SetComponentField(Location at, const std::string& type, const std::string& field,
                                      const Json& value) {
    if (at.IsNull() || at.NestedId != 0) return;
    if (at.TemplateId == 0) {
        Json& object = Objects()[static_cast<size_t>(at.LevelIndex)];
        if (!object.contains("components") || !object["components"].is_array()) return;
        for (Json& c : object["components"])
            if (StringOr(c, "type") == type) {
                c[field] = value;
                return;
            }
        return;
    }
    Json* entry = FindOverride(at, &type);
    if (!entry) {
        // The new entry gets no index, which FindOverride reads as 0, so the next edit of this
        // component finds it again.
        entry = &AddOverride(at);
        (*entry)["component"] = type;
    }
    if (!entry->contains("fields") || !(*entry)["fields"].is_object()) (*entry)["fields"] = Json::object();
    (*entry)["fields"][field] = value;
}

// Compares by value, so an edit that puts the old value back counts as no change and Save writes
// nothing.
bool LevelDocument::Changed() const {
    return _doc != _original;
}

// Writes a value on one line with a space after each comma and colon, as in {"id": 3, "list": [1,
// 2]}. Save depends on the single line, since it swaps one line per object.
std::string LevelDocument::Dump(const Json& value) {
    if (value.is_object()) {
        if (value.empty()) return "{}";
        std::string out = "{";
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ", ";
            first = false;
            // Keys go through the JSON writer as well, so quotes and other special characters in
            // them are escaped.
            out += Json(it.key()).dump() + ": " + Dump(it.value());
        }
        return out + "}";
    }
    if (value.is_array()) {
        if (value.empty()) return "[]";
        std::string out = "[";
        for (size_t i = 0; i < value.size(); ++i) out += (i ? ", " : "") + Dump(value[i]);
        return out + "]";
    }
    return value.dump();
}

// Rewrites only the lines of changed objects and leaves the text of the others as it was. This
// needs each changed object to stand on a line of its own. On failure the reason is added to
// problems and the edits stay in memory.
bool LevelDocument::Save(std::vector<Problem>& problems) {
    if (!Changed()) return true;
    std::vector<std::string> lines;
    {
        std::istringstream in(_text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    const Json& objects = Objects();
    const Json& before = _original["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i < before.size() && objects[i] == before[i]) continue;
        const int64_t id = IntegerOr(objects[i], "id", -1);
        bool written = false;
        for (std::string& line : lines) {
            const size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] != '{') continue;
            std::string body = line.substr(start);
            // With its trailing comma a list entry is not valid JSON, so the comma is taken off
            // for parsing and put back on the new line.
            const bool comma = !body.empty() && body.back() == ',';
            if (comma) body.pop_back();
            const Json parsed = Json::parse(body, nullptr, false);
            // The line is recognised by its parsed content, not its spelling, so spacing does not
            // matter. An object past the end of the old list has no line to match and is reported
            // below.
            if (parsed.is_discarded() || !(i < before.size() && parsed == before[i])) continue;
            line = line.substr(0, start) + Dump(objects[i]) + (comma ? "," : "");
            written = true;
            break;
        }
        if (!written) {
            problems.push_back(
                {_path, ObjectPointer(static_cast<int>(i)),
                 "expected object " + std::to_string(id) + " on a line of its own, to rewrite it in place"});
            // Nothing has been written yet, so the file stays as it was even if earlier objects
            // had found their lines.
            return false;
        }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // The loop above ends every line with a newline; the last one goes if the source did not end
    // in one.
    if (!_text.empty() && _text.back() != '\n') text.pop_back();
    const std::string temp = _path + ".tmp";
    {
        // Written beside the level and renamed over it, so a failed write leaves the old file
        // whole. The inner block closes the stream before the rename, which Windows refuses for a
        // file still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            problems.push_back({_path, "", "could not write " + temp});
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, _path, ec);
    if (ec) {
        problems.push_back({_path, "", "could not replace the file: " + ec.message()});
        return false;
    }
    // Text and baseline move on together: the next Save looks for the lines just written, and
    // Changed is false until another edit.
    _text = text;
    _original = _doc;
    return true;
}

} // namespace wh::tools
