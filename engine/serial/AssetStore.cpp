/*
 * Maps addresses to files under one root folder, parses them and keeps the resulting templates and
 * stored assets in a cache keyed by address. A load goes through Resolve, BeginSession,
 * LoadInSession and EndSession, with a TreeReader filling in the content in between. The session
 * is shared state: it lists what the outermost load or scene read has put into the cache, so that
 * a failure can take those entries out again. Path checks happen twice, first on the text of the
 * path and then, just before a file is opened, on the path with its links resolved.
 */
#include "engine/serial/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/RegularFile.h"

#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Json.h"
#include "engine/serial/Quoting.h"
#include "engine/serial/TreeReader.h"

#include <filesystem>

namespace wh::serial {
namespace fs = std::filesystem;

namespace {
// Takes the part after the last slash and drops a ".json" ending: "templates/Coin" and
// "templates/Coin.json" both give "Coin". The size test is "more than 5", so a bare ".json" is
// kept instead of becoming an empty name.
std::string NameOf(const std::string& address) {
    const size_t slash = address.find_last_of('/');
    std::string name = slash == std::string::npos ? address : address.substr(slash + 1);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
    return name;
}

// Compares whole path components, not characters: "/data/assets2/a.json" is not under
// "/data/assets", although the one string begins with the other.
bool HasPrefix(const fs::path& path, const fs::path& prefix) {
    auto p = path.begin();
    for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
        if (q->empty() && std::next(q) == prefix.end()) break; // trailing separator
        if (p == path.end() || *p != *q) return false;
    }
    return true;
}
} // namespace

// ---- Template
// ----------------------------------------------------------------------------------------------

Template::~Template() {
    // At shutdown the runtime service may be gone before the template, and then there is nothing
    // left to destroy the tree through. Destroying the holder takes the root with it, because the
    // root hangs under it.
    if (!Engine::FindCurrentService<scene::Runtime>()) return;
    if (scene::SceneObject* holder = _holder.Get())
        Engine::CurrentService<scene::Runtime>().DestroyImmediate(*holder);
}

// The ids run from the outside in: {5, 3} is object 3 inside the template instance whose id is 5.
// A template that has no id table yet gives null, as does an empty path.
scene::SceneObject* Template::FindByIdPath(const std::vector<int64_t>& ids) const {
    if (!_ids || ids.empty()) return nullptr;
    return _ids->Resolve(Root(), ids.data(), ids.size());
}

// ---- AssetStore
// --------------------------------------------------------------------------------------------

AssetStore::AssetStore(std::string root, Registry& registry) : _registry(&registry), _root(std::move(root)) {
    while (_root.size() > 1 && _root.back() == '/') _root.pop_back();
    // The scene code is handed a raw pointer to this copier, so the destructor has to unregister
    // it before the member is destroyed.
    _copier = MakeCopier(registry);
    scene::AddBehaviourCopier(_copier.get());
}

// Changes the text of messages; files are still opened through _root. "data/" becomes "data", a
// lone "/" is kept, and an empty string goes back to "assets".
void AssetStore::SetDisplayRoot(std::string root) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    _displayRoot = root.empty() ? std::string("assets") : std::move(root);
}

// The cache has to be emptied by hand: members are destroyed in reverse order of declaration, and
// _templateScene is declared after _cache, so it would otherwise go first.
AssetStore::~AssetStore() {
    // Templates destroy their trees while the template scene still exists.
    while (!_cache.empty()) _cache.erase(std::prev(_cache.end()));
    scene::RemoveBehaviourCopier(_copier.get());
}

bool AssetStore::LoadCatalog(std::string& error) {
    const std::string path = "catalog.json";
    std::string why;
    // A missing file is the one case that counts as success without reading. A path that exists
    // but is not a regular file goes on to ReadFile, which fails and gives the reason.
    if (RegularFile::Check((fs::path(_root) / path).string(), why) == RegularFile::Kind::Missing) return true;
    std::shared_ptr<const ParsedFile> file = ReadFile(path, error);
    if (!file) return false;
    const JsonValue doc = file->Document.Root();
    // Returns false so that a check can report and leave in one statement. The pointer names the
    // faulty spot in the document; an empty one means the document as a whole.
    auto fail = [&](const std::string& pointer, const std::string& what) {
        error = file->Display + ": " + (pointer.empty() ? "" : pointer + ": ") + what;
        return false;
    };
    if (!doc.IsObject())
        return fail("", "expected an object with an \"addresses\" map, got " + Describe(doc));
    const JsonValue addresses = doc.Find("addresses");
    if (!addresses) return fail("", "missing required key \"addresses\"");
    if (!addresses.IsObject())
        return fail("/addresses", "expected an object of address: path pairs, got " + Describe(addresses));
    // Entries are gathered here and merged after the whole file has passed, so an error halfway
    // leaves _catalog untouched. The merge replaces entries with the same address and keeps others
    // set earlier through SetCatalogEntry.
    std::map<std::string, std::string> catalog;
    for (JsonValue entry : addresses) {
        std::string pointer = "/addresses";
        AppendPointer(pointer, entry.Key());
        if (!entry.IsString())
            return fail(pointer, "expected a path under the asset folder, got " + Describe(entry));
        // The path is stored unchecked. Resolve tests it when the address is used, so one bad
        // entry does not stop the rest of the catalog from loading.
        catalog[std::string(entry.Key())] = std::string(entry.String());
    }
    for (auto& [address, p] : catalog) _catalog[address] = p;
    return true;
}

// Looks at the text alone and does not touch the disk; links are dealt with in ReadFile. A NUL is
// refused because system calls would end the path there and open a different file from the one
// checked.
bool AssetStore::SafeRelative(const std::string& path) const {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    // Walks the segments between slashes and refuses one that is exactly "..": "a/../b" fails,
    // "a..b/c" passes. With "<=", a path ending in a slash yields one last, empty segment, which
    // is accepted.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// The catalog is asked first, so an entry can send an address to a different file from the one its
// text would name. A catalog path is used as written: no ".json" is added, and whether the file
// exists comes out later, in ReadFile. The error is a fragment that Load completes with the
// address.
bool AssetStore::Resolve(const std::string& address, bool catalogOnly, std::string& path,
                         std::string& error) const {
    auto it = _catalog.find(address);
    if (it != _catalog.end()) {
        if (!SafeRelative(it->second)) {
            error = "its catalog path " + Quote(it->second) + " leaves the asset folder";
            return false;
        }
        path = it->second;
        return true;
    }
    if (catalogOnly) {
        error = "the address is not in the catalog";
        return false;
    }
    if (!SafeRelative(address)) {
        error = "the address is not a path under the asset folder";
        return false;
    }
    path = address;
    // "templates/Coin" becomes "templates/Coin.json", while an address that already has the ending
    // stays as it is.
    if (path.size() < 5 || path.compare(path.size() - 5, 5, ".json") != 0) path += ".json";
    std::string why;
    const RegularFile::Kind kind = RegularFile::Check((fs::path(_root) / path).string(), why);
    if (kind == RegularFile::Kind::Missing) {
        error = "no catalog entry, and no file " + Escape(DisplayPath(path));
        return false;
    }
    if (kind != RegularFile::Kind::Regular) {
        error = "no catalog entry, and " + DisplayPath(path) + " " + why;
        return false;
    }
    return true;
}

std::shared_ptr<const ParsedFile> AssetStore::ReadFile(const std::string& path, std::string& error) const {
    const std::string display = DisplayPath(path);
    if (!SafeRelative(path)) {
        error = display + ": the path leaves the asset folder";
        return nullptr;
    }
    std::string why;
    if (RegularFile::Check((fs::path(_root) / path).string(), why) != RegularFile::Kind::Regular) {
        error = display + ": " + why;
        return nullptr;
    }
    // A symbolic link inside the folder may still point out of it.
    std::error_code ec;
    // Both sides are resolved because the root may be relative or itself reached through a link.
    // Comparing an unresolved root with a resolved file would turn away files that do lie under
    // it.
    const fs::path root = fs::weakly_canonical(fs::path(_root), ec);
    const fs::path full = fs::weakly_canonical(fs::path(_root) / path, ec);
    if (ec || !HasPrefix(full, root)) {
        error = display + ": the path leaves the asset folder";
        return nullptr;
    }
    std::vector<char> text;
    // Opens the resolved path that was just compared with the root, not the joined one that may
    // still contain links.
    if (!RegularFile::Read(full.string(), text, why)) {
        error = display + ": " + why;
        return nullptr;
    }
    auto file = std::make_shared<ParsedFile>();
    file->Path = path;
    file->Display = display;
    if (!ParseJson(std::move(text), display, file->Document, error)) return nullptr;
    return file;
}

// Recognises references by their shape, wherever they stand. An object with "id" and a string
// "template" is an instance; {"asset": "config/GameConfig"} is a reference, but with a second key
// beside "asset" it is plain data. Addresses are appended in document order, repeats included.
void AssetStore::Dependencies(const ParsedFile& file, std::vector<std::string>& addresses) {
    // Every object of the document, in one pass over the flat node list.
    for (const JsonNode& node : file.Document.Nodes()) {
        const JsonValue j(&node);
        if (!j.IsObject()) continue;
        const JsonValue t = j.Find("template");
        if (t.IsString() && j.Contains("id")) addresses.emplace_back(t.String());
        const JsonValue a = j.Find("asset");
        if (a.IsString() && j.Size() == 1) addresses.emplace_back(a.String());
    }
}

// A null entry in the prefetched map counts as not read: the file is read again here, and a
// failure then fills in the error.
std::shared_ptr<const ParsedFile> AssetStore::Fetch(const std::string& path, std::string& error) {
    if (_session.Prefetched) {
        auto it = _session.Prefetched->find(path);
        if (it != _session.Prefetched->end() && it->second) return it->second;
    }
    return ReadFile(path, error);
}

// The outermost call resets the lists and sets the prefetched map. A nested call just raises the
// depth, and its own map is ignored. Each call needs one matching EndSession.
void AssetStore::BeginSession(const ParsedFiles* prefetched) {
    if (_session.Depth++ == 0) {
        _session.Added.clear();
        _session.Building.clear();
        _session.Prefetched = prefetched;
    }
}

// A nested session does nothing here but lower the depth, so its failure has to be passed up for
// the outermost call to roll back. Entries cached before the session began are not in Added and
// survive.
void AssetStore::EndSession(bool ok) {
    if (--_session.Depth > 0) return;
    if (!ok) {
        // Newest first: a template may hold copies of templates loaded before it.
        for (auto it = _session.Added.rbegin(); it != _session.Added.rend(); ++it) _cache.erase(*it);
    }
    _session.Added.clear();
    _session.Building.clear();
    // The map belongs to the caller and may be gone once the load returns.
    _session.Prefetched = nullptr;
}

// Resolve runs even for an address that is already cached, so catalogOnly applies to cache hits
// too. Find looks in the cache alone.
StoredAsset* AssetStore::Load(const std::string& address, std::string& error, const ParsedFiles* prefetched,
                              bool catalogOnly) {
    std::string path, why;
    if (!Resolve(address, catalogOnly, path, why)) {
        error = "cannot load " + Quote(address) + ": " + why;
        return nullptr;
    }
    BeginSession(prefetched);
    std::string inner;
    StoredAsset* result = LoadInSession(address, path, inner);
    EndSession(result != nullptr);
    if (!result) error = "cannot load " + Quote(address) + ": " + inner;
    return result;
}

Template* AssetStore::LoadTemplate(const std::string& address, std::string& error,
                                   const ParsedFiles* prefetched, bool catalogOnly) {
    StoredAsset* a = Load(address, error, prefetched, catalogOnly);
    if (!a) return nullptr;
    auto* t = dynamic_cast<Template*>(a);
    if (!t) error = "cannot load " + Quote(address) + " as a template: it is a stored asset";
    return t;
}

// The content decides the kind: "objects" makes a template, "type" a stored asset, and a document
// with both is a template. On failure an entry may stay in the cache half built until EndSession
// removes it, so this must run inside a session.
StoredAsset* AssetStore::LoadInSession(const std::string& address, const std::string& path,
                                       std::string& error) {
    // The entry found may still be under construction, when a file further down the chain refers
    // back to it.
    if (auto it = _cache.find(address); it != _cache.end()) return it->second.get();
    std::shared_ptr<const ParsedFile> file = Fetch(path, error);
    if (!file) return nullptr;
    const JsonValue doc = file->Document.Root();
    if (doc.IsObject() && doc.Contains("objects")) {
        auto t = std::make_unique<Template>();
        Template* raw = t.get();
        raw->SetAssetIdentity(address, NameOf(address));
        _cache[address] = std::move(t);
        _session.Added.push_back(address);
        // If A instances B and B instances A, the list holds A, B when A comes up again, which is
        // how a cycle can be told from a finished template. The entry is popped on failure as
        // well.
        _session.Building.push_back(address);
        TreeReader reader(*this, *file, error);
        const bool ok = reader.BuildTemplate(*raw);
        _session.Building.pop_back();
        return ok ? raw : nullptr;
    }
    if (doc.IsObject() && doc.Contains("type")) {
        const JsonValue type = doc.Find("type");
        if (!type.IsString()) {
            error = file->Display + ": /type: expected a stored asset type name, got " + Describe(type);
            return nullptr;
        }
        const std::string_view name = type.String();
        const TypeRecord* record = _registry->Find(name);
        if (!record) {
            error = file->Display + ": /type: unknown stored asset type " + Quote(name);
            return nullptr;
        }
        // The registry also knows types that are not stored assets, such as behaviours, so finding
        // the name is not enough.
        if (record->Kind() != TypeKind::Asset) {
            error = file->Display + ": /type: " + Quote(name) + " is not a stored asset type";
            return nullptr;
        }
        std::unique_ptr<StoredAsset> asset = record->NewAsset();
        if (!asset) {
            error = file->Display + ": /type: " + Quote(name) + " is abstract and cannot be created";
            return nullptr;
        }
        StoredAsset* raw = asset.get();
        raw->SetAssetIdentity(address, NameOf(address));
        // Cached before its fields are read, so that assets may refer to each other in a circle.
        _cache[address] = std::move(asset);
        _session.Added.push_back(address);
        TreeReader reader(*this, *file, error);
        return reader.ReadAsset(*record, *raw) ? raw : nullptr;
    }
    error =
        file->Display + ": expected an object tree {\"objects\": [...]} or a stored asset {\"type\": ...}";
    return nullptr;
}

// Takes a path, not an address, so the catalog plays no part and the scene itself is not cached.
// The session covers the templates and assets loaded on the way; EndSession undoes cache entries,
// not scene objects.
bool AssetStore::ReadScene(const std::string& path, scene::Scene& scene, std::string& error,
                           const ParsedFiles* prefetched) {
    BeginSession(prefetched);
    std::shared_ptr<const ParsedFile> file = Fetch(path, error);
    bool ok = false;
    if (file) {
        TreeReader reader(*this, *file, error);
        ok = reader.BuildScene(scene);
    }
    EndSession(ok);
    return ok;
}

StoredAsset* AssetStore::Find(const std::string& address) const {
    auto it = _cache.find(address);
    return it == _cache.end() ? nullptr : it->second.get();
}

std::vector<Template*> AssetStore::Templates() const {
    std::vector<Template*> out;
    for (const auto& [address, asset] : _cache)
        if (auto* t = dynamic_cast<Template*>(asset.get())) out.push_back(t);
    return out;
}

std::vector<StoredAsset*> AssetStore::StoredAssets() const {
    std::vector<StoredAsset*> out;
    for (const auto& [address, asset] : _cache)
        if (!dynamic_cast<Template*>(asset.get())) out.push_back(asset.get());
    return out;
}

// The pointer test matters when the address has been loaded again since: the cache then holds
// another object, and `t` must not evict it. It also makes the static_cast valid. RetainCount is
// not consulted, so that is up to the caller.
std::unique_ptr<Template> AssetStore::Take(Template& t) {
    auto it = _cache.find(t.Address());
    if (it == _cache.end() || it->second.get() != &t) return nullptr;
    std::unique_ptr<Template> taken(static_cast<Template*>(it->second.release()));
    _cache.erase(it);
    return taken;
}

// Lets a large tree be torn down over several calls. With 5 children and maxSubtrees 2, two calls
// remove 2 each and return false; the third removes the last child and then the holder, and
// returns true. Removing the holder uses up one step, and a maxSubtrees of 0 makes no progress.
bool AssetStore::DestroySome(Template& t, size_t maxSubtrees) {
    if (!Engine::FindCurrentService<scene::Runtime>()) return true;
    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    scene::SceneObject* holder = t._holder.Get();
    if (!holder) return true;
    scene::SceneObject* root = t._root.Get();
    for (size_t n = 0; n < maxSubtrees; ++n) {
        if (root && !root->Children().empty()) {
            // Relies on the child leaving Children() at once; otherwise the next round would pick
            // the same one.
            runtime.DestroyImmediate(*root->Children().back());
            continue;
        }
        runtime.DestroyImmediate(*holder);
        return true;
    }
    return false;
}

} // namespace wh::serial
