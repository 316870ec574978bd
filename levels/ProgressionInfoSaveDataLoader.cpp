/*
 * Loads the stored level number when the component is created, then removes the object, the
 * component or nothing, as _afterLoad says.
 */
#include "levels/ProgressionInfoSaveDataLoader.h"

#include "engine/scene/Runtime.h"
#include "levels/ProgressionInfo.h"

namespace wh::levels {

void ProgressionInfoSaveDataLoader::OnCreated() {
    // The number is held in a static field, so it outlives this component.
    ProgressionInfo::Load();
    switch (_afterLoad) {
    case AfterLoadAction::RemoveGameObject:
        scene::Destroy(Object());
        break;
    case AfterLoadAction::RemoveComponent:
        scene::Destroy(*this);
        break;
    case AfterLoadAction::DoNothing:
        break;
    }
}

void ProgressionInfoSaveDataLoader::Reflect(serial::TypeInfo<ProgressionInfoSaveDataLoader>& t) {
    t.Field("_afterLoad", &ProgressionInfoSaveDataLoader::_afterLoad);
}

} // namespace wh::levels
