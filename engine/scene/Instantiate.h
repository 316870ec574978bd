// Copies of object trees (templates and live objects alike).
//
// The scene layer knows objects, transforms and children; which fields a behaviour has is known to the
// serial registry, which installs a BehaviourCopier. A copy gets the same names, active flags, layers, local
// transforms and behaviours (their registered fields copied); every object, transform or behaviour
// reference inside the copy that pointed into the original tree points to the matching part of the copy,
// while references to anything outside the original tree are kept as they are.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wh::scene {

class Behaviour;
class Scene;
class SceneObject;

// Original -> copy, for the objects and behaviours of one Instantiate.
class CopyMap {
public:
    SceneObject* Object(SlotId original) const { return Find(_objects, original); }
    Behaviour* BehaviourOf(SlotId original) const { return Find(_behaviours, original); }
    size_t ObjectCount() const { return _objects.Pairs.size(); }

    void AddObject(SlotId original, SceneObject* copy) { Add(_objects, original, copy); }
    void AddBehaviour(SlotId original, Behaviour* copy) { Add(_behaviours, original, copy); }
    void Clear() {
        _objects.Pairs.clear();
        _behaviours.Pairs.clear();
    }
    void Reserve(size_t objects, size_t behaviours) {
        _objects.Pairs.reserve(objects);
        _behaviours.Pairs.reserve(behaviours);
    }

private:
    // Sorted on first look-up after additions: one allocation per table instead of one per entry.
    template <class T> struct Table {
        std::vector<std::pair<uint64_t, T*>> Pairs;
        bool Sorted = true;
    };
    static uint64_t Key(SlotId id) { return (uint64_t(id.Index) << 32) | id.Generation; }
    template <class T> static void Add(Table<T>& table, SlotId original, T* copy) {
        if (!table.Pairs.empty() && table.Pairs.back().first > Key(original)) table.Sorted = false;
        table.Pairs.emplace_back(Key(original), copy);
    }
    template <class T> static T* Find(Table<T>& table, SlotId original) {
        if (!table.Sorted) {
            std::sort(table.Pairs.begin(), table.Pairs.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            table.Sorted = true;
        }
        const uint64_t key = Key(original);
        auto it = std::lower_bound(table.Pairs.begin(), table.Pairs.end(), key,
                                   [](const auto& pair, uint64_t k) { return pair.first < k; });
        return it != table.Pairs.end() && it->first == key ? it->second : nullptr;
    }
    mutable Table<SceneObject> _objects;
    mutable Table<Behaviour> _behaviours;
};

class BehaviourCopier {
public:
    virtual ~BehaviourCopier() = default;
    // A new behaviour of the dynamic type of `original`, its registered fields copied (references still
    // aiming at their original targets); null when the type cannot be copied, with `error` saying why.
    virtual std::unique_ptr<Behaviour> Copy(const Behaviour& original, std::string& error) = 0;
    // Points the references of `copy` that aim into the original tree at the matching copies.
    virtual void Retarget(Behaviour& copy, const CopyMap& map) = 0;
};

// The copier Instantiate uses: the newest one added and not yet removed. Owners (each asset store, and
// serial::UseForInstantiate) add theirs and remove it before it dies, in any order, so that a destroyed
// copier is never in use.
void AddBehaviourCopier(BehaviourCopier* copier);
void RemoveBehaviourCopier(BehaviourCopier* copier);
// Makes `copier` the only one (none when null); for tests that bring their own.
void SetBehaviourCopier(BehaviourCopier* copier);
BehaviourCopier* GetBehaviourCopier();

// Copies `original` and its subtree under `parent` (a root of `scene`, or of the active scene, when
// `parent` is null), keeping its local placement. The copy is built as one unit: its behaviours get their
// first callbacks once the whole copy exists and every reference is re-targeted. `map`, when given, receives
// the original -> copy pairs. A behaviour that cannot be copied is a programming error (asserts).
SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr, Scene* scene = nullptr,
                         CopyMap* map = nullptr);
// As above, placed at a world position and rotation.
SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         SceneObject* parent = nullptr);

} // namespace wh::scene
