/*
 * Turns addresses and scene names into loaded templates and scenes in two phases: a parse job that
 * reads the files, then a build on the main thread. StartParse queues the job, RunParse fills it
 * on the worker or, without one, inside AssetManager::Update, and an Update that finds its Done
 * flag set builds the result. The mutex guards just the job queue and the stop flag; operations,
 * handles and the cache take no lock and belong to the main thread. Letting go is spread out too:
 * UnloadUnused picks templates to drop, CollectStep destroys them, and SceneLoader::Update empties
 * scenes being unloaded.
 */
#include "engine/assets/Assets.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Json.h"
#include "engine/serial/Quoting.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <unordered_set>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// Emscripten without pthreads cannot start a std::thread, so the constructor leaves the worker out
// and Update runs the jobs.
#define WH_ASSETS_NO_THREADS 1
#endif

namespace wh::assets {

namespace detail {

// One request to read and parse a file and what it names. The queue or the running thread shares
// ownership with the operation that waits for it, so neither side can free it under the other.
struct ParseJob {
    std::string Path;
    std::set<std::string> KnownLoaded; // addresses already in the cache: not read again
    // Atomic because the main thread polls it while the job may still be running.
    std::atomic<float> Progress{0};
    std::atomic<bool> Done{false};
    // Written by whoever runs the job, read by the main thread once Done is set.
    serial::ParsedFiles Files;
    std::string Error; // the main file could not be read or parsed
};

// One load of one address, shared by every handle that asks for it while it is pending. Job is
// null when the answer was known at once (cached or not resolvable) and again after FinishOp.
struct LoadOp {
    std::string Address;
    std::shared_ptr<ParseJob> Job;
    LoadStatus Status = LoadStatus::None;
    bool Done = false;
    std::string Error;
    serial::Template* Result = nullptr; // owned by the manager's store: valid only while Manager lives
    int Holders = 0;                    // handles not released
    std::weak_ptr<const void> Manager;  // expires when the asset manager is destroyed

    serial::Template* LiveResult() const { return Manager.expired() ? nullptr : Result; }
};

// The claim of one LoadTemplateAsync call. Copies of a handle point at the same state, so the
// claim is given back once, however many copies call Release.
struct HandleState {
    std::shared_ptr<LoadOp> Op;
    bool Released = false;
};

} // namespace detail

namespace {
// Error, Address and SceneName return references, so a handle without state needs a string that
// outlives the call.
const std::string kEmpty;
} // namespace

// ---- LoadHandle
// --------------------------------------------------------------------------------------------

LoadStatus LoadHandle::Status() const {
    return _state ? _state->Op->Status : LoadStatus::None;
}
bool LoadHandle::IsDone() const {
    return _state && _state->Op->Done;
}

// Parsing accounts for the first nine tenths and the build for the rest: a half-parsed load shows
// 0.45, a fully parsed one 0.9 until FinishOp sets Done.
float LoadHandle::PercentComplete() const {
    if (!_state) return 0;
    const detail::LoadOp& op = *_state->Op;
    if (op.Done) return 1;
    return op.Job ? 0.9f * op.Job->Progress.load() : 0.0f;
}

// Also null while loading and after a failure, since Result is set only on success, and once the
// manager is gone.
serial::Template* LoadHandle::Result() const {
    if (!_state || _state->Released) return nullptr;
    return _state->Op->LiveResult();
}

const std::string& LoadHandle::Error() const {
    return _state ? _state->Op->Error : kEmpty;
}
const std::string& LoadHandle::Address() const {
    return _state ? _state->Op->Address : kEmpty;
}
bool LoadHandle::IsValid() const {
    return _state && !_state->Released;
}

void LoadHandle::Release() {
    if (!_state || _state->Released) return;
    _state->Released = true;
    detail::LoadOp& op = *_state->Op;
    // While the load is pending this is the whole release, because FinishOp retains the template
    // once per holder still counted. After success the Retain made for this handle has to be
    // undone as well.
    --op.Holders;
    // A handle may outlive the manager (and the template with it), e.g. when it is released during
    // tear-down: then there is nothing left to let go of.
    if (op.Status == LoadStatus::Succeeded)
        if (serial::Template* t = op.LiveResult()) t->ReleaseOne();
}

// ---- AssetManager
// ------------------------------------------------------------------------------------------

AssetManager::AssetManager(std::string root, serial::Registry& registry, bool useThread)
    : _store(std::move(root), registry) {
#ifdef WH_ASSETS_NO_THREADS
    (void)useThread;
    _threaded = false;
#else
    // The thread starts in the constructor body, when the store, queue, mutex and stop flag it
    // uses are already initialised.
    _threaded = useThread;
    if (_threaded) _worker = std::thread([this] { WorkerLoop(); });
#endif
}

// The flag is set under the mutex so that the worker cannot miss it between testing its condition
// and going to sleep. The join comes before the members are destroyed because RunParse reads
// _store. A job already running is finished first; jobs still queued are dropped.
AssetManager::~AssetManager() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    if (_worker.joinable()) _worker.join();
    _collect.clear();
}

AssetManager& AssetManager::Install(Engine& engine, std::string root, serial::Registry& registry,
                                    bool useThread, std::string displayRoot) {
    WH_ASSERT(engine.FindService<scene::Runtime>() != nullptr, "install the scene runtime first");
    AssetManager& assets = engine.AddService<AssetManager>(std::move(root), registry, useThread);
    // Set before the catalog is read, so that catalog errors can already name the folder this way.
    // A catalog that fails to load is logged and the service stays installed.
    assets._store.SetDisplayRoot(std::move(displayRoot));
    std::string error;
    if (!assets._store.LoadCatalog(error)) Log::Error(error);
    engine.AddHook(FrameOrder::AssetLoads, [&assets] { assets.Update(); });
    engine.AddHook(FrameOrder::AssetCollection, [&assets] {
        // At most about 2 ms of destruction per frame, plus whatever the last portion runs over.
        if (!assets._collect.empty()) assets.CollectStep(0.002);
    });
    return assets;
}

// Copies the cached addresses on the calling thread, which is what lets the job skip loaded assets
// without touching the cache from the worker. The list is filled before the job is queued; after
// that the worker may be reading it.
std::shared_ptr<detail::ParseJob> AssetManager::StartParse(std::string path) {
    auto job = std::make_shared<detail::ParseJob>();
    job->Path = std::move(path);
    for (serial::Template* t : _store.Templates()) job->KnownLoaded.insert(t->Address());
    for (serial::StoredAsset* a : _store.StoredAssets()) job->KnownLoaded.insert(a->Address());
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queue.push_back(job);
    }
    _wake.notify_one();
    return job;
}

// Once this is true, Files and Error may be read without a lock: RunParse sets Done last and does
// not touch the job afterwards.
bool AssetManager::ParseDone(const detail::ParseJob& job) const {
    return job.Done.load();
}

// The lock covers only taking a job from the queue. Parsing runs outside it, so StartParse on the
// main thread does not wait for a file to be read. The stop flag is tested before the queue, so
// jobs left at shutdown are not started.
void AssetManager::WorkerLoop() {
    for (;;) {
        std::shared_ptr<detail::ParseJob> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
            if (_stop) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        RunParse(*job);
    }
}

void AssetManager::RunParse(detail::ParseJob& job) {
    // Reads only files and the catalog; never the cache or scene objects.
    std::string error;
    std::shared_ptr<const serial::ParsedFile> main = _store.ReadFile(job.Path, error);
    if (!main) {
        job.Error = error;
        job.Progress = 1;
        // Done has to be the last write, here and at the end: it publishes Error and Files to the
        // main thread.
        job.Done = true;
        return;
    }
    job.Files[job.Path] = main;
    job.Progress = 0.3f;
    // What the file names is read too, so the main thread only builds. A dependency that cannot be read is
    // left for the build, which reports it with the place that names it.
    std::vector<std::shared_ptr<const serial::ParsedFile>> pending{main};
    // Addresses already looked at. Together with the check on job.Files, which catches two
    // addresses that lead to one file, this ends the walk when files name each other in a circle.
    std::set<std::string> seen;
    size_t done = 0;
    while (!pending.empty()) {
        std::shared_ptr<const serial::ParsedFile> file = std::move(pending.back());
        pending.pop_back();
        std::vector<std::string> addresses;
        serial::AssetStore::Dependencies(*file, addresses);
        for (const std::string& address : addresses) {
            if (job.KnownLoaded.count(address) || !seen.insert(address).second) continue;
            std::string path, why;
            if (!_store.Resolve(address, false, path, why) || job.Files.count(path)) continue;
            std::shared_ptr<const serial::ParsedFile> dep = _store.ReadFile(path, why);
            if (!dep) continue;
            job.Files[path] = dep;
            pending.push_back(dep);
        }
        ++done;
        // The main file is worth 0.3 and the rest is shared among the files found so far. If it
        // names two files that name nothing more, the steps are 0.3 + 0.7 * 1/3 = 0.53, then 0.77,
        // then 1.
        job.Progress = 0.3f + 0.7f * static_cast<float>(done) / static_cast<float>(done + pending.size());
    }
    job.Progress = 1;
    job.Done = true;
}

// Joins a pending load of the same address if there is one. Otherwise an unresolvable address or a
// cached template gives a handle that is done on return, and only a real load enters _ops. A
// failure found here is kept in the handle and not logged.
LoadHandle AssetManager::LoadTemplateAsync(const std::string& address) {
    LoadHandle handle;
    handle._state = std::make_shared<detail::HandleState>();
    std::shared_ptr<detail::LoadOp> op;
    for (const auto& pending : _ops)
        if (pending->Address == address) op = pending;
    if (!op) {
        op = std::make_shared<detail::LoadOp>();
        op->Address = address;
        // Lets handles notice the manager's end: _lifetime is declared after _store and so is
        // destroyed before it.
        op->Manager = _lifetime;
        std::string path, why;
        if (!_store.Resolve(address, true, path, why)) {
            op->Status = LoadStatus::Failed;
            op->Error = "cannot load \"" + address + "\": " + why;
            op->Done = true;
        } else if (auto* cached = dynamic_cast<serial::Template*>(_store.Find(address))) {
            op->Status = LoadStatus::Succeeded;
            op->Result = cached;
            op->Done = true;
        } else {
            op->Job = StartParse(path);
            _ops.push_back(op);
        }
    }
    ++op->Holders;
    // Only a finished load can be retained here. For a pending one there is no template yet, and
    // the raised Holders count makes FinishOp retain it later.
    if (op->Status == LoadStatus::Succeeded) op->Result->Retain();
    handle._state->Op = op;
    return handle;
}

// Builds from the files the job has parsed. Expects a job whose Done flag is set.
void AssetManager::FinishOp(detail::LoadOp& op) {
    const detail::ParseJob& job = *op.Job;
    if (!job.Error.empty()) {
        op.Status = LoadStatus::Failed;
        op.Error = "cannot load \"" + op.Address + "\": " + job.Error;
    } else {
        std::string error;
        serial::Template* t = _store.LoadTemplate(op.Address, error, &job.Files, true);
        if (t) {
            op.Status = LoadStatus::Succeeded;
            op.Result = t;
            // One Retain per handle still held: with three handles and one released during the
            // load, the template gets two, matching the two releases to come. With none left it
            // stays cached, and UnloadUnused may take it.
            for (int i = 0; i < op.Holders; ++i) t->Retain();
        } else {
            op.Status = LoadStatus::Failed;
            op.Error = error;
        }
    }
    if (op.Status == LoadStatus::Failed) Log::Error(op.Error);
    op.Done = true;
    // Last, because `job` above refers into it; this also lets go of the parsed files.
    op.Job.reset();
}

void AssetManager::Update() {
    if (!_threaded) {
        // One job per frame on the main thread.
        std::shared_ptr<detail::ParseJob> job;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_queue.empty()) {
                job = std::move(_queue.front());
                _queue.pop_front();
            }
        }
        if (job) RunParse(*job);
    }
    // Tested only after the parse above: the queue also carries scene loads, which have no entry
    // in _ops, and returning earlier would leave them unparsed.
    if (_ops.empty()) return;
    for (const auto& op : _ops)
        if (ParseDone(*op->Job)) FinishOp(*op);
    _ops.erase(std::remove_if(_ops.begin(), _ops.end(), [](const auto& op) { return op->Done; }), _ops.end());
}

scene::SceneObject& AssetManager::Instantiate(const serial::Template& t, scene::SceneObject* parent) {
    WH_ASSERT(t.Root() != nullptr, "Instantiate of a template that has been unloaded");
    return scene::Instantiate(*t.Root(), parent);
}

// A mark and sweep over the cached templates. Marking starts from held templates, stored assets
// and live behaviours, and follows asset references from there. Two templates that refer only to
// each other are therefore both dropped, which counting references alone would not achieve.
size_t AssetManager::UnloadUnused() {
    const serial::Registry& registry = _store.Types();
    std::unordered_set<serial::StoredAsset*> marked;
    std::vector<serial::StoredAsset*> work;
    // An asset enters the work list only the first time it is marked, so circular references end.
    auto mark = [&](serial::StoredAsset* a) {
        if (a && marked.insert(a).second) work.push_back(a);
    };
    for (serial::Template* t : _store.Templates())
        if (t->RetainCount() > 0) mark(t);
    for (serial::StoredAsset* a : _store.StoredAssets()) mark(a);
    if (Engine::FindCurrentService<scene::Runtime>() != nullptr) {
        // Behaviours in the template scene are no starting point, or an unused template could keep
        // itself and what it refers to alive. They count only when their template is marked and
        // its tree is walked below.
        for (scene::Behaviour* b : Engine::CurrentService<scene::Runtime>().AllBehaviours())
            if (b && !b->IsDestroyed() && b->Object().GetScene() != &_store.TemplateScene())
                serial::VisitAssetRefs(registry, *b, mark);
    }
    // An explicit stack, so that a deep object tree does not deepen the call stack.
    std::vector<scene::SceneObject*> stack;
    while (!work.empty()) {
        serial::StoredAsset* a = work.back();
        work.pop_back();
        auto* t = dynamic_cast<serial::Template*>(a);
        if (!t) {
            serial::VisitAssetRefs(registry, *a, mark);
            continue;
        }
        if (!t->Root()) continue;
        stack.assign(1, t->Root());
        while (!stack.empty()) {
            scene::SceneObject* o = stack.back();
            stack.pop_back();
            for (const auto& b : o->Behaviours()) serial::VisitAssetRefs(registry, *b, mark);
            for (scene::SceneObject* c : o->Children()) stack.push_back(c);
        }
    }
    size_t queued = 0;
    for (serial::Template* t : _store.Templates()) {
        if (marked.count(t)) continue;
        if (std::unique_ptr<serial::Template> taken = _store.Take(*t)) {
            _collect.push_back(std::move(taken));
            ++queued;
        }
    }
    return queued;
}

// The clock is read after each portion, so a call with work queued makes progress even with a
// budget of 0, and may overrun the budget by one portion. A tree leaves the queue once DestroySome
// reports it finished.
bool AssetManager::CollectStep(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    while (!_collect.empty()) {
        if (serial::AssetStore::DestroySome(*_collect.front(), 8)) _collect.pop_front();
        if (std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds) break;
    }
    return _collect.empty();
}

// ---- SceneOperation
// ----------------------------------------------------------------------------------------

struct SceneOperation::State {
    std::string Name;
    bool Unload = false;
    bool Done = false;
    bool Failed = false;
    std::string Error;
    // Used by unloads; a running load reports its job's progress instead.
    float Progress = 0;
    std::string Path;
    // Stays -1 for a scene found by file name and not through the build list.
    int BuildIndex = -1;
    std::shared_ptr<detail::ParseJob> Job;
    uint64_t Target = 0; // serial of the scene being unloaded: a replacing load may free it meanwhile
    // Root count when the unload was requested, the base for its progress.
    size_t TotalRoots = 0;
    bool DeferActivation = false; // built by Activate, not by the loader's step
    // Set after a failed build too, so that Activate does not try again.
    bool Built = false;
    AssetManager* Assets = nullptr;
};

// The scene is created before it is read, because ReadScene fills an existing one; a failed read
// unloads it again. The job is released last, since ReadScene uses its files.
void SceneOperation::BuildParsed(State& s) {
    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    scene::Scene& created = runtime.CreateScene(s.Name, s.BuildIndex);
    std::string error;
    if (!s.Assets->Store().ReadScene(s.Path, created, error, &s.Job->Files)) {
        runtime.UnloadScene(created);
        s.Failed = true;
        s.Error = "cannot load scene \"" + s.Name + "\": " + error;
        Log::Error(s.Error);
    }
    s.Built = true;
    s.Job.reset();
}

// Builds only if parsing succeeded and nothing has been built yet. For a load that the loader's
// step already built, it just reports the outcome.
bool SceneOperation::Activate() {
    if (!_state || !_state->Done || _state->Unload) return false;
    State& s = *_state;
    if (!s.Built && !s.Failed && s.Job) BuildParsed(s);
    return !s.Failed;
}

bool SceneOperation::IsDone() const {
    return _state && _state->Done;
}
float SceneOperation::Progress() const {
    if (!_state) return 0;
    // Tested before Job: a deferred load is done while it still holds its job, and would otherwise
    // stay at 0.9 until activated.
    if (_state->Done) return 1;
    if (_state->Job) return 0.9f * _state->Job->Progress.load();
    return _state->Progress;
}
bool SceneOperation::Failed() const {
    return _state && _state->Failed;
}
const std::string& SceneOperation::Error() const {
    return _state ? _state->Error : kEmpty;
}
const std::string& SceneOperation::SceneName() const {
    return _state ? _state->Name : kEmpty;
}

// ---- SceneLoader
// -------------------------------------------------------------------------------------------

SceneLoader::SceneLoader(AssetManager& assets, scene::SceneManager& manager)
    : _assets(assets), _manager(manager) {}

SceneLoader::~SceneLoader() = default;

SceneLoader& SceneLoader::Install(Engine& engine) {
    AssetManager* assets = engine.FindService<AssetManager>();
    scene::SceneManager* manager = engine.FindService<scene::SceneManager>();
    WH_ASSERT(assets && manager, "install the asset manager and the scene manager first");
    SceneLoader& loader = engine.AddService<SceneLoader>(*assets, *manager);
    std::string error;
    if (!loader.LoadBuildList(error)) Log::Error(error);
    engine.AddHook(FrameOrder::BuildListLoads, [&loader] { loader.Update(); });
    return loader;
}

// A missing build.json is no error and leaves the list as it is. Entries are collected in a local
// list that replaces _build only when all are valid, so a bad file changes neither _build nor the
// registered builders.
bool SceneLoader::LoadBuildList(std::string& error) {
    serial::AssetStore& store = _assets.Store();
    std::string why;
    if (RegularFile::Check((std::filesystem::path(store.Root()) / "build.json").string(), why) ==
        RegularFile::Kind::Missing)
        return true;
    std::shared_ptr<const serial::ParsedFile> file = store.ReadFile("build.json", error);
    if (!file) return false;
    const serial::JsonValue doc = file->Document.Root();
    const serial::JsonValue list = doc.Find("scenes");
    if (!list.IsArray()) {
        error = file->Display + ": expected {\"scenes\": [\"scenes/Name.scene.json\", ...]}";
        return false;
    }
    std::vector<BuildEntry> build;
    size_t index = 0;
    for (serial::JsonValue e : list) {
        BuildEntry entry;
        const serial::JsonValue path = e.Find("path");
        if (e.IsString()) {
            entry.Path = e.String();
        } else if (path.IsString()) {
            entry.Path = path.String();
            // The name is optional; if it is absent or not a string, the file name is used.
            if (const serial::JsonValue name = e.Find("name"); name.IsString()) entry.Name = name.String();
        } else {
            error = file->Display + ": /scenes/" + std::to_string(index) + ": expected a scene path, got " +
                    serial::Describe(e);
            return false;
        }
        ++index;
        if (entry.Name.empty()) {
            // "scenes/Init.scene.json" becomes "Init.scene.json" and then "Init". Without a slash,
            // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path. The
            // longer suffix is tried first, as ".json" would leave "Init.scene".
            std::string name = entry.Path.substr(entry.Path.find_last_of('/') + 1);
            for (const char* suffix : {".scene.json", ".json"}) {
                const size_t n = std::char_traits<char>::length(suffix);
                if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) {
                    name.resize(name.size() - n);
                    break;
                }
            }
            entry.Name = name;
        }
        build.push_back(std::move(entry));
    }
    if (build.empty()) {
        error = file->Display +
                ": /scenes: the build list names no scenes; the first is the one the game starts in";
        return false;
    }
    _build = std::move(build);
    for (size_t i = 0; i < _build.size(); ++i) {
        const std::string path = _build[i].Path;
        // The builder keeps its own copy of the path but only a reference to the store, so the
        // store has to outlive any use of it.
        _manager.SetBuildScene(
            static_cast<int>(i), _build[i].Name,
            [&store, path](scene::Scene& s, std::string& e) { return store.ReadScene(path, s, e); });
    }
    return true;
}

// The build list wins over the folder, and the first of several entries with one name is taken. A
// listed file is not looked for here, so its absence shows up when it is read.
bool SceneLoader::ScenePath(const std::string& name, std::string& path, int& buildIndex,
                            std::string& error) const {
    for (size_t i = 0; i < _build.size(); ++i) {
        if (_build[i].Name != name) continue;
        path = _build[i].Path;
        buildIndex = static_cast<int>(i);
        return true;
    }
    buildIndex = -1;
    path = "scenes/" + name + ".scene.json";
    const std::string shown = _assets.Store().DisplayPath(path);
    const std::string prefix = "no scene named \"" + name + "\" in the build list, and ";
    // The name becomes part of a path, so one that is empty or contains a slash or ".." is refused
    // before the disk is touched, with the same message as a missing file.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        error = prefix + "no file " + shown;
        return false;
    }
    std::string why;
    switch (RegularFile::Check((std::filesystem::path(_assets.Store().Root()) / path).string(), why)) {
    case RegularFile::Kind::Regular:
        return true;
    case RegularFile::Kind::Missing:
        error = prefix + "no file " + shown;
        return false;
    case RegularFile::Kind::NotAFile:
        error = prefix + shown + " " + why;
        return false;
    }
    return false;
}

// Each call starts a load of its own, even for a name already loading or loaded. A name without a
// file returns a failed operation that is already done and never enters _ops.
SceneOperation SceneLoader::LoadSceneAdditiveAsync(const std::string& name, bool activate) {
    SceneOperation op;
    op._state = std::make_shared<SceneOperation::State>();
    SceneOperation::State& s = *op._state;
    s.Name = name;
    s.DeferActivation = !activate;
    s.Assets = &_assets;
    std::string error;
    if (!ScenePath(name, s.Path, s.BuildIndex, error)) {
        s.Failed = s.Done = true;
        s.Error = "cannot load scene \"" + name + "\": " + error;
        Log::Error(s.Error);
        return op;
    }
    s.Job = _assets.StartParse(s.Path);
    _ops.push_back(op._state);
    return op;
}

// A repeated request joins the running unload. The scene stays listed while it is being emptied,
// so a second operation could otherwise be started on it.
SceneOperation SceneLoader::UnloadSceneAsync(const std::string& name) {
    for (const auto& pending : _ops)
        if (pending->Unload && pending->Name == name) {
            SceneOperation op;
            op._state = pending;
            return op;
        }
    SceneOperation op;
    op._state = std::make_shared<SceneOperation::State>();
    SceneOperation::State& s = *op._state;
    s.Name = name;
    s.Unload = true;
    scene::Scene* target = FindLoaded(name);
    if (!target) {
        s.Failed = s.Done = true;
        s.Error = "cannot unload scene \"" + name + "\": it is not loaded";
        Log::Error(s.Error); // told like a failed load
        return op;
    }
    s.Target = target->Serial();
    s.TotalRoots = target->Roots().size();
    _ops.push_back(op._state);
    return op;
}

bool SceneLoader::SetActiveScene(const std::string& name) {
    scene::Scene* s = FindLoaded(name);
    if (!s) return false;
    Engine::CurrentService<scene::Runtime>().SetActiveScene(*s);
    return true;
}

// Additive loads can give several scenes the same name; the first in the runtime's list is
// returned, or null if there is none. The scene belongs to the runtime, so the pointer is good
// only while it stays loaded.
scene::Scene* SceneLoader::FindLoaded(const std::string& name) const {
    for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes())
        if (s->Name() == name) return s.get();
    return nullptr;
}

std::vector<scene::Scene*> SceneLoader::LoadedScenes() const {
    std::vector<scene::Scene*> out;
    for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes()) out.push_back(s.get());
    return out;
}

// Moves every operation one step on. A load waits for its job and is then built at once or left
// for Activate; either way it is done, failed or not.
void SceneLoader::Update() {
    if (_ops.empty()) return;
    scene::Runtime& runtime = Engine::CurrentService<scene::Runtime>();
    for (const auto& op : _ops) {
        SceneOperation::State& s = *op;
        if (!s.Unload) {
            // Job is set here: a load enters _ops only with one, and is removed in the same Update
            // that releases it.
            if (!_assets.ParseDone(*s.Job)) continue;
            if (!s.Job->Error.empty()) {
                s.Failed = true;
                s.Error = "cannot load scene \"" + s.Name + "\": " + s.Job->Error;
                Log::Error(s.Error);
                s.Job.reset();
            } else if (!s.DeferActivation) {
                SceneOperation::BuildParsed(s);
            }
            s.Done = true;
            continue;
        }
        // An unload destroys a share of the roots per frame; the scene stays listed until it is empty.
        scene::Scene* target = nullptr;
        for (const auto& loaded : runtime.LoadedScenes())
            if (loaded->Serial() == s.Target) target = loaded.get();
        if (!target) { // already gone, with a replacing load
            s.Done = true;
            continue;
        }
        // With 150 roots and the default of 64, three frames leave 86, 22 and 0 roots, for a
        // progress of 0.43, 0.85 and 1. UnloadRootsPerFrame has to be above 0, or a scene with
        // roots would never empty.
        for (size_t n = 0; n < UnloadRootsPerFrame && !target->Roots().empty(); ++n)
            runtime.DestroyImmediate(*target->Roots().back());
        const size_t left = target->Roots().size();
        // A scene that had no roots counts as complete, which avoids dividing by zero.
        s.Progress = s.TotalRoots ? 1.0f - static_cast<float>(left) / static_cast<float>(s.TotalRoots) : 1.0f;
        if (left == 0) {
            runtime.UnloadScene(*target);
            s.Done = true;
        }
    }
    // Finished operations are removed after the loop, as erasing inside it would invalidate the
    // iteration. Callers keep the state through their own SceneOperation.
    _ops.erase(std::remove_if(_ops.begin(), _ops.end(), [](const auto& op) { return op->Done; }), _ops.end());
}

} // namespace wh::assets
