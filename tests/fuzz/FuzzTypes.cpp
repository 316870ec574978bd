/*
 * Ties the names a document may use to the fuzz types and their members, so that the readers can
 * build and fill them.
 */
#include "FuzzTypes.h"

namespace wh::fuzz {

void RegisterFuzzTypes(serial::Registry& r) {
    // The enumerators start at 1, so a plain 0 matches neither side.
    r.Enum<Side>("Side", {{"Left", Side::Left}, {"Right", Side::Right}});
    r.Behaviour<Health>("Health")
        .Field("Max", &Health::Max)
        .Field("Count", &Health::Count)
        .Field("Regen", &Health::Regen)
        .Field("Precise", &Health::Precise)
        .Field("Alive", &Health::Alive)
        .Field("Label", &Health::Label)
        .Field("Facing", &Health::Facing)
        .Field("Tint", &Health::Tint)
        .Field("Size", &Health::Size)
        .Field("Offset", &Health::Offset)
        .Field("Extra", &Health::Extra)
        .Field("Turn", &Health::Turn)
        .Field("Steps", &Health::Steps);
    // Health's fields come through the base link; only Pickup's own is listed.
    r.Behaviour<Pickup>("Pickup").Base<Health>().Field("Value", &Pickup::Value);
    // A plain record, not a behaviour: it is the element type of Linker's Path.
    r.Record<Waypoint>("Waypoint").Field("Position", &Waypoint::Position).Field("Target", &Waypoint::Target);
    r.Behaviour<Linker>("Linker")
        .Field("Target", &Linker::Target)
        .Field("Anchor", &Linker::Anchor)
        .Field("Vital", &Linker::Vital)
        .Field("List", &Linker::List)
        .Field("Path", &Linker::Path)
        .Field("Any", &Linker::Any)
        .Field("Settings", &Linker::Settings)
        .Field("Spawn", &Linker::Spawn);
    // Next refers to another Config, so an input can chain assets or make them name each other in
    // a circle.
    r.Asset<Config>("Config")
        .Field("Lives", &Config::Lives)
        .Field("Next", &Config::Next)
        .Field("Spawn", &Config::Spawn);
}

} // namespace wh::fuzz
