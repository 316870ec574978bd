// Systems and system groups: ordered init and run, injection of shared objects, one-frame removal steps.
#pragma once

#include "engine/ecs/Filter.h"
#include "engine/ecs/TypeId.h"
#include "engine/ecs/World.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace wh::ecs {

class Injector;
class Systems;

struct ISystem {
    virtual ~ISystem() = default;
    // Lists the injectable members once: `in(_time)(_filter)(_world);`
    virtual void Inject(Injector&) {}
    // For diagnostics; the demangled type name unless overridden.
    virtual std::string Name() const;
};
struct IInitSystem : virtual ISystem {
    virtual void Init() = 0;
};
struct IRunSystem : virtual ISystem {
    virtual void Run() = 0;
};

// A system asked for a shared object that neither its group nor any parent group has.
struct InjectionError : std::runtime_error {
    InjectionError(std::string systemName, std::string typeName);
    std::string SystemName; // demangled type of the system
    std::string TypeName;   // demangled type that was asked for
};

class Injector {
public:
    // The object injected under type T into the system's group, else its nearest parent that has one.
    template <class T> Injector& operator()(T*& sharedObjectField) {
        using Key = std::remove_cv_t<T>;
        sharedObjectField = static_cast<T*>(Find(detail::TypeId<Key>(), &detail::TypeName<Key>));
        return *this;
    }
    Injector& operator()(World*& world);
    template <class I, class E> Injector& operator()(Filter<I, E>& filter) {
        filter = Filter<I, E>(GroupWorld());
        return *this;
    }

private:
    Injector(const Systems& group, const ISystem& system) : _group(&group), _system(&system) {}
    void* Find(uint32_t typeId, std::string (*typeName)()) const;
    World& GroupWorld() const;

    const Systems* _group;
    const ISystem* _system;
    friend class Systems;
};

namespace detail {
template <class T> struct OneFrameStep final : IRunSystem {
    explicit OneFrameStep(World& world) : TheWorld(&world) {}
    void Run() override { TheWorld->DelAll<T>(); }
    std::string Name() const override { return "OneFrame<" + TypeName<T>() + ">"; }
    World* TheWorld;
};
} // namespace detail

// A group of systems for one world. Groups nest: a nested group runs at the position it was added and
// sees the injections of its parents (its own injection of a type wins).
class Systems : public IInitSystem, public IRunSystem {
public:
    explicit Systems(World& world, std::string name = {});
    ~Systems() override;
    Systems(const Systems&) = delete;
    Systems& operator=(const Systems&) = delete;

    // Appends a system or a nested group; they run in the order added.
    Systems& Add(std::unique_ptr<ISystem> system);
    template <class T, class... Args> Systems& Add(Args&&... args) {
        return Add(std::unique_ptr<ISystem>(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Records a shared object under type T (or As); the group keeps a pointer, the caller owns the object.
    template <class T> Systems& Inject(T& object) {
        return InjectRaw(detail::TypeId<std::remove_cv_t<T>>(), const_cast<std::remove_cv_t<T>*>(&object));
    }
    template <class As, class T> Systems& InjectAs(T& object) {
        static_assert(std::is_convertible_v<T*, As*>,
                      "the object must convert to the type it is injected as");
        As* asPointer = &object;
        return InjectRaw(detail::TypeId<std::remove_cv_t<As>>(),
                         const_cast<std::remove_cv_t<As>*>(asPointer));
    }
    // Appends a step that removes T from every entity (entities left empty are destroyed) each run.
    template <class T> Systems& OneFrame() {
        return Add(std::unique_ptr<ISystem>(std::make_unique<detail::OneFrameStep<T>>(_world)));
    }

    // Fills every injectable member of the whole tree (throws InjectionError), then calls the init systems
    // in order, nested groups at their position.
    void Init() override;
    void Run() override;
    // Destroys the systems and nested groups (last added first); the group is empty afterwards.
    void Destroy();

    // For observers outside the pipeline: the object injected under T into this group, else into the
    // first nested group that has one (depth first, in run order); null when none has.
    template <class T> T* FindInjectedInTree() const {
        return static_cast<T*>(FindInjectionInTree(detail::TypeId<std::remove_cv_t<T>>()));
    }

    World& GetWorld() const { return _world; }
    const std::string& GroupName() const { return _name; }
    std::string Name() const override;
    Systems* Parent() const { return _parent; }

private:
    Systems& InjectRaw(uint32_t typeId, void* object);
    void InjectTree();
    void InitTree();
    void* FindInjection(uint32_t typeId) const;
    void* FindInjectionInTree(uint32_t typeId) const;

    struct Injection {
        uint32_t TypeId;
        void* Object;
    };

    World& _world;
    std::string _name;
    Systems* _parent = nullptr;
    std::vector<std::unique_ptr<ISystem>> _systems;
    std::vector<IRunSystem*> _runSystems;
    std::vector<Injection> _injections;
    bool _injected = false;
    bool _initialized = false;

    friend class Injector;
};

} // namespace wh::ecs
