// Builds the objects of one parsed object-tree file, and reads registered fields from JSON. Private to the
// serial module: the public face is AssetStore.
#pragma once

#include "engine/serial/AssetStore.h"
#include "engine/serial/Json.h"
#include "engine/serial/PointerText.h"

#include <string_view>
#include <typeinfo>

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wh::serial {

class TreeReader {
public:
    TreeReader(AssetStore& store, const ParsedFile& file, std::string& error);

    // Builds the file's single root tree under an inactive holder in the store's template scene.
    bool BuildTemplate(Template& t);
    // Builds the file's root objects into `scene`.
    bool BuildScene(scene::Scene& scene);
    // Reads the fields of a stored asset (every key but "type" and comments).
    bool ReadAsset(const TypeRecord& record, StoredAsset& asset);

private:
    struct Component {
        const TypeRecord* Record;
        scene::Behaviour* Behaviour;
        JsonValue Source;
        size_t Entry; // whose components list holds it
        size_t Index; // in that list
    };
    struct Entry {
        JsonValue Source;
        size_t Index = 0;
        int64_t Id = 0;
        bool HasParent = false;
        int64_t ParentId = 0;
        size_t Parent = 0;                // entry index of the parent
        std::string_view TemplateAddress; // empty for a plain object
        bool IsInstance = false;
        Template* Nested = nullptr;
        scene::SceneObject* Object = nullptr;
        uint32_t PathStart = 0; // child indices from the root, in _paths
        uint32_t PathLength = 0;
        uint32_t Depth = 0; // parents above it in this file
        int Visit = 0;      // 0 new, 1 on the stack, 2 created
    };

    bool Build(scene::Scene* scene, Template* t);
    bool ReadEntries(bool singleRoot);
    bool LoadNested();
    bool CreateObjects(scene::SceneObject* holder, scene::Scene* scene, bool trackPaths);
    bool CreateObject(Entry& e, scene::SceneObject* holder, scene::Scene* scene, bool trackPaths);
    bool ApplyObjectKeys(scene::SceneObject& object, JsonValue source, PointerText& pointer, bool instance);
    bool CreateComponents(Entry& e);
    bool ReadComponentFields();
    bool ApplyOverrides(const Entry& e);

    bool ReadFields(const TypeRecord& record, void* self, JsonValue object, PointerText& pointer,
                    std::initializer_list<std::string_view> reserved);
    bool ReadValue(const ValueType& type, JsonValue value, void* out, PointerText& pointer);
    // Fails at the first number of `value` (itself, or inside a vector or a list) outside `range`.
    bool CheckNumbers(const NumberRange& range, JsonValue value, PointerText& pointer);
    bool ReadTransform(scene::SceneObject& object, JsonValue value, PointerText& pointer);
    bool ReadVector(JsonValue value, float* out, size_t n, const char* expected, PointerText& pointer);
    bool ReadIdPath(JsonValue value, std::vector<int64_t>& ids, PointerText& pointer);
    scene::SceneObject* ResolveObject(JsonValue refValue, PointerText& pointer);
    bool ResolveAsset(JsonValue value, StoredAsset*& out, PointerText& pointer);
    // A template or asset address of this file, resolved and loaded once however often it is named.
    StoredAsset* LoadAddress(std::string_view address, const std::string& pointer, const char* how);
    bool Fail(const std::string& pointer, const std::string& what);
    // "/objects/<index><suffix>" in a buffer reused from entry to entry.
    PointerText& EntryPointer(size_t index, const char* suffix);
    // Registry look-ups, remembered for this file (a file names the same few types many times).
    const TypeRecord* FindType(std::string_view name);
    const TypeRecord* FindType(const std::type_info& type);
    std::string Expected(const char* what, JsonValue got) const;
    std::string TypeLabel(const std::type_info* type, const char* fallback) const;

    AssetStore& _store;
    Registry& _registry;
    const ParsedFile& _file;
    std::string& _error;
    std::vector<Entry> _entries;
    // File id to entry index: open addressing in one array, as a file holds thousands of ids.
    class IdIndex {
    public:
        void Reset(size_t count);
        // The entry already holding `id`, or `index` after adding it.
        size_t Insert(int64_t id, size_t index);
        const size_t* Find(int64_t id) const;

    private:
        size_t Slot(int64_t id) const;
        std::vector<std::pair<int64_t, size_t>> _slots;
        size_t _mask = 0;
    };
    IdIndex _byId;
    std::vector<int64_t> _idScratch; // ResolveObject's id path
    PointerText _pointer;            // EntryPointer's buffer
    std::vector<std::pair<std::string_view, const TypeRecord*>> _typesByName;
    std::vector<std::pair<const std::type_info*, const TypeRecord*>> _typesByCpp;
    std::vector<uint32_t> _paths;
    std::vector<Component> _components;
    std::unordered_map<std::string_view, StoredAsset*> _loaded; // LoadAddress's answers
    bool _objectsAllowed = true;                                // false while reading a stored asset
};

} // namespace wh::serial
