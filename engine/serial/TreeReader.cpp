/*
 * Turns a parsed JSON document into live engine objects: the objects of a scene, a template kept
 * by the AssetStore, or the fields of one stored asset. Build drives the first two in fixed
 * passes. ReadEntries checks ids and parents, LoadNested fetches the templates that entries
 * instance, and then objects, components, field values and overrides follow, each pass relying on
 * what earlier ones left in _entries and _components. ReadAsset goes straight to ReadFields, which
 * recurses with ReadValue. A JSON pointer grows on the way down and is cut back on success, so an
 * error can name its place; the first failure ends the read.
 */
#include "engine/serial/TreeReader.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/serial/Quoting.h"

#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace wh::serial {
namespace {

// JSON has no comments, so a key starting with two slashes stands in for one. The object,
// transform, component and field loops skip such keys instead of reporting them as unknown.
bool IsComment(std::string_view key) {
    return key.size() >= 2 && key[0] == '/' && key[1] == '/';
}

using KeyList = std::initializer_list<std::string_view>;

// A linear scan, which is enough for the handful of keys in the lists below.
bool IsOneOf(std::string_view key, KeyList list) {
    for (std::string_view k : list)
        if (SameKey(key, k)) return true;
    return false;
}

const KeyList kObjectKeys = {"id", "name", "parent", "active", "layer", "transform", "components"};
// An entry with a "template" key is an instance and may also carry "overrides". ReadEntries picks
// between this list and the one above after it has looked at all keys of the entry.
const KeyList kInstanceKeys = {"id",    "template",  "name",       "parent",   "active",
                               "layer", "transform", "components", "overrides"};
// CreateComponents handles these keys itself and ReadFields skips them, so a field registered
// under one of these names cannot be set from a component object.
const KeyList kComponentReserved = {"type", "enabled"};
const KeyList kAssetReserved = {"type"};
// The first five keys address and change an object, and the last four pick a component on it and
// change that. ApplyObjectKeys reads the object part straight from the override.
const KeyList kOverrideKeys = {"target",    "name",  "active",  "layer", "transform",
                               "component", "index", "enabled", "fields"};
// For nested records and the "fields" object of an override, where no key is reserved: "type" or
// "enabled" there is looked up as an ordinary field.
const KeyList kNone = {};

// Leaves out untouched when it returns false, which it does for a missing value, a string or a
// number with a fraction.
bool GetInteger(JsonValue v, int64_t& out) {
    if (!v) return false;
    if (v.Type() == JsonType::Integer) {
        out = v.Int();
        return true;
    }
    if (v.Type() == JsonType::Float) {
        // Tools may write 5.0 for 5.
        const double d = v.Number();
        // Below 9.0e15, which is less than 2^53, a double holds whole numbers exactly and the cast
        // cannot overflow. So 5.0 gives 5, 5.5 fails the floor test, and 1e16 is refused although
        // it is whole.
        if (d == std::floor(d) && std::fabs(d) < 9.0e15) {
            out = static_cast<int64_t>(d);
            return true;
        }
    }
    return false;
}

// A whole number, whatever its size: one that GetInteger refuses is out of range, not of the wrong kind.
bool IsWholeNumber(JsonValue v) {
    return v.IsInteger() || (v.IsNumber() && v.Number() == std::floor(v.Number()));
}

// A JSON number as a float; false for one a float cannot hold (a typo such as 1e40 would turn into
// infinity, and converting it is undefined behaviour besides).
bool GetFloat(JsonValue v, float& out) {
    if (!v.IsNumber()) return false;
    const double d = v.Number();
    // The comparison is written as a negated <= so that a NaN, which compares false with
    // everything, is refused as well.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

constexpr const char* kFloatRange = "a number from -3.4e38 to 3.4e38";

// Returns -1 for a character that is not a hex digit, which the colour reader tests for before
// using the result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Formats ids the way a file writes them: one id as 5, a path into nested templates as [5, 12].
std::string JoinIds(const std::vector<int64_t>& ids) {
    if (ids.size() == 1) return std::to_string(ids[0]);
    std::string s = "[";
    for (size_t i = 0; i < ids.size(); ++i) s += (i ? ", " : "") + std::to_string(ids[i]);
    return s + "]";
}

} // namespace

// A binary search, so Entries must be sorted by Id. Build sorts them before it hands the table to
// the template.
const IdTable::Node* IdTable::Find(int64_t id) const {
    auto it = std::lower_bound(Entries.begin(), Entries.end(), id,
                               [](const Node& n, int64_t key) { return n.Id < key; });
    return it != Entries.end() && it->Id == id ? &*it : nullptr;
}

// Finds an object inside one instance of a template, given the root of that instance. With ids {5,
// 12}, 5 is looked up in this table and 12 in the table of the template that entry 5 instances,
// starting from the object found for 5. The result is null when a step of the path leads nowhere.
scene::SceneObject* IdTable::Resolve(scene::SceneObject* root, const int64_t* ids, size_t count) const {
    if (!root || count == 0) return nullptr;
    const Node* node = Find(ids[0]);
    if (!node) return nullptr;
    scene::SceneObject* o = root;
    // The path is a list of child indices from the root down: {2, 0} means the first child of the
    // root's third child, and an empty path means the root itself.
    for (uint32_t i = 0; i < node->PathLength; ++i) {
        const uint32_t index = Paths[node->PathStart + i];
        // The live hierarchy may have fewer children than the recorded path expects, so each index
        // is checked before it is used.
        if (index >= o->Children().size()) return nullptr;
        o = o->Children()[index];
    }
    if (count == 1) return o;
    // More ids remain, which makes sense only if this entry is itself an instance; an entry
    // without a nested table cannot be looked into.
    return node->Nested ? node->Nested->Resolve(o, ids + 1, count - 1) : nullptr;
}

// Marks a free slot in IdIndex. The mark sits in the index half of the pair because any int64_t,
// zero and negatives included, can be a real id.
constexpr size_t kNoEntry = std::numeric_limits<size_t>::max();
// How many files of a chain of nested templates an error names, from the outermost.
constexpr size_t kNamedNestingLevels = 8;

// Drops all content and picks a power of two of at least twice the count: 10 entries need 20 slots
// and get 32. The table is never more than half full if no more than count ids go in, and Slot
// relies on that to reach a free slot.
void TreeReader::IdIndex::Reset(size_t count) {
    size_t size = 16;
    while (size < 2 * count) size *= 2;
    _slots.assign(size, {0, kNoEntry});
    // Works as a modulo only because the size is a power of two.
    _mask = size - 1;
}

// Returns the slot that holds id, or the free slot where it would go, by linear probing with
// wrap-around. It does not tell the two cases apart, so callers check for kNoEntry. The table must
// not be empty.
size_t TreeReader::IdIndex::Slot(int64_t id) const {
    uint64_t h = static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull;
    // Folds the high bits of the product into the low ones, because the mask keeps only low bits.
    h ^= h >> 29;
    size_t slot = static_cast<size_t>(h) & _mask;
    while (_slots[slot].second != kNoEntry && _slots[slot].first != id) slot = (slot + 1) & _mask;
    return slot;
}

// Returns the index stored for id, which is the given one if the id was new and the earlier one if
// it was a duplicate. The first entry is kept, so a caller detects a duplicate by comparing the
// result with what it passed in.
size_t TreeReader::IdIndex::Insert(int64_t id, size_t index) {
    auto& slot = _slots[Slot(id)];
    if (slot.second == kNoEntry) slot = {id, index};
    return slot.second;
}

// Before the first Reset there are no slots to probe, so the lookup has to stop here.
const size_t* TreeReader::IdIndex::Find(int64_t id) const {
    if (_slots.empty()) return nullptr;
    const auto& slot = _slots[Slot(id)];
    return slot.second == kNoEntry ? nullptr : &slot.second;
}

TreeReader::TreeReader(AssetStore& store, const ParsedFile& file, std::string& error)
    : _store(store), _registry(store.Types()), _file(file), _error(error) {}

// Rebuilds the one shared _pointer buffer, for example to /objects/3/components, and returns a
// reference to it. The next call overwrites that text, so a caller must be done with the previous
// result or hold a copy.
PointerText& TreeReader::EntryPointer(size_t index, const char* suffix) {
    _pointer.resize(0);
    _pointer.AppendRaw("/objects");
    _pointer.Append(index);
    _pointer.AppendRaw(suffix);
    return _pointer;
}

// A small cache in front of the registry, searched linearly, since a file tends to repeat a few
// type names. Failed lookups are not stored and go to the registry again.
const TypeRecord* TreeReader::FindType(std::string_view name) {
    for (const auto& [n, record] : _typesByName)
        if (SameKey(n, name)) return record;
    const TypeRecord* record = _registry.Find(name);
    if (record) _typesByName.emplace_back(name, record);
    return record;
}

const TypeRecord* TreeReader::FindType(const std::type_info& type) {
    // Compares addresses of type_info objects, which is cheap. If one type had two such objects,
    // the second would merely miss here and be found by the registry.
    for (const auto& [t, record] : _typesByCpp)
        if (t == &type) return record;
    const TypeRecord* record = _registry.Find(type);
    if (record) _typesByCpp.emplace_back(&type, record);
    return record;
}

// Replaces the error text with file, pointer and message. It returns false so that a bool method
// can end with it directly; methods that return a pointer call it and then return nullptr. An
// empty pointer stands for the whole file and is left out.
bool TreeReader::Fail(const std::string& pointer, const std::string& what) {
    _error = _file.Display + ": " + (pointer.empty() ? std::string() : pointer + ": ") + what;
    return false;
}

std::string TreeReader::Expected(const char* what, JsonValue got) const {
    return std::string("expected ") + what + ", got " + Describe(got);
}

// Gives a readable type name for error messages, or the fallback when there is no type or it is
// not registered.
std::string TreeReader::TypeLabel(const std::type_info* type, const char* fallback) const {
    if (type)
        if (const TypeRecord* r = _registry.Find(*type)) return r->Name();
    return fallback;
}

// ---- the object list
// ---------------------------------------------------------------------------------------

bool TreeReader::ReadEntries(bool singleRoot) {
    // Fills _entries and _byId and checks everything about ids and parents, so that later passes
    // can follow Parent without checks. Nothing is created here. With singleRoot set, as for
    // templates, exactly one entry may lack a parent; a scene may have any number of roots.
    const JsonValue doc = _file.Document.Root();
    if (!doc.IsObject()) return Fail("", Expected("an object with an \"objects\" list", doc));
    for (JsonValue member : doc) {
        if (member.Key() != "objects" && !IsComment(member.Key())) {
            std::string p;
            AppendPointer(p, member.Key());
            return Fail(p, "unknown key " + Quote(member.Key()));
        }
    }
    const JsonValue list = doc.Find("objects");
    if (!list) return Fail("", "missing required key \"objects\"");
    if (!list.IsArray()) return Fail("/objects", Expected("a list of objects", list));

    // Sized once, before any entry is filled in. _byId and Parent hold indices into this vector,
    // so its order must not change afterwards.
    _entries.resize(list.Size());
    _byId.Reset(list.Size());
    std::string p;
    size_t i = 0;
    for (JsonValue o : list) {
        Entry& e = _entries[i];
        e.Source = o;
        e.Index = i;
        p = "/objects";
        AppendPointer(p, i);
        if (!o.IsObject()) return Fail(p, Expected("an object", o));
        JsonValue id, parent;
        // A first pass over the keys finds out whether the entry is an instance, because the set
        // of allowed keys depends on it and "template" may come after other keys.
        for (JsonValue k : o) {
            const std::string_view key = k.Key();
            if (key == "id") {
                id = k;
            } else if (key == "parent") {
                parent = k;
            } else if (key == "template") {
                if (!k.IsString()) return Fail(p + "/template", Expected("a template address", k));
                e.TemplateAddress = k.String();
                e.IsInstance = true;
            }
        }
        const KeyList allowed = e.IsInstance ? kInstanceKeys : kObjectKeys;
        for (JsonValue k : o) {
            if (IsOneOf(k.Key(), allowed) || IsComment(k.Key())) continue;
            std::string kp = p;
            AppendPointer(kp, k.Key());
            return Fail(kp, "unknown key " + Quote(k.Key()));
        }
        if (!id) return Fail(p, "missing required key \"id\"");
        if (!GetInteger(id, e.Id)) return Fail(p + "/id", Expected("an integer id", id));
        // Insert returns i for a new id. A smaller index means an earlier entry already has the
        // id, and that entry is named in the message.
        const size_t at = _byId.Insert(e.Id, i);
        if (at != i) {
            return Fail(p + "/id", "duplicate id " + std::to_string(e.Id) + " (also at /objects/" +
                                       std::to_string(at) + ")");
        }
        // A null parent means the same as no parent: the entry is a root.
        if (parent && !parent.IsNull()) {
            if (!GetInteger(parent, e.ParentId))
                return Fail(p + "/parent", Expected("an id or null", parent));
            e.HasParent = true;
        }
        ++i;
    }
    // Parents exist, and do not form cycles.
    std::vector<int64_t> roots;
    // Parents can be resolved only now that every id is in _byId, since a child may stand before
    // its parent in the file.
    for (Entry& e : _entries) {
        if (!e.HasParent) {
            roots.push_back(e.Id);
            continue;
        }
        const size_t* parent = _byId.Find(e.ParentId);
        if (!parent) {
            return Fail("/objects/" + std::to_string(e.Index) + "/parent",
                        "no object with id " + std::to_string(e.ParentId) + " in this file");
        }
        e.Parent = *parent;
    }
    // Walk up from each entry until a root or an entry already known to reach one; meeting an entry of the
    // current walk is a cycle. Each entry is walked once, so a long chain costs its length, not its square.
    for (Entry& start : _entries) {
        // Visit is 0 for an entry not yet walked, 1 for one on the current walk and 3 for one
        // known to reach a root. With A under B and B under A, the walk marks A and B and comes
        // back to A, which is still 1 and has a parent: a cycle. A walk that ends at a root also
        // ends on a 1, hence the HasParent test below.
        Entry* e = &start;
        while (e->Visit == 0) {
            e->Visit = 1;
            if (!e->HasParent) break;
            e = &_entries[e->Parent];
        }
        if (e->Visit == 1 && e->HasParent) {
            return Fail("/objects/" + std::to_string(start.Index) + "/parent",
                        "the parents of object " + std::to_string(start.Id) + " form a cycle");
        }
        // Promotes the walk just made to 3, up to the root or the first entry already settled.
        // Without this, a later walk that met these entries would take their 1 for a cycle.
        for (Entry* f = &start; f->Visit == 1; f = &_entries[f->Parent]) {
            f->Visit = 3;
            if (!f->HasParent) break;
        }
    }
    // CreateObjects uses the same field with another meaning, 2 for an entry whose object has been
    // created, so it starts from zero again.
    for (Entry& e : _entries) e.Visit = 0;
    if (singleRoot && roots.size() != 1) {
        if (roots.empty()) return Fail("/objects", "a template needs one root object, found none");
        std::string ids;
        // Lists at most eight ids to keep the message short; the total count is given beside them.
        for (size_t r = 0; r < roots.size() && r < 8; ++r) ids += (r ? ", " : "") + std::to_string(roots[r]);
        if (roots.size() > 8) ids += ", ...";
        return Fail("/objects", "a template has exactly one root object, found " +
                                    std::to_string(roots.size()) + " (ids " + ids + ")");
    }
    return true;
}

// Looks in three places, cheapest first: the addresses this reader has already met, the assets the
// store holds, and finally the file, which is loaded on the spot. Returns null with the error set
// on failure. The word in how, "instanced" or "referenced", goes into the error text.
StoredAsset* TreeReader::LoadAddress(std::string_view address, const std::string& p, const char* how) {
    if (auto it = _loaded.find(address); it != _loaded.end()) return it->second;
    const std::string name(address);
    StoredAsset* loaded = _store.Find(name);
    if (!loaded) {
        std::string path, why;
        if (!_store.Resolve(name, false, path, why)) {
            Fail(p, "cannot load " + Quote(address) + ": " + why);
            return nullptr;
        }
        // The nested load writes its own message into _error. Calling Fail after it would
        // overwrite the place where the problem really is, so the text below is appended instead.
        loaded = _store.LoadInSession(name, path, _error);
        if (!loaded) {
            // Inner errors name their own place; the outer files of a chain add where they name it (the
            // middle of a very deep chain is left out, to keep the message short).
            if (_store._session.Building.size() <= kNamedNestingLevels)
                _error += " (" + std::string(how) + " at " + _file.Display + ": " + p + ")";
            return nullptr;
        }
    }
    _loaded.emplace(address, loaded);
    return loaded;
}

// Sets Nested for each instance entry, which CreateObject and ApplyOverrides depend on. It runs
// before anything of this file is created, so a missing or cyclic template leaves nothing to undo.
bool TreeReader::LoadNested() {
    for (Entry& e : _entries) {
        if (!e.IsInstance) continue;
        const std::string p = "/objects/" + std::to_string(e.Index) + "/template";
        const std::string_view address = e.TemplateAddress;
        // An address this reader has already loaded passed the checks below the first time.
        if (!_loaded.count(address)) {
            const auto& building = _store._session.Building;
            for (size_t i = 0; i < building.size(); ++i) {
                // Building lists the addresses now being loaded, outermost first, so meeting one
                // of them again closes a cycle. With a and b in the list and an instance of a, the
                // message shows a -> b -> a.
                if (building[i] != address) continue;
                std::string chain;
                for (size_t j = i; j < building.size(); ++j) chain += Escape(building[j]) + " -> ";
                // A long cycle is shortened to its two ends.
                if (chain.size() > 1000) chain = Escape(building[i]) + " -> ... -> ";
                return Fail(p, "template instances form a cycle: " + chain + Escape(address));
            }
            // The limit concerns only templates that would have to be loaded now, one level
            // deeper. One that is already in the store adds no level and is let through.
            if (building.size() >= kMaxTemplateNesting && !_store.Find(std::string(address))) {
                return Fail(p, "templates nest deeper than " + std::to_string(kMaxTemplateNesting) +
                                   " levels (" + Quote(building.front()) + " -> ... -> " + Quote(address) +
                                   ")");
            }
        }
        StoredAsset* loaded = LoadAddress(address, p, "instanced");
        if (!loaded) return false;
        // LoadAddress can return any stored asset, so the cast is what tells a template from the
        // rest.
        e.Nested = dynamic_cast<Template*>(loaded);
        if (!e.Nested) return Fail(p, Quote(address) + " is a stored asset, not a template");
        if (!e.Nested->Root()) return Fail(p, "the template " + Quote(address) + " has been unloaded");
    }
    return true;
}

// ---- building
// ----------------------------------------------------------------------------------------------

bool TreeReader::Build(scene::Scene* scene, Template* t) {
    // Exactly one of scene and t is set. Both checks come before BeginBuild, so a failure in them
    // needs no AbortBuild; from BeginBuild on, each path out must reach either AbortBuild or
    // EndBuild.
    if (!ReadEntries(t != nullptr)) return false;
    if (!LoadNested()) return false;

    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    runtime.BeginBuild();
    scene::SceneObject* holder = nullptr;
    if (t) {
        // The template's root is created under this inactive holder, in the store's own scene.
        // That gives the root a parent, so CreateObject can pass the null scene of a template
        // build without harm.
        holder = &runtime.CreateObject(t->Address(), nullptr, &_store._templateScene);
        holder->SetActive(false);
        t->_holder = holder;
    }
    bool ok = CreateObjects(holder, scene, t != nullptr);
    // All components of all entries are added before any field is read, because a field may refer
    // to an object or component that comes later in the file. Overrides come last, so they win
    // over a field value set for the same component.
    for (size_t i = 0; ok && i < _entries.size(); ++i) ok = CreateComponents(_entries[i]);
    ok = ok && ReadComponentFields();
    for (size_t i = 0; ok && i < _entries.size(); ++i)
        if (_entries[i].Nested) ok = ApplyOverrides(_entries[i]);
    if (!ok) {
        runtime.AbortBuild();
        if (t) {
            // The template must not keep handles to objects of the aborted build.
            t->_holder = {};
            t->_root = {};
        }
        return false;
    }
    if (t) {
        auto ids = std::make_shared<IdTable>();
        ids->Entries.reserve(_entries.size());
        for (Entry& e : _entries) {
            // ReadEntries made sure that a template has exactly one entry without a parent, so
            // _root is set once.
            if (!e.HasParent) t->_root = e.Object;
            // A nested entry carries the id table of its own template, which lets IdTable::Resolve
            // continue into it with the next id of a path.
            ids->Entries.push_back({e.Id, e.PathStart, e.PathLength, e.Nested ? e.Nested->Ids() : nullptr});
        }
        // IdTable::Find is a binary search and needs this order. Sorting the nodes is harmless to
        // the paths, since each node names its part of Paths by start and length.
        std::sort(ids->Entries.begin(), ids->Entries.end(),
                  [](const IdTable::Node& a, const IdTable::Node& b) { return a.Id < b.Id; });
        // Moves the path list out, so it may happen only after the last object has been created.
        ids->Paths = std::move(_paths);
        t->_ids = std::move(ids);
    }
    runtime.EndBuild();
    return true;
}

bool TreeReader::BuildTemplate(Template& t) {
    return Build(nullptr, &t);
}
bool TreeReader::BuildScene(scene::Scene& scene) {
    return Build(&scene, nullptr);
}

bool TreeReader::CreateObjects(scene::SceneObject* holder, scene::Scene* scene, bool trackPaths) {
    // Parents before children; siblings in file order.
    std::vector<size_t> stack;
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].Visit == 2) continue;
        stack.clear();
        // Climbs from entry i to the nearest ancestor that exists already, then creates the
        // collected entries from the top down. If entry 0 has entry 2 as its parent, the stack
        // becomes 0, 2 and entry 2 is created first. The climb ends because ReadEntries has ruled
        // out cycles.
        for (size_t j = i;; j = _entries[j].Parent) {
            if (_entries[j].Visit == 2) break;
            stack.push_back(j);
            if (!_entries[j].HasParent) break;
        }
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (!CreateObject(_entries[*it], holder, scene, trackPaths)) return false;
    }
    return true;
}

// Creates one object, plain or instanced, and applies the object's own keys. The parent entry must
// have been created already: its Object, Depth and path are used here.
bool TreeReader::CreateObject(Entry& e, scene::SceneObject* holder, scene::Scene* scene, bool trackPaths) {
    e.Visit = 2;
    scene::SceneObject* parent = e.HasParent ? _entries[e.Parent].Object : holder;
    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    PointerText& p = EntryPointer(e.Index, "");
    if (e.HasParent) {
        e.Depth = _entries[e.Parent].Depth + 1;
        // Depth counts the parents within this file only; levels inside an instanced template are
        // not included.
        if (e.Depth > kMaxObjectDepth)
            return Fail(p + "/parent", "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                                           " levels of parents in one file");
    }
    if (e.Nested) {
        // A scene is passed only for an object without a parent. With a parent, the parent decides
        // where the object goes.
        e.Object = &scene::Instantiate(*e.Nested->Root(), parent, parent ? nullptr : scene);
    } else {
        const JsonValue name = e.Source.Find("name");
        // Used when the file gives no name. An instance without a name key keeps the one it got
        // from its template.
        std::string objectName = "Object";
        if (name) {
            if (!name.IsString()) return Fail(p + "/name", Expected("a string", name));
            objectName = name.String();
        }
        e.Object = &runtime.CreateObject(std::move(objectName), parent, parent ? nullptr : scene);
    }
    // Records the child indices that lead from the template's root to this object, as the parent's
    // path plus one step. The root itself keeps a path of length 0.
    if (trackPaths && e.HasParent) {
        const Entry& up = _entries[e.Parent];
        e.PathStart = static_cast<uint32_t>(_paths.size());
        e.PathLength = up.PathLength + 1;
        for (uint32_t k = 0; k < up.PathLength; ++k) _paths.push_back(_paths[up.PathStart + k]);
        // The new object has just become the last child of its parent, so its index is the count
        // minus one. This has to be read before a sibling is added. Under an instance whose root
        // already has 3 children, the first object added by this file gets index 3.
        _paths.push_back(static_cast<uint32_t>(parent->Children().size() - 1));
    }
    return ApplyObjectKeys(*e.Object, e.Source, p, e.Nested != nullptr);
}

// Applies name, active, layer and transform, for a new object as well as for an override. A key
// that is absent leaves the object as it is. Unknown keys are not reported here, because the
// callers have checked them.
bool TreeReader::ApplyObjectKeys(scene::SceneObject& object, JsonValue source, PointerText& p,
                                 bool instance) {
    const size_t base = p.size();
    JsonValue name, active, layer, transform;
    for (JsonValue k : source) {
        const std::string_view key = k.Key();
        if (key == "name")
            name = k;
        else if (key == "active")
            active = k;
        else if (key == "layer")
            layer = k;
        else if (key == "transform")
            transform = k;
    }
    // A plain object received its name on creation. For instances and override targets, which
    // already exist under another name, it is changed here.
    if (instance && name) {
        if (!name.IsString()) return Fail(p + "/name", Expected("a string", name));
        object.SetName(std::string(name.String()));
    }
    if (active) {
        if (!active.IsBool()) return Fail(p + "/active", Expected("true or false", active));
        object.SetActive(active.Bool());
    }
    if (layer) {
        int64_t v = 0;
        if (!GetInteger(layer, v) || v < 0 || v > 31)
            return Fail(p + "/layer", Expected("a layer from 0 to 31", layer));
        object.SetLayer(static_cast<int>(v));
    }
    if (transform) {
        p += "/transform";
        if (!ReadTransform(object, transform, p)) return false;
        // Cuts the pointer back for the caller, who goes on using it. On failure this is not
        // needed, since the read ends there.
        p.resize(base);
    }
    return true;
}

bool TreeReader::ReadTransform(scene::SceneObject& object, JsonValue value, PointerText& p) {
    if (!value.IsObject()) return Fail(p, Expected("an object with position, rotation and scale", value));
    scene::Transform& t = object.GetTransform();
    // Starts from the current values, so a missing key keeps what is there: an override with only
    // a position leaves the rotation and scale that came from the template.
    Vector3 position = t.LocalPosition();
    Quaternion rotation = t.LocalRotation();
    Vector3 scale = t.LocalScale();
    const size_t base = p.size();
    for (JsonValue it : value) {
        const std::string_view key = it.Key();
        if (IsComment(key)) continue;
        AppendPointer(p, key);
        if (key == "position") {
            if (!ReadValue(*ValueTypeOf<Vector3>(), it, &position, p)) return false;
        } else if (key == "rotation") {
            if (!ReadValue(*ValueTypeOf<Quaternion>(), it, &rotation, p)) return false;
        } else if (key == "scale") {
            if (!ReadValue(*ValueTypeOf<Vector3>(), it, &scale, p)) return false;
        } else {
            return Fail(p, "unknown key " + Quote(key));
        }
        p.resize(base);
    }
    // Applied in one step after all keys have been read, so a bad value leaves the transform
    // unchanged.
    t.SetLocal(position, rotation, scale);
    return true;
}

// Adds the components of one entry, without reading their fields. Each one is noted in _components
// together with its JSON, and ReadComponentFields picks it up when all components of the file
// exist.
bool TreeReader::CreateComponents(Entry& e) {
    const JsonValue list = e.Source.Find("components");
    if (!list) return true;
    PointerText& p = EntryPointer(e.Index, "/components");
    if (!list.IsArray()) return Fail(p, Expected("a list of components", list));
    const size_t base = p.size();
    size_t i = 0;
    for (JsonValue c : list) {
        const size_t index = i++;
        if (!c.IsObject()) {
            AppendPointer(p, index);
            return Fail(p, Expected("a component object", c));
        }
        JsonValue type, enabled;
        for (JsonValue k : c) {
            if (k.Key() == "type")
                type = k;
            else if (k.Key() == "enabled")
                enabled = k;
        }
        // The index is added to the pointer only when something fails, so a good component costs
        // no pointer text.
        auto fail = [&](const char* suffix, const std::string& what) {
            p.resize(base);
            AppendPointer(p, index);
            return Fail(p + suffix, what);
        };
        if (!type) return fail("", "missing required key \"type\"");
        if (!type.IsString()) return fail("/type", Expected("a component type name", type));
        const std::string_view name = type.String();
        const TypeRecord* record = FindType(name);
        if (!record) return fail("/type", "unknown component type " + Quote(name));
        if (record->Kind() != TypeKind::Behaviour)
            return fail("/type", Quote(name) + " is not a component type");
        std::unique_ptr<scene::Behaviour> b = record->NewBehaviour();
        if (!b) return fail("/type", Quote(name) + " is abstract and cannot be created");
        if (enabled) {
            if (!enabled.IsBool()) return fail("/enabled", Expected("true or false", enabled));
            // The enabled state is set before the component is attached, so it is already right
            // when the object receives it.
            b->SetEnabled(enabled.Bool());
        }
        scene::Behaviour& added = e.Object->AddBehaviour(std::move(b));
        _components.push_back({record, &added, c, e.Index, index});
    }
    return true;
}

bool TreeReader::ReadComponentFields() {
    for (Component& c : _components) {
        PointerText& p = EntryPointer(c.Entry, "/components");
        AppendPointer(p, c.Index);
        // The record is the one the component was created from, so its own type's fields apply.
        if (!ReadFields(*c.Record, c.Record->SelfOf(c.Behaviour), c.Source, p, kComponentReserved))
            return false;
    }
    return true;
}

// Changes objects and components inside an instance. Target ids belong to the template's file, not
// to this one, which is why they are looked up in the table of e.Nested instead of _byId.
bool TreeReader::ApplyOverrides(const Entry& e) {
    const JsonValue list = e.Source.Find("overrides");
    if (!list) return true;
    // A copy of the shared buffer, cut back to base at the start of each override.
    PointerText p = EntryPointer(e.Index, "/overrides");
    if (!list.IsArray()) return Fail(p, Expected("a list of overrides", list));
    const size_t base = p.size();
    const std::string_view address = e.TemplateAddress;
    std::vector<int64_t> ids;
    size_t i = 0;
    for (JsonValue o : list) {
        p.resize(base);
        AppendPointer(p, i++);
        if (!o.IsObject()) return Fail(p, Expected("an override object", o));
        JsonValue t, component, fields, enabled, idx;
        for (JsonValue k : o) {
            const std::string_view key = k.Key();
            if (key == "target")
                t = k;
            else if (key == "component")
                component = k;
            else if (key == "fields")
                fields = k;
            else if (key == "enabled")
                enabled = k;
            else if (key == "index")
                idx = k;
            else if (!IsOneOf(key, kOverrideKeys) && !IsComment(key)) {
                std::string kp = p;
                AppendPointer(kp, key);
                return Fail(kp, "unknown key " + Quote(key));
            }
        }
        // Without a target, or with a null one, the override applies to the root of the instance.
        scene::SceneObject* target = e.Object;
        std::string targetName = "the root";
        if (t && !t.IsNull()) {
            PointerText tp = p + "/target";
            if (!ReadIdPath(t, ids, tp)) return false;
            target = e.Nested->Ids()->Resolve(e.Object, ids.data(), ids.size());
            if (!target)
                return Fail(tp, "the template " + Quote(address) + " has no object with id " + JoinIds(ids));
            targetName = "object " + JoinIds(ids);
        }
        // Passing true allows "name" to rename the target, which has its name from the template.
        if (!ApplyObjectKeys(*target, o, p, true)) return false;

        if (!component) {
            if (fields || enabled) return Fail(p, "missing required key \"component\"");
            // An override without a component ends here, having changed only the object itself.
            continue;
        }
        if (!component.IsString())
            return Fail(p + "/component", Expected("a component type name", component));
        const std::string_view typeName = component.String();
        const TypeRecord* record = _registry.Find(typeName);
        if (!record || record->Kind() != TypeKind::Behaviour)
            return Fail(p + "/component", "unknown component type " + Quote(typeName));
        int64_t index = 0;
        if (idx && (!GetInteger(idx, index) || index < 0))
            return Fail(p + "/index", Expected("a non-negative integer", idx));
        scene::Behaviour* behaviour = nullptr;
        int64_t seen = 0;
        for (const auto& b : target->Behaviours()) {
            if (!record->IsInstance(b.get())) continue;
            // The index counts only components that match the type. On an object with components
            // of the unrelated types A, B and A, component A with index 1 picks the third one.
            // Without an index, the first match is taken.
            if (seen++ == index) {
                behaviour = b.get();
                break;
            }
        }
        if (!behaviour) {
            return Fail(p + "/component",
                        targetName + " of " + Quote(address) + " has no " + Escape(typeName) + " component" +
                            (index > 0 ? " at index " + std::to_string(index) : std::string()));
        }
        if (enabled) {
            if (!enabled.IsBool()) return Fail(p + "/enabled", Expected("true or false", enabled));
            behaviour->SetEnabled(enabled.Bool());
        }
        if (fields) {
            PointerText fp = p + "/fields";
            if (!fields.IsObject()) return Fail(fp, Expected("an object of field values", fields));
            // The override may name a base type of the component. Using the component's actual
            // type makes the fields of the derived type available too.
            const TypeRecord* actual = _registry.TypeOf(*behaviour);
            if (!actual) actual = record;
            if (!ReadFields(*actual, actual->SelfOf(behaviour), fields, fp, kNone)) return false;
        }
    }
    return true;
}

bool TreeReader::ReadAsset(const TypeRecord& record, StoredAsset& asset) {
    // A stored asset has no object list to refer to. With this off, ResolveObject refuses every
    // reference with a clear message before it looks at _byId.
    _objectsAllowed = false;
    PointerText p;
    return ReadFields(record, record.SelfOf(&asset), _file.Document.Root(), p, kAssetReserved);
}

// ---- field values
// ------------------------------------------------------------------------------------------

bool TreeReader::ReadFields(const TypeRecord& record, void* self, JsonValue object, PointerText& p,
                            std::initializer_list<std::string_view> reserved) {
    // Sets the fields named in the JSON object and leaves the others at their current value, which
    // is what makes partial overrides work. Both self and the FieldInfo list must belong to the
    // type of record. On success p is back at the length it had on entry.
    const size_t base = p.size();
    const std::vector<FieldInfo>& fields = record.Fields();
    for (JsonValue it : object) {
        const std::string_view key = it.Key();
        if (IsComment(key) || IsOneOf(key, reserved)) continue;
        AppendPointer(p, key);
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : fields)
            if (SameKey(f.Name, key)) {
                field = &f;
                break;
            }
        if (!field) return Fail(p, "unknown field " + Quote(key) + " of " + record.Name());
        // A field with an IntegerRange must hold one whole number: 5.0 passes as 5, while 5.5 or a
        // list is refused here with the limits in the message. The value is written later, by
        // ReadValue.
        if (const IntegerRange* range = field->Range.get()) {
            int64_t v = 0;
            if (!GetInteger(it, v) || v < range->Min || v > range->Max)
                return Fail(p, Expected((range->What + " from " + std::to_string(range->Min) + " to " +
                                         std::to_string(range->Max))
                                            .c_str(),
                                        it));
        }
        if (const NumberRange* numbers = field->Numbers.get())
            if (!CheckNumbers(*numbers, it, p)) return false;
        if (!ReadValue(*field->Type, it, field->In(self), p)) return false;
        p.resize(base);
    }
    return true;
}

// Checks limits only and writes nothing. A value of another kind, such as a colour string, counts
// as passing and is left to ReadValue. With a range from 0 to 1, [0.5, 2] fails at /1 and [[0, 3]]
// at /0/1 below the field.
bool TreeReader::CheckNumbers(const NumberRange& range, JsonValue v, PointerText& p) {
    const std::string expected =
        range.What + " from " + Format("%.10g", range.Min) + " to " + Format("%.10g", range.Max);
    auto outside = [&](JsonValue x) {
        if (!x.IsNumber()) return false; // a value of the wrong type is the value reader's to report
        const double d = x.Number();
        // Negated so that a NaN counts as outside.
        return !(d >= range.Min && d <= range.Max);
    };
    if (outside(v)) return Fail(p, Expected(expected.c_str(), v));
    if (!v.IsArray()) return true;
    // A number, a vector, a list of numbers or a list of vectors: two levels at most.
    size_t i = 0;
    for (JsonValue e : v) {
        if (outside(e)) {
            AppendPointer(p, i);
            return Fail(p, Expected(expected.c_str(), e));
        }
        if (e.IsArray()) {
            size_t j = 0;
            for (JsonValue x : e) {
                if (outside(x)) {
                    AppendPointer(p, i);
                    AppendPointer(p, j);
                    return Fail(p, Expected(expected.c_str(), x));
                }
                ++j;
            }
        }
        ++i;
    }
    return true;
}

// Writes n floats one after another from out on, and demands exactly n numbers. If a later
// component is bad, the earlier ones have already been written.
bool TreeReader::ReadVector(JsonValue v, float* out, size_t n, const char* expected, PointerText& p) {
    if (!v.IsArray() || v.Size() != n) return Fail(p, Expected(expected, v));
    size_t i = 0;
    for (JsonValue x : v)
        if (!GetFloat(x, out[i++])) return Fail(p, Expected(expected, v));
    return true;
}

// Accepts 7 as well as [7, 3]. An empty list is an error, so ids holds at least one id after
// success and callers may read ids[0].
bool TreeReader::ReadIdPath(JsonValue v, std::vector<int64_t>& ids, PointerText& p) {
    ids.clear();
    int64_t id = 0;
    if (GetInteger(v, id)) {
        ids.push_back(id);
        return true;
    }
    if (v.IsArray() && v.Size() > 0) {
        for (JsonValue x : v) {
            if (!GetInteger(x, id)) return Fail(p, Expected("an id or a list of ids", v));
            ids.push_back(id);
        }
        return true;
    }
    return Fail(p, Expected("an id or a list of ids", v));
}

// Turns the value of "ref" into an object. For [7, 3], 7 must be an entry of this file and an
// instance, and 3 is then looked up inside its template. The objects must exist already, which
// holds because Build reads fields and overrides after CreateObjects. Null means failure, with the
// error set.
scene::SceneObject* TreeReader::ResolveObject(JsonValue refValue, PointerText& p) {
    if (!_objectsAllowed) {
        Fail(p, "a stored asset cannot refer to scene objects");
        return nullptr;
    }
    // The common case, one plain id, without building the pointer or a list.
    int64_t single = 0;
    std::vector<int64_t>& ids = _idScratch;
    ids.clear();
    if (GetInteger(refValue, single)) {
        ids.push_back(single);
    } else {
        PointerText rp = p + "/ref";
        if (!ReadIdPath(refValue, ids, rp)) return nullptr;
    }
    const size_t* found = _byId.Find(ids[0]);
    if (!found) {
        Fail(p + "/ref", "reference to id " + std::to_string(ids[0]) + ", which is not in this file");
        return nullptr;
    }
    const Entry& e = _entries[*found];
    if (ids.size() == 1) return e.Object;
    if (!e.Nested) {
        Fail(p + "/ref", "object " + std::to_string(ids[0]) + " is not a template instance, so " +
                             JoinIds(ids) + " names nothing");
        return nullptr;
    }
    // The first id was used up by _byId, so only the rest goes to the template's table.
    scene::SceneObject* o = e.Nested->Ids()->Resolve(e.Object, ids.data() + 1, ids.size() - 1);
    if (!o) {
        std::vector<int64_t> rest(ids.begin() + 1, ids.end());
        Fail(p + "/ref", "the instance " + std::to_string(ids[0]) + " of " + Quote(e.TemplateAddress) +
                             " has no object with id " + JoinIds(rest));
    }
    return o;
}

// May load another file while this one is still being built. The address has to be a string; a
// failed load has already set the error.
bool TreeReader::ResolveAsset(JsonValue value, StoredAsset*& out, PointerText& p) {
    const JsonValue a = value.Find("asset");
    std::string ap = p + "/asset";
    if (!a.IsString()) return Fail(ap, Expected("an asset address", a));
    out = LoadAddress(a.String(), ap, "referenced");
    return out != nullptr;
}

// Writes one value of the kind described by type to out, which must point to an object of exactly
// that type, since the casts below are unchecked. Lists and records recurse, with p extended for
// each level.
bool TreeReader::ReadValue(const ValueType& type, JsonValue v, void* out, PointerText& p) {
    switch (type.Kind) {
    case ValueKind::Bool:
        if (!v.IsBool()) return Fail(p, Expected("true or false", v));
        *static_cast<bool*>(out) = v.Bool();
        return true;
    case ValueKind::Int32: {
        int64_t x = 0;
        const char* range = "an integer from -2147483648 to 2147483647";
        // A whole number too large for GetInteger, such as 1e16, gets the message with the limits,
        // while 2.5 is told that an integer is expected.
        if (!GetInteger(v, x)) return Fail(p, Expected(IsWholeNumber(v) ? range : "an integer", v));
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
            return Fail(p, Expected(range, v));
        *static_cast<int32_t*>(out) = static_cast<int32_t>(x);
        return true;
    }
    case ValueKind::UInt32: {
        int64_t x = 0;
        const char* range = "an integer from 0 to 4294967295";
        if (!GetInteger(v, x))
            return Fail(p, Expected(IsWholeNumber(v) ? range : "a non-negative integer", v));
        // The value is still a signed 64-bit number here, so -1 is caught instead of wrapping
        // around to 4294967295.
        if (x < 0 || x > std::numeric_limits<uint32_t>::max()) return Fail(p, Expected(range, v));
        *static_cast<uint32_t*>(out) = static_cast<uint32_t>(x);
        return true;
    }
    case ValueKind::Float:
        if (!v.IsNumber()) return Fail(p, Expected("a number", v));
        if (!GetFloat(v, *static_cast<float*>(out))) return Fail(p, Expected(kFloatRange, v));
        return true;
    case ValueKind::Double:
        if (!v.IsNumber()) return Fail(p, Expected("a number", v));
        *static_cast<double*>(out) = v.Number();
        return true;
    case ValueKind::String:
        if (!v.IsString()) return Fail(p, Expected("a string", v));
        static_cast<std::string*>(out)->assign(v.String());
        return true;
    case ValueKind::Enum: {
        const TypeRecord* e = FindType(*type.CppType);
        if (!e) return Fail(p, std::string("the enum type ") + type.CppType->name() + " is not registered");
        // A lambda, so the list of names and numbers is put together only when an error needs it.
        auto choices = [e] {
            std::string text;
            for (const auto& [n, x] : e->EnumValues())
                text += (text.empty() ? "" : ", ") + n + " = " + std::to_string(x);
            return text;
        };
        int64_t x = 0;
        if (v.IsString()) {
            if (!e->EnumValue(v.String(), x))
                return Fail(p, "expected a " + e->Name() + " (" + choices() + "), got " + Describe(v));
        } else if (GetInteger(v, x)) {
            // A number is accepted only if it is one of the registered values, so an integer
            // cannot bring in a value that has no name.
            if (!e->EnumName(x))
                return Fail(p, "value " + std::to_string(x) + " is out of range for " + e->Name() + " (" +
                                   choices() + ")");
        } else {
            return Fail(p, "expected a " + e->Name() + " (" + choices() + "), got " + Describe(v));
        }
        type.EnumSet(out, x);
        return true;
    }
    case ValueKind::Vector2:
        // ReadVector writes through the address of x, so the vector types must keep their
        // components as adjacent floats in the order shown in the message.
        return ReadVector(v, &static_cast<Vector2*>(out)->x, 2, "[x, y]", p);
    case ValueKind::Vector3:
        return ReadVector(v, &static_cast<Vector3*>(out)->x, 3, "[x, y, z]", p);
    case ValueKind::Vector4:
        return ReadVector(v, &static_cast<Vector4*>(out)->x, 4, "[x, y, z, w]", p);
    case ValueKind::Quaternion: {
        // A rotation is written as three angles, not four components. They are read into a
        // temporary first, so a bad list leaves the old rotation in place.
        Vector3 euler{0, 0, 0};
        if (!ReadVector(v, &euler.x, 3, "Euler angles in degrees [x, y, z]", p)) return false;
        *static_cast<Quaternion*>(out) = math::FromEuler(euler);
        return true;
    }
    case ValueKind::Color: {
        Color& c = *static_cast<Color*>(out);
        const char* expected = "a colour [r, g, b, a] or \"#rrggbb\"";
        if (v.IsString()) {
            const std::string_view s = v.String();
            // Seven characters are # and three pairs of hex digits, nine add a pair for alpha.
            // Both lengths guarantee that s[i + 1] below exists.
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Fail(p, Expected(expected, v));
            float channels[4] = {1, 1, 1, 1};
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) return Fail(p, Expected(expected, v));
                // Each pair maps 0 to 255 onto 0 to 1. For "#ff8000" the pairs are 255, 128 and 0,
                // which gives 1, about 0.502 and 0, and alpha stays at its preset 1.
                channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            c = {channels[0], channels[1], channels[2], channels[3]};
            return true;
        }
        // The list form may leave out alpha, which then is 1. Its numbers are taken as they are,
        // without clamping to the range from 0 to 1.
        if (!v.IsArray() || (v.Size() != 3 && v.Size() != 4)) return Fail(p, Expected(expected, v));
        float channels[4] = {1, 1, 1, 1};
        size_t i = 0;
        for (JsonValue x : v)
            if (!GetFloat(x, channels[i++])) return Fail(p, Expected(expected, v));
        c = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    case ValueKind::List: {
        if (!v.IsArray()) return Fail(p, Expected("a list", v));
        // Emptying the list first discards the old elements. Otherwise a record element would keep
        // field values from whatever stood at the same index before, and the file's list is meant
        // to replace the whole list.
        type.ListResize(out, 0);
        type.ListResize(out, v.Size());
        const size_t base = p.size();
        size_t i = 0;
        for (JsonValue x : v) {
            AppendPointer(p, i);
            if (!ReadValue(*type.Element, x, type.ListAt(out, i), p)) return false;
            p.resize(base);
            ++i;
        }
        return true;
    }
    case ValueKind::Record: {
        const TypeRecord* r = FindType(*type.CppType);
        if (!r) return Fail(p, std::string("the record type ") + type.CppType->name() + " is not registered");
        if (!v.IsObject()) return Fail(p, Expected(("a " + r->Name() + " object").c_str(), v));
        // The nested object is filled in place, so its fields that the JSON does not mention keep
        // their values.
        return ReadFields(*r, out, v, p, kNone);
    }
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef: {
        const bool isObject = type.Kind == ValueKind::ObjectRef;
        const char* expected = isObject ? "an object reference {\"ref\": id} or null"
                                        : "a transform reference {\"ref\": id} or null";
        scene::SceneObject* o = nullptr;
        if (!v.IsNull()) {
            const JsonValue ref = v.Find("ref");
            // The reference must have "ref" and nothing else; an extra key, even a comment, makes
            // it an error.
            if (!v.IsObject() || v.Size() != 1 || !ref) return Fail(p, Expected(expected, v));
            o = ResolveObject(ref, p);
            if (!o) return false;
        }
        // For a JSON null, o is still nullptr here, and the field is set to an empty reference.
        if (isObject)
            *static_cast<scene::ObjectRef*>(out) = scene::ObjectRef(o);
        else
            *static_cast<scene::TransformRef*>(out) = scene::TransformRef(o);
        return true;
    }
    case ValueKind::BehaviourRef:
    // Both kinds find a component through its object. A typed reference may leave out "component"
    // and takes the first one the field accepts; an AnyRef has no type to go by, so it needs the
    // name, and it may point to an asset instead.
    case ValueKind::AnyRef: {
        const bool any = type.Kind == ValueKind::AnyRef;
        const char* expected =
            any ? "{\"ref\": id, \"component\": \"Type\"}, {\"asset\": \"address\"} or null"
                : "a component reference {\"ref\": id, \"component\": \"Type\"} or null";
        if (v.IsNull()) {
            if (any)
                *static_cast<AnyRef*>(out) = AnyRef{};
            else
                type.SetId(out, {});
            return true;
        }
        if (!v.IsObject()) return Fail(p, Expected(expected, v));
        if (any && v.Contains("asset")) {
            if (v.Size() != 1) return Fail(p, Expected(expected, v));
            StoredAsset* a = nullptr;
            if (!ResolveAsset(v, a, p)) return false;
            AnyRef& ref = *static_cast<AnyRef*>(out);
            // Cleared first, so that a behaviour set earlier does not remain beside the asset.
            ref = AnyRef{};
            ref.Asset = a;
            return true;
        }
        const JsonValue ref = v.Find("ref");
        const JsonValue component = v.Find("component");
        // Requires two keys when "component" is present and one when it is not, which rules out
        // extra keys without looping over them.
        if (!ref || v.Size() != (component ? 2u : 1u)) return Fail(p, Expected(expected, v));
        scene::SceneObject* o = ResolveObject(ref, p);
        if (!o) return false;
        scene::Behaviour* found = nullptr;
        auto wanted = [&] { return any ? std::string("component") : TypeLabel(type.TargetType, "matching"); };
        if (component) {
            const std::string cp = p + "/component";
            if (!component.IsString()) return Fail(cp, Expected("a component type name", component));
            const std::string_view name = component.String();
            const TypeRecord* r = _registry.Find(name);
            if (!r || r->Kind() != TypeKind::Behaviour)
                return Fail(cp, "unknown component type " + Quote(name));
            for (const auto& b : o->Behaviours())
                if (r->IsInstance(b.get())) {
                    found = b.get();
                    break;
                }
            if (!found)
                return Fail(p, "object " + Quote(o->Name()) + " has no " + Escape(name) + " component");
            // The named type exists on the object, but the field may want a different one. Only
            // the first component that matches the name is tested.
            if (!any && !type.AcceptsBehaviour(found))
                return Fail(cp, "expected a reference to a " + wanted() + " component, got " + Escape(name));
        } else {
            if (any) return Fail(p, "missing required key \"component\"");
            for (const auto& b : o->Behaviours())
                if (type.AcceptsBehaviour(b.get())) {
                    found = b.get();
                    break;
                }
            if (!found) return Fail(p, "object " + Quote(o->Name()) + " has no " + wanted() + " component");
        }
        if (any) {
            AnyRef& r = *static_cast<AnyRef*>(out);
            r = AnyRef{};
            r.Behaviour = found;
        } else {
            // A typed reference stores the id of the component, while the AnyRef above stores the
            // pointer itself.
            type.SetId(out, found->Id());
        }
        return true;
    }
    case ValueKind::AssetRef: {
        if (v.IsNull()) {
            type.SetAsset(out, nullptr, std::string());
            return true;
        }
        if (!v.IsObject() || v.Size() != 1 || !v.Contains("asset"))
            return Fail(p, Expected("an asset reference {\"asset\": \"address\"} or null", v));
        StoredAsset* a = nullptr;
        if (!ResolveAsset(v, a, p)) return false;
        // The address says nothing about the type, so the check has to wait until the asset is
        // loaded.
        if (!type.AcceptsAsset(a)) {
            const TypeRecord* actual = _registry.TypeOf(*a);
            const std::string got = dynamic_cast<Template*>(a)
                                        ? std::string("a template")
                                        : "a " + (actual ? actual->Name() : std::string("stored asset"));
            return Fail(p + "/asset",
                        "expected a " + TypeLabel(type.TargetType, "different asset") + ", got " + got);
        }
        // The address is stored along with the pointer, exactly as the file wrote it.
        type.SetAsset(out, a, std::string(v.Find("asset").String()));
        return true;
    }
    }
    // Reached only for a kind that has no case above, since each case returns.
    return Fail(p, "unsupported field type");
}

} // namespace wh::serial
