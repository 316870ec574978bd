// A loaded scene: a name, a build index and its root objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wh::scene {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex)
        : _name(std::move(name)), _buildIndex(buildIndex), _serial(NextSerial()) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; } // -1 for scenes outside the build list
    // Unique for the life of the program: tells a scene apart from a later one at the same address.
    uint64_t Serial() const { return _serial; }
    const std::vector<SceneObject*>& Roots() const { return _roots; }
    // The first root (then descendant) object with this name, or null.
    SceneObject* Find(std::string_view name) const;

private:
    friend class Runtime;
    static uint64_t NextSerial() {
        static uint64_t next = 0; // scenes are made on the main thread
        return ++next;
    }
    std::string _name;
    int _buildIndex;
    uint64_t _serial;
    std::vector<SceneObject*> _roots;
};

} // namespace wh::scene
