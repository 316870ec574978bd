// The entity-component world: entity handles with generations and per-type component pools.
#pragma once

#include "engine/core/Assert.h"
#include "engine/core/OwnerRegistry.h"
#include "engine/core/SlotMap.h"
#include "engine/ecs/Storage.h"
#include "engine/ecs/TypeId.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace wh::ecs {

class World;

// A value handle: index, generation and the serial of the owning world. A handle outlives its entity and
// its world safely: once the entity (or its world) is gone the handle is stale (IsAlive() is false), even
// after the index is reused and even in a newer world at the same address.
struct Entity {
    uint32_t Index = 0;
    uint32_t Generation = 0;
    uint32_t WorldSerial = 0;

    static Entity Null() { return {}; }
    bool IsNull() const { return WorldSerial == 0 && Index == 0 && Generation == 0; }
    bool IsAlive() const;
    // The world the entity was made in, or null once that world is destroyed.
    World* Owner() const { return OwnerRegistry::Find<World>(WorldSerial); }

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
    // stays valid until that component is removed, or, for a type kept packed by a filter
    // (Filter::KeepPacked), until the next Repack that moves it. e must be alive.
    template <class T> T& Get(Entity e);
    // False for a stale handle.
    template <class T> bool Has(Entity e) const;
    // Removes e's T (nothing if it has none or the handle is stale); destroys e if it has no component left.
    template <class T> void Del(Entity e);
    // Removes every component of e (each removal updates the filters), then frees the handle. Nothing for a
    // stale handle.
    void Destroy(Entity e);
    bool IsAlive(Entity e) const {
        return e.WorldSerial == _serial.Value() && _records.IsLive({e.Index, e.Generation});
    }
    std::size_t EntityCount() const { return _alive; }
    // The handle of the entity now at an index (stale if the index is free).
    Entity HandleOf(uint32_t index) const {
        return Entity{index, _records.GenerationAt(index), _serial.Value()};
    }
    uint32_t Serial() const { return _serial.Value(); }

    // Removes T from every entity that has it (entities left empty are destroyed); the one-frame step.
    template <class T> void DelAll();
    // How many entities hold a T.
    template <class T> std::size_t CountOf() const {
        const detail::PoolBase* pool = FindPool(detail::TypeId<T>());
        return pool ? pool->Count() : 0;
    }
    // The safe point of the filters kept packed (Filter::KeepPacked): each one whose membership changed
    // since its last repack gets its members' components moved into the first slots of its types' pools,
    // in its order; the other filters over a moved pool follow. Nothing moves, and it costs next to nothing,
    // when no membership changed. A moved component is not removed (no reset routine runs), but references
    // to it are no longer valid. Not during a filter walk. A top-level Systems group calls it at the end of
    // every run.
    void Repack();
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
    // Lengthens every pool's and filter's per-entity table to the records' capacity, once it has grown.
    void ReserveEntityIndices();
    struct Record {
        uint32_t Components = 0; // number of components, plus kDying while being destroyed
    };
    static constexpr uint32_t kDying = 0x80000000u;

    uint32_t& ComponentsOf(uint32_t entity) { return _records.ValueAt(entity).Components; }
    uint32_t ComponentsOf(uint32_t entity) const { return _records.ValueAt(entity).Components; }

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

    template <class T> T& Add(detail::Pool<T>& pool, uint32_t entity, Record& record) {
        const uint32_t slot = pool.Acquire(entity);
        Added(pool, entity, record);
        return pool.At(slot);
    }
    // `record` is the entity's.
    void Added(detail::PoolBase& pool, uint32_t entity, Record& record);
    void Remove(detail::PoolBase& pool, uint32_t entity);
    // Tells the filters over `pool` that `entity` lost its component (those including it only when asked).
    void NotifyLeft(detail::PoolBase& pool, uint32_t entity, bool includingFilters);
    void RemoveAll(detail::PoolBase& pool);
    void FreeIndex(uint32_t entity);
    // An index freed while a filter is iterated is not reused before the iteration ends, so a list entry
    // of the iteration never comes to name a different entity.
    void LockIteration() {
        _records.HoldReuse();
        ++_walks;
    }
    void UnlockIteration() {
        _records.ReleaseReuse();
        --_walks;
    }

    // First member: the world stays listed (its handles resolve) until the very end of its destruction.
    OwnerSerial _serial{this};
    SlotMap<Record> _records;
    std::size_t _alive = 0;
    bool _tearingDown = false;
    std::vector<detail::PoolBase*> _poolsById;             // by type id; null where unused
    std::vector<std::unique_ptr<detail::PoolBase>> _pools; // in creation order (destroy walks it)
    std::vector<std::unique_ptr<detail::FilterData>> _filters;
    std::vector<detail::FilterData*> _packedFilters; // the filters kept packed, in the order asked
    int _walks = 0;                                  // filter locks held (walks and iterators)

    friend class detail::FilterData;
    friend class detail::PoolBase;
};

template <class T> T& World::Get(Entity e) {
    WH_ASSERT(IsAlive(e), "get-or-add on a null or destroyed entity");
    detail::Pool<T>& pool = PoolOf<T>();
    const uint32_t slot = pool.SlotOf(e.Index);
    if (slot != detail::kNone) [[likely]]
        return pool.At(slot);
    return Add(pool, e.Index, _records.ValueAt(e.Index));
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
    const World* world = Owner();
    return world != nullptr && world->IsAlive(*this);
}
template <class T> T& Entity::Get() const {
    World* world = Owner();
    WH_ASSERT(world != nullptr, "get-or-add on a null entity or one of a destroyed world");
    return world->Get<T>(*this);
}
template <class T> bool Entity::Has() const {
    const World* world = Owner();
    return world != nullptr && world->Has<T>(*this);
}
template <class T> void Entity::Del() const {
    if (World* world = Owner()) world->Del<T>(*this);
}
inline void Entity::Destroy() const {
    if (World* world = Owner()) world->Destroy(*this);
}

} // namespace wh::ecs
