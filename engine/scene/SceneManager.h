// Loads scenes of the build list. A replacing load happens at the end of the frame that asked for it:
// every loaded scene is torn down (objects kept across loads survive), then the new one is built.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::scene {

class Scene;

class SceneManager {
public:
    // Fills a fresh scene; on failure writes what went wrong and returns false (the build is rolled back).
    using Builder = std::function<bool(Scene& scene, std::string& error)>;

    SceneManager() = default;
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    static SceneManager& Install(Engine& engine);

    void SetBuildScene(int buildIndex, std::string name, Builder builder);
    int BuildSceneCount() const { return static_cast<int>(_build.size()); }
    const std::string* BuildSceneName(int buildIndex) const;
    int BuildIndexOf(std::string_view name) const;

    // Replacing load at the end of this frame; a later request in the same frame wins.
    void LoadScene(int buildIndex);
    // Replacing load right now; for start-up and tests, never from inside a behaviour's callback.
    bool LoadSceneNow(int buildIndex);
    bool LoadPending() const { return _pending >= 0; }
    // How many replacing loads have completed: a caller that keeps the figure can tell a load happened,
    // even when the new scene reuses the old one's address.
    uint64_t LoadCount() const { return _loadCount; }
    // Builds one build-list scene into a new loaded scene without unloading anything.
    Scene* BuildScene(int buildIndex, std::string& error);

    // Called by the engine hook after deferred destruction.
    void RunPendingLoad();

private:
    struct Entry {
        std::string Name;
        Builder Build;
    };
    bool HasBuilder(int buildIndex) const;

    std::vector<Entry> _build;
    int _pending = -1;
    uint64_t _loadCount = 0;
};

} // namespace wh::scene
