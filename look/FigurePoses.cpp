/*
 * Turns the authored motion list into lookup tables the first time a getter is called: lower-case
 * state names, parameter entries and triggers, with parameter names stored as animator hashes. The
 * getters are const, so the tables are mutable and filled on demand. After that, callers read the
 * tables and Motions is not consulted again.
 */
#include "look/FigurePoses.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

#include <cctype>

namespace wh::look {
namespace {

char Lower(char c) {
    // The cast keeps tolower defined for bytes above 127, which would be negative where char is
    // signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameIgnoringCase(std::string_view lowered, std::string_view name) {
    if (lowered.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (lowered[i] != Lower(name[i])) return false;
    return true;
}

} // namespace

void FigurePoses::Compile() const {
    _compiled = true;
    _states.clear();
    _entries.clear();
    _triggers.clear();
    bool warned = false;
    for (const FigureMotionEntry& m : Motions) {
        for (const std::string& s : m.States) {
            std::string lowered = s;
            for (char& c : lowered) c = Lower(c);
            _states.emplace_back(std::move(lowered), m.Motion);
        }
        if (!m.Bools.empty() || !m.Float.empty()) {
            // An empty Float is hashed too, so readers must check HasFloat before using the hash.
            CompiledEntry e{m.Motion, {}, anim::Animator::Hash(m.Float), !m.Float.empty(), m.Above};
            for (const std::string& b : m.Bools) e.Bools.push_back(anim::Animator::Hash(b));
            _entries.push_back(std::move(e));
        }
        for (const std::string& t : m.Triggers) {
            if (_triggers.size() == MaxTriggers) {
                if (!warned)
                    Log::Error(Format("figure poses %s: more than %zu triggers; the rest are ignored",
                                      AssetName().c_str(), MaxTriggers));
                warned = true;
                // Leaves only this entry's trigger loop. States and parameters of later entries
                // are still compiled, and warned keeps the error to one line.
                break;
            }
            _triggers.push_back({anim::Animator::Hash(t), m.Motion, m.GestureSeconds});
        }
    }
}

FigureMotion FigurePoses::MotionForState(std::string_view name) const {
    if (!_compiled) Compile();
    // Scanned in list order, so when two entries list the same state name the earlier one wins.
    for (const auto& [lowered, motion] : _states)
        if (SameIgnoringCase(lowered, name)) return motion;
    return FigureMotion::Idle;
}

const std::vector<FigurePoses::CompiledEntry>& FigurePoses::ParameterEntries() const {
    if (!_compiled) Compile();
    return _entries;
}

const std::vector<FigurePoses::CompiledTrigger>& FigurePoses::Triggers() const {
    if (!_compiled) Compile();
    return _triggers;
}

} // namespace wh::look
