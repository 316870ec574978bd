/*
 * Ties the names used in files to the services' C++ types and members. Records are plain structs
 * held inside other types, behaviours belong to scene objects, and assets are stored by
 * themselves. The strings are the file side of each pair, so a C++ member can be renamed freely
 * while its string stays the same, but a changed string no longer matches files already written.
 */
#include "services/RegisterTypes.h"

#include "engine/ui/UiEvent.h"

#include "services/CameraBindings.h"
#include "services/CameraSystems.h"
#include "services/CurrencyInstaller.h"
#include "services/CurrencyProvider.h"
#include "services/MappingRange.h"
#include "services/TapBehaviours.h"
#include "services/TimedBehaviours.h"
#include "services/UpgradableValue.h"
#include "services/UpgradableVector.h"
#include "services/VibroSettingsInstaller.h"
#include "services/VibroSwitchButton.h"

namespace wh::services {

void RegisterTypes(serial::Registry& r) {
    // The element type of CameraBindings::Cameras, which needs its own description for the list to
    // be readable.
    r.Record<CameraIDEntry>("CameraIDEntry")
        .Field("ID", &CameraIDEntry::ID)
        .Field("Camera", &CameraIDEntry::Camera);
    r.Behaviour<CameraBindings>("CameraBindings").Field("Cameras", &CameraBindings::Cameras);
    // No fields are chained here because this type lists its own in a static Reflect, as
    // CurrencyInstaller does. CurrencyProvider has no fields to list.
    r.Behaviour<CameraUtilsProvider>("CameraUtilsProvider");
    r.Asset<CurrencyInstaller>("CurrencyInstaller");
    r.Asset<CurrencyProvider>("CurrencyProvider");
    r.Asset<VibroSettingsInstaller>("VibroSettingsInstaller");
    r.Behaviour<VibroSwitchButton>("VibroSwitchButton");

    r.Asset<UpgradableValue>("UpgradableValue")
        .Field("_values", &UpgradableValue::_values)
        .Field("_valueIncreaseRate", &UpgradableValue::_valueIncreaseRate)
        .Field("_valuesRange", &UpgradableValue::_valuesRange);
    r.Asset<UpgradableVector>("UpgradableVector")
        .Field("_values", &UpgradableVector::_values)
        .Field("_valueIncreaseRate", &UpgradableVector::_valueIncreaseRate)
        .Field("_YValuesRange", &UpgradableVector::_YValuesRange)
        .Field("_ZValuesRange", &UpgradableVector::_ZValuesRange);
    // The element type of MappingRange::_entries. Id is only a label and plays no part in the
    // mapping.
    r.Record<MappingRangeEntry>("MappingRangeEntry")
        .Field("Id", &MappingRangeEntry::Id)
        .Field("Min", &MappingRangeEntry::Min)
        .Field("Max", &MappingRangeEntry::Max)
        .Field("MinValue", &MappingRangeEntry::MinValue)
        .Field("MaxValue", &MappingRangeEntry::MaxValue);
    r.Asset<MappingRange>("MappingRange").Field("_entries", &MappingRange::_entries);

    r.Behaviour<DestroyInTime>("DestroyInTime").Field("LifeTime", &DestroyInTime::LifeTime);
    // The private _stopper is left out, as it is the running wait and not stored data.
    r.Behaviour<AnimTween>("AnimTween")
        .Field("_animator", &AnimTween::_animator)
        .Field("_animKey", &AnimTween::_animKey)
        .Field("_endTime", &AnimTween::_endTime);
    r.Behaviour<TapFX>("TapFX").Field("Effect", &TapFX::Effect);
    r.Behaviour<TapAnimTrigger>("TapAnimTrigger")
        .Field("_triggerKey", &TapAnimTrigger::_triggerKey)
        .Field("_animator", &TapAnimTrigger::_animator);
    // A method is not covered by the field lists above; this lets a UI event call AnimTween::Do
    // under the name "Do".
    ui::RegisterEventMethod<AnimTween>("Do", &AnimTween::Do);
}

} // namespace wh::services
