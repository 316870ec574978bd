// Reading object-tree files (scenes, templates, levels) and stored-asset files, and the cache of what was
// loaded, by address.
//
// Files live under one asset root folder ("assets" by default). An address names a file either through
// the catalog (`catalog.json`: {"addresses": {"Levels/Level01": "levels/Level01.json"}}) or, inside files
// only, as a path under the root without its ".json" ("templates/Coin" -> templates/Coin.json). No path
// that leaves the root (absolute, "..", or through a symbolic link) is ever opened.
//
// Object-tree file:
//   {"objects": [
//     {"id": 1, "name": "Road", "parent": null, "active": true, "layer": 0,
//      "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//      "components": [{"type": "Health", "enabled": true, "Max": 10, "Target": {"ref": 2}}]},
//     {"id": 2, "template": "templates/Coin", "parent": 1, "name": "Coin A", "transform": {...},
//      "overrides": [{"target": 3, "component": "Pickup", "fields": {"Value": 5}},
//                    {"target": [4, 1], "active": false}]}]}
// Required: the "objects" list, each entry's integer "id" (unique in the file) and each component's
// "type"; everything else is optional and keeps the code's defaults. Keys starting with "//" are comments.
// References: {"ref": 12} (object or transform; for a component reference the first component of the
// field's type), {"ref": 12, "component": "Animator"}, {"ref": [5, 3]} (object 3 inside the template
// instance with id 5), {"asset": "config/GameConfig"}; null for none.
// A template file has exactly one root object. Stored-asset file: {"type": "GameConfig", "Field": value}.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Scene.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace wh::scene {
class SceneObject;
}

namespace wh::serial {

struct ParsedFile;

// How deep template instances may nest: a template instancing a template ... this many levels down. The
// JSON nesting of one file is bounded as well (kMaxJsonDepth in Json.h).
constexpr size_t kMaxTemplateNesting = 32;
// How deep the parents of one file's objects may go.
constexpr uint32_t kMaxObjectDepth = 256;

// Files already read and parsed (by a loader thread), by relative path.
using ParsedFiles = std::map<std::string, std::shared_ptr<const ParsedFile>>;

// Where each file id of a template sits in its tree, as child indices from the root; instance entries
// carry the id table of the template they instance, so ids inside instances can be named by id paths.
// Sorted by id, with every path in one buffer: one allocation per template, not per object.
struct IdTable {
    struct Node {
        int64_t Id = 0;
        uint32_t PathStart = 0; // into Paths
        uint32_t PathLength = 0;
        std::shared_ptr<const IdTable> Nested; // set for template instance entries
    };
    std::vector<Node> Entries; // by Id
    std::vector<uint32_t> Paths;

    const Node* Find(int64_t id) const;
    // The object at `ids` below `root` (a copy of the tree this table describes), or null.
    scene::SceneObject* Resolve(scene::SceneObject* root, const int64_t* ids, size_t count) const;
};

// A loaded object tree: the source that Instantiate copies. It is kept, inactive, outside every loaded
// scene, so its behaviours never get callbacks.
class Template : public StoredAsset {
public:
    ~Template() override;
    scene::SceneObject* Root() const { return _root.Get(); }
    // An object of the tree by its file id, or by an id path into nested template instances.
    scene::SceneObject* FindById(int64_t id) const { return FindByIdPath({id}); }
    scene::SceneObject* FindByIdPath(const std::vector<int64_t>& ids) const;
    const std::shared_ptr<const IdTable>& Ids() const { return _ids; }

    // Holders of the template (load handles) keep it from being unloaded.
    void Retain() { ++_retains; }
    void ReleaseOne() {
        if (_retains > 0) --_retains;
    }
    uint32_t RetainCount() const { return _retains; }

private:
    friend class AssetStore;
    friend class TreeReader;
    scene::ObjectRef _holder; // the inactive object the root hangs under
    scene::ObjectRef _root;
    std::shared_ptr<const IdTable> _ids;
    uint32_t _retains = 0;
};

class AssetStore {
public:
    explicit AssetStore(std::string root = "assets", Registry& registry = Registry::Global());
    ~AssetStore();
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;

    Registry& Types() const { return *_registry; }
    const std::string& Root() const { return _root; }

    // Reads `catalog.json` under the root; a missing catalog is an empty one.
    bool LoadCatalog(std::string& error);
    void SetCatalogEntry(std::string address, std::string path) {
        _catalog[std::move(address)] = std::move(path);
    }
    bool InCatalog(const std::string& address) const { return _catalog.count(address) != 0; }
    const std::map<std::string, std::string>& Catalog() const { return _catalog; }

    // The file of an address, relative to the root. With `catalogOnly` only catalog addresses resolve.
    // Thread-safe once the catalog is loaded.
    bool Resolve(const std::string& address, bool catalogOnly, std::string& path, std::string& error) const;
    // Reads and parses one file under the root. Thread-safe: touches neither the cache nor the scene.
    std::shared_ptr<const ParsedFile> ReadFile(const std::string& path, std::string& error) const;
    // The addresses a parsed file names (templates it instances, assets it references).
    static void Dependencies(const ParsedFile& file, std::vector<std::string>& addresses);
    // How messages name a file under the root: the folder as the user gave it (default "assets"), then
    // the path.
    std::string DisplayPath(const std::string& path) const { return _displayRoot + "/" + path; }
    void SetDisplayRoot(std::string root);

    // Loads (or finds in the cache) what an address names: a Template for object-tree files, the stored
    // asset otherwise. Main thread. On failure returns null with the error, and leaves nothing loaded by
    // this call behind. Files found in `prefetched` are not read again.
    StoredAsset* Load(const std::string& address, std::string& error, const ParsedFiles* prefetched = nullptr,
                      bool catalogOnly = false);
    Template* LoadTemplate(const std::string& address, std::string& error,
                           const ParsedFiles* prefetched = nullptr, bool catalogOnly = false);
    template <class T> T* LoadAs(const std::string& address, std::string& error) {
        StoredAsset* a = Load(address, error);
        if (!a) return nullptr;
        T* t = dynamic_cast<T*>(a);
        if (!t) error = "\"" + address + "\" is not of the requested asset type";
        return t;
    }

    // Reads an object-tree file (path under the root) into `scene`: its root objects become the scene's
    // roots, and its behaviours wake when the whole file is built. On failure nothing of it remains.
    bool ReadScene(const std::string& path, scene::Scene& scene, std::string& error,
                   const ParsedFiles* prefetched = nullptr);

    // The cache.
    StoredAsset* Find(const std::string& address) const;
    std::vector<Template*> Templates() const;
    std::vector<StoredAsset*> StoredAssets() const; // everything but templates
    size_t Count() const { return _cache.size(); }
    // Removes a template from the cache (a later load reads it again) and hands it over; its tree is
    // destroyed when the returned object is destroyed.
    std::unique_ptr<Template> Take(Template& t);
    // Destroys part of a taken template's tree: up to `maxSubtrees` subtrees of its root at once.
    // Returns true when the whole tree is gone.
    static bool DestroySome(Template& t, size_t maxSubtrees);
    // The scene that holds every template tree; it is not among the runtime's loaded scenes.
    const scene::Scene& TemplateScene() const { return _templateScene; }

private:
    friend class TreeReader;
    struct Session;

    // Loads a resolved address inside the current session; errors name the file they are about.
    StoredAsset* LoadInSession(const std::string& address, const std::string& path, std::string& error);
    std::shared_ptr<const ParsedFile> Fetch(const std::string& path, std::string& error);
    void BeginSession(const ParsedFiles* prefetched);
    void EndSession(bool ok);
    bool SafeRelative(const std::string& path) const;

    Registry* _registry;
    std::string _root;
    std::string _displayRoot = "assets";
    std::map<std::string, std::string> _catalog;
    std::map<std::string, std::unique_ptr<StoredAsset>> _cache;
    scene::Scene _templateScene{"Templates", -1};
    std::unique_ptr<scene::BehaviourCopier> _copier;

    // One top-level load: what it added (for roll-back), what is being built (for cycles), what was read.
    struct Session {
        int Depth = 0;
        std::vector<std::string> Added;
        std::vector<std::string> Building; // template addresses whose trees are being built, outermost first
        const ParsedFiles* Prefetched = nullptr;
    } _session;
};

// Installs a copier that copies behaviours through `registry`'s field lists for scene::Instantiate
// (an AssetStore installs one for its registry by itself).
void UseForInstantiate(Registry& registry = Registry::Global());
std::unique_ptr<scene::BehaviourCopier> MakeCopier(Registry& registry);

// Calls `visit` for every stored asset that a field of `behaviour` (or of `asset`) refers to.
void VisitAssetRefs(const Registry& registry, scene::Behaviour& behaviour,
                    const std::function<void(StoredAsset*)>& visit);
void VisitAssetRefs(const Registry& registry, StoredAsset& asset,
                    const std::function<void(StoredAsset*)>& visit);

} // namespace wh::serial
