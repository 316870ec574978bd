// Loads the saved level number as soon as its scene object is created, then removes itself (or its
// object) as authored.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/serial/Registry.h"

#include <cstdint>

namespace wh::levels {

enum class AfterLoadAction : int32_t { RemoveComponent = 0, RemoveGameObject = 1, DoNothing = 2 };

class ProgressionInfoSaveDataLoader : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "ProgressionInfoSaveDataLoader"; }
    void OnCreated() override;

    static void Reflect(serial::TypeInfo<ProgressionInfoSaveDataLoader>& t);

    AfterLoadAction _afterLoad = AfterLoadAction::RemoveComponent;
};

} // namespace wh::levels
