// A level file opened for the level tools: its objects, the templates its instances use, references
// resolved the way the game's reader resolves them, and edits written back line by line, so that a
// rewritten file differs from the original only in the objects that changed (one object a line, as the
// shipped levels are written).
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wh::tools {

using Json = nlohmann::ordered_json;

// Reading a value of a given kind, whatever the file holds there: the fallback when it is absent or of
// another kind.
int64_t IntegerOr(const Json& object, const char* key, int64_t fallback);
std::string StringOr(const Json& object, const char* key, const std::string& fallback = "");

// A fault found in a file: where (file and JSON pointer) and what was expected.
struct Problem {
    std::string File;
    std::string Pointer;
    std::string What;
    std::string Text() const { return File + ": " + (Pointer.empty() ? "/" : Pointer) + ": " + What; }
};

// Where a reference is read: in the level itself, or in the template of one of its instances.
struct Scope {
    int Instance = -1; // index of the instance in the level's objects; -1 for the level itself
};

// A scene object as the files hold it: a plain object of the level (TemplateId 0), or the object with
// TemplateId inside the template of the instance at LevelIndex, or, when that object is itself an instance,
// the object NestedId inside its template. Nested objects are read, never edited.
struct Location {
    int LevelIndex = -1;
    int64_t TemplateId = 0;
    int64_t NestedId = 0;
    bool IsNull() const { return LevelIndex < 0; }
};

// A value as an object shows it, with the file and pointer it comes from and the scope its references
// are read in.
struct FieldValue {
    const Json* Value = nullptr;
    Scope In;
    std::string File;
    std::string Pointer;
};

class LevelDocument {
public:
    // Reads `path`; the templates are looked for under the nearest folder above it holding catalog.json.
    static std::unique_ptr<LevelDocument> Load(const std::string& path, std::vector<Problem>& problems);

    const std::string& Path() const { return _path; }
    Json& Objects() { return _doc["objects"]; }
    const Json& Objects() const { return _doc["objects"]; }
    std::string ObjectPointer(int index) const { return "/objects/" + std::to_string(index); }

    // Index of the level object with `id`, or -1.
    int IndexOfId(int64_t id) const;
    // The object a reference names, read in `scope`; null for null, a dangling or an unsupported reference.
    Location Resolve(const Json& ref, Scope scope) const;
    // `ref`, read in `scope`, written as the level itself would write it.
    Json ToLevelRef(const Json& ref, Scope scope) const;

    bool HasComponent(Location at, const std::string& type) const;
    // A component's field: an instance's override wins over its template; nothing when neither sets it.
    std::optional<FieldValue> ComponentField(Location at, const std::string& type,
                                             const std::string& field) const;

    std::array<double, 3> LocalPosition(Location at) const { return TransformVector(at, "position", 0); }
    std::array<double, 3> LocalScale(Location at) const { return TransformVector(at, "scale", 1); }
    void SetLocalPosition(Location at, const std::array<double, 3>& v) {
        SetTransformVector(at, "position", v);
    }
    void SetLocalScale(Location at, const std::array<double, 3>& v) { SetTransformVector(at, "scale", v); }
    void SetActive(Location at, bool active);
    void SetComponentField(Location at, const std::string& type, const std::string& field, const Json& value);

    bool Changed() const;
    // Writes the changed objects back over their own lines; false (with a problem) when one of them does not
    // stand on a line of its own.
    bool Save(std::vector<Problem>& problems);

    // Every object of the file in the compact form of the shipped levels: {"key": value, ...}.
    static std::string Dump(const Json& value);

private:
    struct Template {
        std::string File;
        Json Doc;
        int64_t RootId = 0;
    };
    const Template* TemplateOf(int levelIndex) const;
    const Template* LoadTemplate(const std::string& address, std::vector<Problem>& problems, int depth = 0);
    const Template* Find(const std::string& address) const;
    // The object `at` names in the file that holds it (a template's object), or null for a level object.
    const Json* TemplateSide(Location at) const;
    // The template object with `id` and its index in the template's objects, or null.
    const Json* TemplateObject(const Template& t, int64_t id, int* index = nullptr) const;
    bool IsRoot(Location at) const;
    // The instance's override entry for the object of `at` (and `component`, when given), or null.
    Json* FindOverride(Location at, const std::string* component, int* index = nullptr);
    const Json* FindOverride(Location at, const std::string* component, int* index = nullptr) const;
    Json& AddOverride(Location at);
    std::array<double, 3> TransformVector(Location at, const char* key, double fallback) const;
    void SetTransformVector(Location at, const char* key, const std::array<double, 3>& v);

    std::string _path;
    std::string _assetRoot;
    std::string _text;
    Json _doc;
    Json _original;
    std::map<std::string, Template> _templates;
    std::vector<std::string> _instanceAddress; // per level object: its template's address, or empty
};

} // namespace wh::tools
