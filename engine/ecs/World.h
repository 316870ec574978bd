// The entity-component world: entity handles with generations and per-type component pools.
#pragma once

#include "engine/core/Assert.h"
#include "engine/ecs/Storage.h"
#include "engine/ecs/TypeId.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace wh::ecs {

class World;

// A value handle: index, generation and owning world. A handle outlives its entity safely: once the
// entity is destroyed the handle is stale (IsAlive() is false), even after the index is reused.
struct Entity {
    uint32_t Index = 0;
    uint32_t Generation = 0;
    World* Owner = nullptr;

    static Entity Null() { return {}; }
    bool IsNull() const { return Owner == nullptr && Index == 0 && Generation == 0; }
    bool IsAlive() const;

    template <class T> T& Get() const; // get-or-add (a value-initialised T on add)
    template <class T> bool Has() const;
    template <class T> void Del() const; // an entity left without components is destroyed at once
    void Destroy() const;

    friend bool operator==(const Entity&, const Entity&) = default;
};

template <class... T> struct Inc {};
template <class... T> struct Exc {};
template <class IncList, class ExcList = Exc<>> class Filter;

class World {
public:
    World();
    ~World(); // destroys every entity; reset routines run
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Entity NewEntity();

    // Get-or-add: a reference to e's T, adding a value-initialised T first when e has none. The reference
    // stays valid until that component is removed. e must be alive.
    template <class T> T& Get(Entity e);
    // False for a stale handle.
    template <class T> bool Has(Entity e) const;
    // Removes e's T (nothing if it has none or the handle is stale); destroys e if it has no component left.
    template <class T> void Del(Entity e);
    // Removes every component of e (each removal updates the filters), then frees the handle. Nothing for a
    // stale handle.
    void Destroy(Entity e);
    bool IsAlive(Entity e) const {
        return e.Owner == this && e.Index < _records.size() && _records[e.Index].Generation == e.Generation;
    }
    std::size_t EntityCount() const { return _alive; }
    // The handle of the entity now at an index (stale if the index is free).
    Entity HandleOf(uint32_t index) const {
        return Entity{index, _records[index].Generation, const_cast<World*>(this)};
    }

    // Removes T from every entity that has it (entities left empty are destroyed); the one-frame step.
    template <class T> void DelAll();
    // How many entities hold a T.
    template <class T> std::size_t CountOf() const {
        const detail::PoolBase* pool = FindPool(detail::TypeId<T>());
        return pool ? pool->Count() : 0;
    }
    // The filter of this world for the type combination (created on first request, then shared).
    template <class IncList, class ExcList = Exc<>> Filter<IncList, ExcList> GetFilter();

    // Storage access for Filter; not for game code.
    template <class T> detail::Pool<T>& PoolOf() {
        const uint32_t id = detail::TypeId<T>();
        if (id < _poolsById.size() && _poolsById[id] != nullptr) [[likely]]
            return static_cast<detail::Pool<T>&>(*_poolsById[id]);
        return CreatePool<T>(id);
    }
    // The shared filter over the given pools (included in declaration order); finding an existing one does
    // not allocate.
    detail::FilterData& FilterFor(detail::PoolBase* const* included, std::size_t includedCount,
                                  detail::PoolBase* const* excluded, std::size_t excludedCount);

private:
    struct Record {
        uint32_t Generation = 0; // odd while alive, even while the index is free
        uint32_t Components = 0; // number of components, plus kDying while being destroyed
    };
    static constexpr uint32_t kDying = 0x80000000u;

    const detail::PoolBase* FindPool(uint32_t id) const {
        return id < _poolsById.size() ? _poolsById[id] : nullptr;
    }
    template <class T> detail::Pool<T>& CreatePool(uint32_t id) {
        auto pool = std::make_unique<detail::Pool<T>>(*this, id);
        detail::Pool<T>& ref = *pool;
        RegisterPool(std::move(pool), id);
        return ref;
    }
    void RegisterPool(std::unique_ptr<detail::PoolBase> pool, uint32_t id);

    template <class T> T& Add(detail::Pool<T>& pool, uint32_t entity) {
        const uint32_t slot = pool.Acquire(entity);
        Added(pool, entity);
        return pool.At(slot);
    }
    void Added(detail::PoolBase& pool, uint32_t entity);
    void Remove(detail::PoolBase& pool, uint32_t entity);
    // Tells the filters over `pool` that `entity` lost its component (those including it only when asked).
    void NotifyLeft(detail::PoolBase& pool, uint32_t entity, bool includingFilters);
    void RemoveAll(detail::PoolBase& pool);
    void FreeIndex(uint32_t entity);
    void LockIteration() { ++_iterationLocks; }
    void UnlockIteration();

    std::vector<Record> _records;
    std::vector<uint32_t> _freeIndices; // reused last-freed first
    std::vector<uint32_t> _pendingFree; // freed during an iteration; reusable once no filter is iterated
    std::size_t _alive = 0;
    int _iterationLocks = 0;
    bool _tearingDown = false;
    std::vector<detail::PoolBase*> _poolsById;             // by type id; null where unused
    std::vector<std::unique_ptr<detail::PoolBase>> _pools; // in creation order (destroy walks it)
    std::vector<std::unique_ptr<detail::FilterData>> _filters;

    friend class detail::FilterData;
    friend class detail::PoolBase;
};

template <class T> T& World::Get(Entity e) {
    WH_ASSERT(IsAlive(e), "get-or-add on a null or destroyed entity");
    detail::Pool<T>& pool = PoolOf<T>();
    const uint32_t slot = pool.SlotOf(e.Index);
    if (slot != detail::kNone) [[likely]]
        return pool.At(slot);
    return Add(pool, e.Index);
}

template <class T> bool World::Has(Entity e) const {
    if (!IsAlive(e)) return false;
    const detail::PoolBase* pool = FindPool(detail::TypeId<T>());
    return pool != nullptr && pool->Has(e.Index);
}

template <class T> void World::Del(Entity e) {
    if (!IsAlive(e)) return;
    const uint32_t id = detail::TypeId<T>();
    if (id >= _poolsById.size() || _poolsById[id] == nullptr || !_poolsById[id]->Has(e.Index)) return;
    Remove(*_poolsById[id], e.Index);
}

template <class T> void World::DelAll() {
    const uint32_t id = detail::TypeId<T>();
    if (id < _poolsById.size() && _poolsById[id] != nullptr) RemoveAll(*_poolsById[id]);
}

inline bool Entity::IsAlive() const {
    return Owner != nullptr && Owner->IsAlive(*this);
}
template <class T> T& Entity::Get() const {
    WH_ASSERT(Owner != nullptr, "get-or-add on a null entity");
    return Owner->Get<T>(*this);
}
template <class T> bool Entity::Has() const {
    return Owner != nullptr && Owner->Has<T>(*this);
}
template <class T> void Entity::Del() const {
    if (Owner != nullptr) Owner->Del<T>(*this);
}
inline void Entity::Destroy() const {
    if (Owner != nullptr) Owner->Destroy(*this);
}

} // namespace wh::ecs
