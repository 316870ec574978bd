#include "engine/serial/TreeReader.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace wh::serial {
namespace {

bool IsComment(const std::string& key) {
    return key.size() >= 2 && key[0] == '/' && key[1] == '/';
}

bool IsOneOf(const std::string& key, const char* const* list) {
    for (; *list; ++list)
        if (key == *list) return true;
    return false;
}

const char* const kObjectKeys[] = {"id",    "name",      "parent",     "active",
                                   "layer", "transform", "components", nullptr};
const char* const kInstanceKeys[] = {"id",    "template",  "name",       "parent",    "active",
                                     "layer", "transform", "components", "overrides", nullptr};
const char* const kComponentReserved[] = {"type", "enabled", nullptr};
const char* const kAssetReserved[] = {"type", nullptr};
const char* const kOverrideKeys[] = {"target",    "name",  "active",  "layer",  "transform",
                                     "component", "index", "enabled", "fields", nullptr};
const char* const kNone[] = {nullptr};

bool GetInteger(const Json& v, int64_t& out) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() &&
            v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return false;
        out = v.get<int64_t>();
        return true;
    }
    if (v.is_number_float()) {
        // Tools may write 5.0 for 5.
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
            out = static_cast<int64_t>(d);
            return true;
        }
    }
    return false;
}

// A JSON number as a float; false for one a float cannot hold (a typo such as 1e40 would turn into
// infinity, and converting it is undefined behaviour besides).
bool GetFloat(const Json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

constexpr const char* kFloatRange = "a number from -3.4e38 to 3.4e38";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string JoinIds(const std::vector<int64_t>& ids) {
    if (ids.size() == 1) return std::to_string(ids[0]);
    std::string s = "[";
    for (size_t i = 0; i < ids.size(); ++i) s += (i ? ", " : "") + std::to_string(ids[i]);
    return s + "]";
}

} // namespace

scene::SceneObject* IdTable::Resolve(scene::SceneObject* root, const int64_t* ids, size_t count) const {
    if (!root || count == 0) return nullptr;
    auto it = Entries.find(ids[0]);
    if (it == Entries.end()) return nullptr;
    scene::SceneObject* o = root;
    for (uint32_t index : it->second.ChildPath) {
        if (index >= o->Children().size()) return nullptr;
        o = o->Children()[index];
    }
    if (count == 1) return o;
    return it->second.Nested ? it->second.Nested->Resolve(o, ids + 1, count - 1) : nullptr;
}

TreeReader::TreeReader(AssetStore& store, const ParsedFile& file, std::string& error)
    : _store(store), _registry(store.Types()), _file(file), _error(error) {}

bool TreeReader::Fail(const std::string& pointer, const std::string& what) {
    _error = _file.Display + ": " + (pointer.empty() ? std::string() : pointer + ": ") + what;
    return false;
}

std::string TreeReader::Expected(const char* what, const Json& got) const {
    return std::string("expected ") + what + ", got " + Describe(got);
}

std::string TreeReader::TypeLabel(const std::type_info* type, const char* fallback) const {
    if (type)
        if (const TypeRecord* r = _registry.Find(*type)) return r->Name();
    return fallback;
}

// ---- the object list
// ---------------------------------------------------------------------------------------

bool TreeReader::ReadEntries(bool singleRoot) {
    const Json& doc = _file.Document;
    if (!doc.is_object()) return Fail("", Expected("an object with an \"objects\" list", doc));
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.key() != "objects" && !IsComment(it.key())) {
            std::string p;
            AppendPointer(p, it.key());
            return Fail(p, "unknown key \"" + it.key() + "\"");
        }
    }
    auto list = doc.find("objects");
    if (list == doc.end()) return Fail("", "missing required key \"objects\"");
    if (!list->is_array()) return Fail("/objects", Expected("a list of objects", *list));

    _entries.resize(list->size());
    _byId.reserve(list->size());
    std::string p;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& o = (*list)[i];
        Entry& e = _entries[i];
        e.Source = &o;
        e.Index = i;
        p = "/objects";
        AppendPointer(p, i);
        if (!o.is_object()) return Fail(p, Expected("an object", o));
        auto tmpl = o.find("template");
        if (tmpl != o.end()) {
            if (!tmpl->is_string()) return Fail(p + "/template", Expected("a template address", *tmpl));
            e.TemplateAddress = &tmpl->get_ref<const std::string&>();
        }
        const char* const* allowed = e.TemplateAddress ? kInstanceKeys : kObjectKeys;
        for (auto k = o.begin(); k != o.end(); ++k) {
            if (IsOneOf(k.key(), allowed) || IsComment(k.key())) continue;
            std::string kp = p;
            AppendPointer(kp, k.key());
            return Fail(kp, "unknown key \"" + k.key() + "\"");
        }
        auto id = o.find("id");
        if (id == o.end()) return Fail(p, "missing required key \"id\"");
        if (!GetInteger(*id, e.Id)) return Fail(p + "/id", Expected("an integer id", *id));
        auto [at, inserted] = _byId.emplace(e.Id, i);
        if (!inserted) {
            return Fail(p + "/id", "duplicate id " + std::to_string(e.Id) + " (also at /objects/" +
                                       std::to_string(at->second) + ")");
        }
        auto parent = o.find("parent");
        if (parent != o.end() && !parent->is_null()) {
            if (!GetInteger(*parent, e.ParentId))
                return Fail(p + "/parent", Expected("an id or null", *parent));
            e.HasParent = true;
        }
    }
    // Parents exist, and do not form cycles.
    std::vector<int64_t> roots;
    for (Entry& e : _entries) {
        if (!e.HasParent) {
            roots.push_back(e.Id);
            continue;
        }
        auto it = _byId.find(e.ParentId);
        if (it == _byId.end()) {
            return Fail("/objects/" + std::to_string(e.Index) + "/parent",
                        "no object with id " + std::to_string(e.ParentId) + " in this file");
        }
        e.Parent = it->second;
    }
    for (Entry& start : _entries) {
        // Walk up; a walk longer than the list is a cycle.
        size_t steps = 0;
        for (const Entry* e = &start; e->HasParent; e = &_entries[e->Parent]) {
            if (++steps > _entries.size()) {
                return Fail("/objects/" + std::to_string(start.Index) + "/parent",
                            "the parents of object " + std::to_string(start.Id) + " form a cycle");
            }
        }
    }
    if (singleRoot && roots.size() != 1) {
        if (roots.empty()) return Fail("/objects", "a template needs one root object, found none");
        std::string ids;
        for (size_t i = 0; i < roots.size(); ++i) ids += (i ? ", " : "") + std::to_string(roots[i]);
        return Fail("/objects", "a template has exactly one root object, found " +
                                    std::to_string(roots.size()) + " (ids " + ids + ")");
    }
    return true;
}

bool TreeReader::LoadNested() {
    for (Entry& e : _entries) {
        if (!e.TemplateAddress) continue;
        const std::string p = "/objects/" + std::to_string(e.Index) + "/template";
        const std::string& address = *e.TemplateAddress;
        const auto& building = _store._session.Building;
        for (size_t i = 0; i < building.size(); ++i) {
            if (building[i] != address) continue;
            std::string chain;
            for (size_t j = i; j < building.size(); ++j) chain += building[j] + " -> ";
            return Fail(p, "template instances form a cycle: " + chain + address);
        }
        std::string path, why;
        if (!_store.Resolve(address, false, path, why))
            return Fail(p, "cannot load \"" + address + "\": " + why);
        StoredAsset* loaded = _store.LoadInSession(address, path, _error);
        if (!loaded) {
            _error += " (instanced at " + _file.Display + ": " + p + ")";
            return false;
        }
        e.Nested = dynamic_cast<Template*>(loaded);
        if (!e.Nested) return Fail(p, "\"" + address + "\" is a stored asset, not a template");
        if (!e.Nested->Root()) return Fail(p, "the template \"" + address + "\" has been unloaded");
    }
    return true;
}

// ---- building
// ----------------------------------------------------------------------------------------------

bool TreeReader::Build(scene::Scene* scene, Template* t) {
    if (!ReadEntries(t != nullptr)) return false;
    if (!LoadNested()) return false;

    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    runtime.BeginBuild();
    scene::SceneObject* holder = nullptr;
    if (t) {
        holder = &runtime.CreateObject(t->Address(), nullptr, &_store._templateScene);
        holder->SetActive(false);
        t->_holder = holder;
    }
    bool ok = CreateObjects(holder, scene, t != nullptr);
    for (size_t i = 0; ok && i < _entries.size(); ++i) ok = CreateComponents(_entries[i]);
    ok = ok && ReadComponentFields();
    for (size_t i = 0; ok && i < _entries.size(); ++i)
        if (_entries[i].Nested) ok = ApplyOverrides(_entries[i]);
    if (!ok) {
        runtime.AbortBuild();
        if (t) {
            t->_holder = {};
            t->_root = {};
        }
        return false;
    }
    if (t) {
        auto ids = std::make_shared<IdTable>();
        ids->Entries.reserve(_entries.size());
        for (Entry& e : _entries) {
            if (!e.HasParent) t->_root = e.Object;
            IdTable::Node& node = ids->Entries[e.Id];
            node.ChildPath = std::move(e.ChildPath);
            if (e.Nested) node.Nested = e.Nested->Ids();
        }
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

bool TreeReader::CreateObject(Entry& e, scene::SceneObject* holder, scene::Scene* scene, bool trackPaths) {
    e.Visit = 2;
    scene::SceneObject* parent = e.HasParent ? _entries[e.Parent].Object : holder;
    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    std::string p = "/objects/" + std::to_string(e.Index);
    if (e.Nested) {
        e.Object = &scene::Instantiate(*e.Nested->Root(), parent, parent ? nullptr : scene);
    } else {
        auto name = e.Source->find("name");
        std::string objectName = "Object";
        if (name != e.Source->end()) {
            if (!name->is_string()) return Fail(p + "/name", Expected("a string", *name));
            objectName = name->get<std::string>();
        }
        e.Object = &runtime.CreateObject(std::move(objectName), parent, parent ? nullptr : scene);
    }
    if (trackPaths && e.HasParent) {
        e.ChildPath = _entries[e.Parent].ChildPath;
        e.ChildPath.push_back(static_cast<uint32_t>(parent->Children().size() - 1));
    }
    return ApplyObjectKeys(*e.Object, *e.Source, p, e.Nested != nullptr);
}

bool TreeReader::ApplyObjectKeys(scene::SceneObject& object, const Json& source, std::string& p,
                                 bool instance) {
    const size_t base = p.size();
    if (instance) {
        auto name = source.find("name");
        if (name != source.end()) {
            if (!name->is_string()) return Fail(p + "/name", Expected("a string", *name));
            object.SetName(name->get<std::string>());
        }
    }
    auto active = source.find("active");
    if (active != source.end()) {
        if (!active->is_boolean()) return Fail(p + "/active", Expected("true or false", *active));
        object.SetActive(active->get<bool>());
    }
    auto layer = source.find("layer");
    if (layer != source.end()) {
        int64_t v = 0;
        if (!GetInteger(*layer, v) || v < 0 || v > 31)
            return Fail(p + "/layer", Expected("a layer from 0 to 31", *layer));
        object.SetLayer(static_cast<int>(v));
    }
    auto transform = source.find("transform");
    if (transform != source.end()) {
        p += "/transform";
        if (!ReadTransform(object, *transform, p)) return false;
        p.resize(base);
    }
    return true;
}

bool TreeReader::ReadTransform(scene::SceneObject& object, const Json& value, std::string& p) {
    if (!value.is_object()) return Fail(p, Expected("an object with position, rotation and scale", value));
    scene::Transform& t = object.GetTransform();
    Vector3 position = t.LocalPosition();
    Quaternion rotation = t.LocalRotation();
    Vector3 scale = t.LocalScale();
    const size_t base = p.size();
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& key = it.key();
        if (IsComment(key)) continue;
        AppendPointer(p, key);
        if (key == "position") {
            if (!ReadValue(*ValueTypeOf<Vector3>(), *it, &position, p)) return false;
        } else if (key == "rotation") {
            if (!ReadValue(*ValueTypeOf<Quaternion>(), *it, &rotation, p)) return false;
        } else if (key == "scale") {
            if (!ReadValue(*ValueTypeOf<Vector3>(), *it, &scale, p)) return false;
        } else {
            return Fail(p, "unknown key \"" + key + "\"");
        }
        p.resize(base);
    }
    t.SetLocal(position, rotation, scale);
    return true;
}

bool TreeReader::CreateComponents(Entry& e) {
    auto list = e.Source->find("components");
    if (list == e.Source->end()) return true;
    std::string p = "/objects/" + std::to_string(e.Index) + "/components";
    if (!list->is_array()) return Fail(p, Expected("a list of components", *list));
    const size_t base = p.size();
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& c = (*list)[i];
        p.resize(base);
        AppendPointer(p, i);
        if (!c.is_object()) return Fail(p, Expected("a component object", c));
        auto type = c.find("type");
        if (type == c.end()) return Fail(p, "missing required key \"type\"");
        if (!type->is_string()) return Fail(p + "/type", Expected("a component type name", *type));
        const std::string& name = type->get_ref<const std::string&>();
        const TypeRecord* record = _registry.Find(name);
        if (!record) return Fail(p + "/type", "unknown component type \"" + name + "\"");
        if (record->Kind() != TypeKind::Behaviour)
            return Fail(p + "/type", "\"" + name + "\" is not a component type");
        std::unique_ptr<scene::Behaviour> b = record->NewBehaviour();
        if (!b) return Fail(p + "/type", "\"" + name + "\" is abstract and cannot be created");
        auto enabled = c.find("enabled");
        if (enabled != c.end()) {
            if (!enabled->is_boolean()) return Fail(p + "/enabled", Expected("true or false", *enabled));
            b->SetEnabled(enabled->get<bool>());
        }
        scene::Behaviour& added = e.Object->AddBehaviour(std::move(b));
        _components.push_back({record, &added, &c, p});
    }
    return true;
}

bool TreeReader::ReadComponentFields() {
    for (Component& c : _components)
        if (!ReadFields(*c.Record, c.Record->SelfOf(c.Behaviour), *c.Source, c.Pointer, kComponentReserved))
            return false;
    return true;
}

bool TreeReader::ApplyOverrides(const Entry& e) {
    auto list = e.Source->find("overrides");
    if (list == e.Source->end()) return true;
    std::string p = "/objects/" + std::to_string(e.Index) + "/overrides";
    if (!list->is_array()) return Fail(p, Expected("a list of overrides", *list));
    const size_t base = p.size();
    const std::string& address = *e.TemplateAddress;
    std::vector<int64_t> ids;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& o = (*list)[i];
        p.resize(base);
        AppendPointer(p, i);
        if (!o.is_object()) return Fail(p, Expected("an override object", o));
        for (auto k = o.begin(); k != o.end(); ++k) {
            if (IsOneOf(k.key(), kOverrideKeys) || IsComment(k.key())) continue;
            std::string kp = p;
            AppendPointer(kp, k.key());
            return Fail(kp, "unknown key \"" + k.key() + "\"");
        }
        scene::SceneObject* target = e.Object;
        std::string targetName = "the root";
        auto t = o.find("target");
        if (t != o.end() && !t->is_null()) {
            std::string tp = p + "/target";
            if (!ReadIdPath(*t, ids, tp)) return false;
            target = e.Nested->Ids()->Resolve(e.Object, ids.data(), ids.size());
            if (!target)
                return Fail(tp, "the template \"" + address + "\" has no object with id " + JoinIds(ids));
            targetName = "object " + JoinIds(ids);
        }
        if (!ApplyObjectKeys(*target, o, p, true)) return false;

        auto component = o.find("component");
        auto fields = o.find("fields");
        auto enabled = o.find("enabled");
        if (component == o.end()) {
            if (fields != o.end() || enabled != o.end()) return Fail(p, "missing required key \"component\"");
            continue;
        }
        if (!component->is_string())
            return Fail(p + "/component", Expected("a component type name", *component));
        const std::string& typeName = component->get_ref<const std::string&>();
        const TypeRecord* record = _registry.Find(typeName);
        if (!record || record->Kind() != TypeKind::Behaviour)
            return Fail(p + "/component", "unknown component type \"" + typeName + "\"");
        int64_t index = 0;
        auto idx = o.find("index");
        if (idx != o.end() && (!GetInteger(*idx, index) || index < 0))
            return Fail(p + "/index", Expected("a non-negative integer", *idx));
        scene::Behaviour* behaviour = nullptr;
        int64_t seen = 0;
        for (const auto& b : target->Behaviours()) {
            if (!record->IsInstance(b.get())) continue;
            if (seen++ == index) {
                behaviour = b.get();
                break;
            }
        }
        if (!behaviour) {
            return Fail(p + "/component",
                        targetName + " of \"" + address + "\" has no " + typeName + " component" +
                            (index > 0 ? " at index " + std::to_string(index) : std::string()));
        }
        if (enabled != o.end()) {
            if (!enabled->is_boolean()) return Fail(p + "/enabled", Expected("true or false", *enabled));
            behaviour->SetEnabled(enabled->get<bool>());
        }
        if (fields != o.end()) {
            std::string fp = p + "/fields";
            if (!fields->is_object()) return Fail(fp, Expected("an object of field values", *fields));
            const TypeRecord* actual = _registry.TypeOf(*behaviour);
            if (!actual) actual = record;
            if (!ReadFields(*actual, actual->SelfOf(behaviour), *fields, fp, kNone)) return false;
        }
    }
    return true;
}

bool TreeReader::ReadAsset(const TypeRecord& record, StoredAsset& asset) {
    _objectsAllowed = false;
    std::string p;
    return ReadFields(record, record.SelfOf(&asset), _file.Document, p, kAssetReserved);
}

// ---- field values
// ------------------------------------------------------------------------------------------

bool TreeReader::ReadFields(const TypeRecord& record, void* self, const Json& object, std::string& p,
                            const char* const* reserved) {
    const size_t base = p.size();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (IsComment(key) || IsOneOf(key, reserved)) continue;
        AppendPointer(p, key);
        const FieldInfo* field = record.FindField(key);
        if (!field) return Fail(p, "unknown field \"" + key + "\" of " + record.Name());
        if (const IntegerRange* range = field->Range.get()) {
            int64_t v = 0;
            if (!GetInteger(*it, v) || v < range->Min || v > range->Max)
                return Fail(p, Expected((range->What + " from " + std::to_string(range->Min) + " to " +
                                         std::to_string(range->Max))
                                            .c_str(),
                                        *it));
        }
        if (const NumberRange* numbers = field->Numbers.get())
            if (!CheckNumbers(*numbers, *it, p)) return false;
        if (!ReadValue(*field->Type, *it, field->In(self), p)) return false;
        p.resize(base);
    }
    return true;
}

bool TreeReader::CheckNumbers(const NumberRange& range, const Json& v, std::string& p) {
    const std::string expected =
        range.What + " from " + Format("%.10g", range.Min) + " to " + Format("%.10g", range.Max);
    auto outside = [&](const Json& x) {
        if (!x.is_number()) return false; // a value of the wrong type is the value reader's to report
        const double d = x.get<double>();
        return !(d >= range.Min && d <= range.Max);
    };
    if (outside(v)) return Fail(p, Expected(expected.c_str(), v));
    if (!v.is_array()) return true;
    // A number, a vector, a list of numbers or a list of vectors: two levels at most.
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& e = v[i];
        if (outside(e)) {
            AppendPointer(p, i);
            return Fail(p, Expected(expected.c_str(), e));
        }
        if (!e.is_array()) continue;
        for (size_t j = 0; j < e.size(); ++j)
            if (outside(e[j])) {
                AppendPointer(p, i);
                AppendPointer(p, j);
                return Fail(p, Expected(expected.c_str(), e[j]));
            }
    }
    return true;
}

bool TreeReader::ReadVector(const Json& v, float* out, size_t n, const char* expected, std::string& p) {
    if (!v.is_array() || v.size() != n) return Fail(p, Expected(expected, v));
    for (size_t i = 0; i < n; ++i)
        if (!GetFloat(v[i], out[i])) return Fail(p, Expected(expected, v));
    return true;
}

bool TreeReader::ReadIdPath(const Json& v, std::vector<int64_t>& ids, std::string& p) {
    ids.clear();
    int64_t id = 0;
    if (GetInteger(v, id)) {
        ids.push_back(id);
        return true;
    }
    if (v.is_array() && !v.empty()) {
        for (const Json& x : v) {
            if (!GetInteger(x, id)) return Fail(p, Expected("an id or a list of ids", v));
            ids.push_back(id);
        }
        return true;
    }
    return Fail(p, Expected("an id or a list of ids", v));
}

scene::SceneObject* TreeReader::ResolveObject(const Json& refValue, std::string& p) {
    std::string rp = p + "/ref";
    if (!_objectsAllowed) {
        Fail(p, "a stored asset cannot refer to scene objects");
        return nullptr;
    }
    std::vector<int64_t> ids;
    if (!ReadIdPath(refValue, ids, rp)) return nullptr;
    auto it = _byId.find(ids[0]);
    if (it == _byId.end()) {
        Fail(rp, "reference to id " + std::to_string(ids[0]) + ", which is not in this file");
        return nullptr;
    }
    const Entry& e = _entries[it->second];
    if (ids.size() == 1) return e.Object;
    if (!e.Nested) {
        Fail(rp, "object " + std::to_string(ids[0]) + " is not a template instance, so " + JoinIds(ids) +
                     " names nothing");
        return nullptr;
    }
    scene::SceneObject* o = e.Nested->Ids()->Resolve(e.Object, ids.data() + 1, ids.size() - 1);
    if (!o) {
        std::vector<int64_t> rest(ids.begin() + 1, ids.end());
        Fail(rp, "the instance " + std::to_string(ids[0]) + " of \"" + *e.TemplateAddress +
                     "\" has no object with id " + JoinIds(rest));
    }
    return o;
}

bool TreeReader::ResolveAsset(const Json& value, StoredAsset*& out, std::string& p) {
    auto a = value.find("asset");
    std::string ap = p + "/asset";
    if (!a->is_string()) return Fail(ap, Expected("an asset address", *a));
    const std::string& address = a->get_ref<const std::string&>();
    std::string path, why;
    if (!_store.Resolve(address, false, path, why))
        return Fail(ap, "cannot load \"" + address + "\": " + why);
    out = _store.LoadInSession(address, path, _error);
    if (!out) {
        _error += " (referenced at " + _file.Display + ": " + ap + ")";
        return false;
    }
    return true;
}

bool TreeReader::ReadValue(const ValueType& type, const Json& v, void* out, std::string& p) {
    switch (type.Kind) {
    case ValueKind::Bool:
        if (!v.is_boolean()) return Fail(p, Expected("true or false", v));
        *static_cast<bool*>(out) = v.get<bool>();
        return true;
    case ValueKind::Int32: {
        int64_t x = 0;
        if (!GetInteger(v, x)) return Fail(p, Expected("an integer", v));
        if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
            return Fail(p, Expected("an integer from -2147483648 to 2147483647", v));
        *static_cast<int32_t*>(out) = static_cast<int32_t>(x);
        return true;
    }
    case ValueKind::UInt32: {
        int64_t x = 0;
        if (!GetInteger(v, x)) return Fail(p, Expected("a non-negative integer", v));
        if (x < 0 || x > std::numeric_limits<uint32_t>::max())
            return Fail(p, Expected("an integer from 0 to 4294967295", v));
        *static_cast<uint32_t*>(out) = static_cast<uint32_t>(x);
        return true;
    }
    case ValueKind::Float:
        if (!v.is_number()) return Fail(p, Expected("a number", v));
        if (!GetFloat(v, *static_cast<float*>(out))) return Fail(p, Expected(kFloatRange, v));
        return true;
    case ValueKind::Double:
        if (!v.is_number()) return Fail(p, Expected("a number", v));
        *static_cast<double*>(out) = v.get<double>();
        return true;
    case ValueKind::String:
        if (!v.is_string()) return Fail(p, Expected("a string", v));
        *static_cast<std::string*>(out) = v.get<std::string>();
        return true;
    case ValueKind::Enum: {
        const TypeRecord* e = _registry.Find(*type.CppType);
        if (!e) return Fail(p, std::string("the enum type ") + type.CppType->name() + " is not registered");
        std::string choices;
        for (const auto& [n, x] : e->EnumValues())
            choices += (choices.empty() ? "" : ", ") + n + " = " + std::to_string(x);
        int64_t x = 0;
        if (v.is_string()) {
            if (!e->EnumValue(v.get_ref<const std::string&>(), x))
                return Fail(p, "expected a " + e->Name() + " (" + choices + "), got " + Describe(v));
        } else if (GetInteger(v, x)) {
            if (!e->EnumName(x))
                return Fail(p, "value " + std::to_string(x) + " is out of range for " + e->Name() + " (" +
                                   choices + ")");
        } else {
            return Fail(p, "expected a " + e->Name() + " (" + choices + "), got " + Describe(v));
        }
        type.EnumSet(out, x);
        return true;
    }
    case ValueKind::Vector2:
        return ReadVector(v, &static_cast<Vector2*>(out)->x, 2, "[x, y]", p);
    case ValueKind::Vector3:
        return ReadVector(v, &static_cast<Vector3*>(out)->x, 3, "[x, y, z]", p);
    case ValueKind::Vector4:
        return ReadVector(v, &static_cast<Vector4*>(out)->x, 4, "[x, y, z, w]", p);
    case ValueKind::Quaternion: {
        Vector3 euler{0, 0, 0};
        if (!ReadVector(v, &euler.x, 3, "Euler angles in degrees [x, y, z]", p)) return false;
        *static_cast<Quaternion*>(out) = math::FromEuler(euler);
        return true;
    }
    case ValueKind::Color: {
        Color& c = *static_cast<Color*>(out);
        const char* expected = "a colour [r, g, b, a] or \"#rrggbb\"";
        if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return Fail(p, Expected(expected, v));
            float channels[4] = {1, 1, 1, 1};
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) return Fail(p, Expected(expected, v));
                channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            c = {channels[0], channels[1], channels[2], channels[3]};
            return true;
        }
        if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return Fail(p, Expected(expected, v));
        float channels[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i)
            if (!GetFloat(v[i], channels[i])) return Fail(p, Expected(expected, v));
        c = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    case ValueKind::List: {
        if (!v.is_array()) return Fail(p, Expected("a list", v));
        type.ListResize(out, 0);
        type.ListResize(out, v.size());
        const size_t base = p.size();
        for (size_t i = 0; i < v.size(); ++i) {
            AppendPointer(p, i);
            if (!ReadValue(*type.Element, v[i], type.ListAt(out, i), p)) return false;
            p.resize(base);
        }
        return true;
    }
    case ValueKind::Record: {
        const TypeRecord* r = _registry.Find(*type.CppType);
        if (!r) return Fail(p, std::string("the record type ") + type.CppType->name() + " is not registered");
        if (!v.is_object()) return Fail(p, Expected(("a " + r->Name() + " object").c_str(), v));
        return ReadFields(*r, out, v, p, kNone);
    }
    case ValueKind::ObjectRef:
    case ValueKind::TransformRef: {
        const bool isObject = type.Kind == ValueKind::ObjectRef;
        const char* expected = isObject ? "an object reference {\"ref\": id} or null"
                                        : "a transform reference {\"ref\": id} or null";
        scene::SceneObject* o = nullptr;
        if (!v.is_null()) {
            if (!v.is_object() || v.size() != 1 || !v.contains("ref")) return Fail(p, Expected(expected, v));
            o = ResolveObject(v["ref"], p);
            if (!o) return false;
        }
        if (isObject)
            *static_cast<scene::ObjectRef*>(out) = scene::ObjectRef(o);
        else
            *static_cast<scene::TransformRef*>(out) = scene::TransformRef(o);
        return true;
    }
    case ValueKind::BehaviourRef:
    case ValueKind::AnyRef: {
        const bool any = type.Kind == ValueKind::AnyRef;
        const char* expected =
            any ? "{\"ref\": id, \"component\": \"Type\"}, {\"asset\": \"address\"} or null"
                : "a component reference {\"ref\": id, \"component\": \"Type\"} or null";
        if (v.is_null()) {
            if (any)
                *static_cast<AnyRef*>(out) = AnyRef{};
            else
                type.SetId(out, {});
            return true;
        }
        if (!v.is_object()) return Fail(p, Expected(expected, v));
        if (any && v.contains("asset")) {
            if (v.size() != 1) return Fail(p, Expected(expected, v));
            StoredAsset* a = nullptr;
            if (!ResolveAsset(v, a, p)) return false;
            AnyRef& ref = *static_cast<AnyRef*>(out);
            ref = AnyRef{};
            ref.Asset = a;
            return true;
        }
        auto ref = v.find("ref");
        auto component = v.find("component");
        if (ref == v.end() || v.size() != (component == v.end() ? 1u : 2u))
            return Fail(p, Expected(expected, v));
        scene::SceneObject* o = ResolveObject(*ref, p);
        if (!o) return false;
        scene::Behaviour* found = nullptr;
        const std::string wanted = any ? "component" : TypeLabel(type.TargetType, "matching");
        if (component != v.end()) {
            const std::string cp = p + "/component";
            if (!component->is_string()) return Fail(cp, Expected("a component type name", *component));
            const std::string& name = component->get_ref<const std::string&>();
            const TypeRecord* r = _registry.Find(name);
            if (!r || r->Kind() != TypeKind::Behaviour)
                return Fail(cp, "unknown component type \"" + name + "\"");
            for (const auto& b : o->Behaviours())
                if (r->IsInstance(b.get())) {
                    found = b.get();
                    break;
                }
            if (!found) return Fail(p, "object \"" + o->Name() + "\" has no " + name + " component");
            if (!any && !type.AcceptsBehaviour(found))
                return Fail(cp, "expected a reference to a " + wanted + " component, got " + name);
        } else {
            if (any) return Fail(p, "missing required key \"component\"");
            for (const auto& b : o->Behaviours())
                if (type.AcceptsBehaviour(b.get())) {
                    found = b.get();
                    break;
                }
            if (!found) return Fail(p, "object \"" + o->Name() + "\" has no " + wanted + " component");
        }
        if (any) {
            AnyRef& r = *static_cast<AnyRef*>(out);
            r = AnyRef{};
            r.Behaviour = found;
        } else {
            type.SetId(out, found->Id());
        }
        return true;
    }
    case ValueKind::AssetRef: {
        if (v.is_null()) {
            type.SetAsset(out, nullptr, std::string());
            return true;
        }
        if (!v.is_object() || v.size() != 1 || !v.contains("asset"))
            return Fail(p, Expected("an asset reference {\"asset\": \"address\"} or null", v));
        StoredAsset* a = nullptr;
        if (!ResolveAsset(v, a, p)) return false;
        if (!type.AcceptsAsset(a)) {
            const TypeRecord* actual = _registry.TypeOf(*a);
            const std::string got = dynamic_cast<Template*>(a)
                                        ? std::string("a template")
                                        : "a " + (actual ? actual->Name() : std::string("stored asset"));
            return Fail(p + "/asset",
                        "expected a " + TypeLabel(type.TargetType, "different asset") + ", got " + got);
        }
        type.SetAsset(out, a, v["asset"].get<std::string>());
        return true;
    }
    }
    return Fail(p, "unsupported field type");
}

} // namespace wh::serial
