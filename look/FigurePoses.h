// Which motion a figure shows for what its animator says, as content (assets/config/FigurePoses.json):
// a list of motions, each with the animator state names and the parameters that select it.
//
//     {"type": "FigurePoses", "Motions": [
//        {"Motion": "Attack", "States": ["attack", "punch"], "Triggers": ["Attack"], "GestureSeconds": 0.8},
//        {"Motion": "Run", "States": ["run"], "Bools": ["Walk"], "Float": "Speed", "Above": 1.5},
//        {"Motion": "Walk", "States": ["walk"], "Bools": ["Walk"]}]}
//
// With a controller state playing, the state's motion name picks the motion (case-insensitive; a name no
// entry lists idles). Otherwise: a trigger going up plays its entry's motion once, for GestureSeconds;
// then the first entry (in list order) whose parameters hold: one of its bools is set (when it names any)
// and its float is above `Above` (when it names one); an entry naming neither never matches this way.
// Nothing matching idles, and so does every figure whose rig names no poses asset.
//
// Ranges: at most 64 triggers over the whole list (later ones are ignored, with an error in the log).
#pragma once

#include "engine/serial/Registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wh::look {

// The motions FigureRig knows how to pose.
enum class FigureMotion : uint8_t { Idle, Walk, Run, Attack, Inject, Cheer, Angry, Stunned, Throw };

struct FigureMotionEntry {
    FigureMotion Motion = FigureMotion::Idle;
    std::vector<std::string> States{}; // controller state motion names, any case
    std::vector<std::string> Bools{};  // bool parameters, exact names
    std::string Float{};               // a float parameter that must be above `Above`; empty: none
    float Above = 0;
    std::vector<std::string> Triggers{}; // trigger parameters that start the motion as a one-shot gesture
    float GestureSeconds = 1;
};

class FigurePoses : public serial::StoredAsset {
public:
    static constexpr size_t MaxTriggers = 64;

    std::vector<FigureMotionEntry> Motions; // read once, on first use

    struct CompiledEntry {
        FigureMotion Motion;
        std::vector<uint32_t> Bools; // parameter hashes
        uint32_t Float;
        bool HasFloat;
        float Above;
    };
    struct CompiledTrigger {
        uint32_t Hash;
        FigureMotion Motion;
        float Seconds;
    };

    // The motion a state's motion name stands for; unknown names idle.
    FigureMotion MotionForState(std::string_view name) const;
    // Entries that select by parameters, in list order, and every trigger (at most MaxTriggers).
    const std::vector<CompiledEntry>& ParameterEntries() const;
    const std::vector<CompiledTrigger>& Triggers() const;

private:
    void Compile() const;
    mutable bool _compiled = false;
    mutable std::vector<std::pair<std::string, FigureMotion>> _states; // lower-case names
    mutable std::vector<CompiledEntry> _entries;
    mutable std::vector<CompiledTrigger> _triggers;
};

} // namespace wh::look
