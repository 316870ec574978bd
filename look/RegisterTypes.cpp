/*
 * Lists the look types for the registry under their string names. FigureMotion and
 * FigureMotionEntry come before FigurePoses, whose Motions list is built from them. Some types
 * have their fields bound here, and the rigs and the road bind theirs in their own Reflect
 * functions.
 */
#include "look/RegisterTypes.h"

#include "engine/serial/Registry.h"
#include "look/FigurePoses.h"
#include "look/FigureRig.h"
#include "look/HingeRig.h"
#include "look/RoadLook.h"
#include "look/Spin.h"

namespace wh::look {

void RegisterTypes(serial::Registry& r) {
    // These strings are what a poses file writes in Motion, so a new enumerator needs a line here
    // as well as a case in FigureRig::Step.
    r.Enum<FigureMotion>("FigureMotion", {{"Idle", FigureMotion::Idle},
                                          {"Walk", FigureMotion::Walk},
                                          {"Run", FigureMotion::Run},
                                          {"Attack", FigureMotion::Attack},
                                          {"Inject", FigureMotion::Inject},
                                          {"Cheer", FigureMotion::Cheer},
                                          {"Angry", FigureMotion::Angry},
                                          {"Stunned", FigureMotion::Stunned},
                                          {"Throw", FigureMotion::Throw}});
    r.Record<FigureMotionEntry>("FigureMotionEntry")
        .Field("Motion", &FigureMotionEntry::Motion)
        .Field("States", &FigureMotionEntry::States)
        .Field("Bools", &FigureMotionEntry::Bools)
        .Field("Float", &FigureMotionEntry::Float)
        .Field("Above", &FigureMotionEntry::Above)
        .Field("Triggers", &FigureMotionEntry::Triggers)
        .Field("GestureSeconds", &FigureMotionEntry::GestureSeconds);
    // Motions is the only field bound; the compiled tables are private and derived from it at run
    // time.
    r.Asset<FigurePoses>("FigurePoses").Field("Motions", &FigurePoses::Motions);
    r.Behaviour<FigureRig>("FigureRig");
    r.Behaviour<RoadLook>("RoadLook");
    r.Behaviour<HingeRig>("HingeRig");
    // Spin's tunable values are bound by this chain, so a new one has to be added here to be
    // registered.
    r.Behaviour<Spin>("Spin")
        .Field("Axis", &Spin::Axis)
        .Field("DegreesPerSecond", &Spin::DegreesPerSecond)
        .Field("BobHeight", &Spin::BobHeight)
        .Field("BobPeriod", &Spin::BobPeriod);
}

} // namespace wh::look
