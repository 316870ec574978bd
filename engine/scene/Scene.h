// A loaded scene: a name, a build index and its root objects.
#pragma once

#include <string>
#include <vector>

namespace wh::scene {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex) : _name(std::move(name)), _buildIndex(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; } // -1 for scenes outside the build list
    const std::vector<SceneObject*>& Roots() const { return _roots; }
    // The first root (then descendant) object with this name, or null.
    SceneObject* Find(std::string_view name) const;

private:
    friend class Runtime;
    std::string _name;
    int _buildIndex;
    std::vector<SceneObject*> _roots;
};

} // namespace wh::scene
