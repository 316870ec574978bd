// Requests, announcements and tags of level spawning, shared by both spawner modes.
#pragma once

#include "engine/assets/Assets.h"

#include <cstdint>
#include <string>

namespace wh::levels {

// A request to load the level with this zero-based number; removed right after the spawner has run.
struct SpawnLevelSignal {
    int32_t LevelID = 0;
};

// On the level's asset entity in the run its level was instantiated; removed at the start of the
// spawner's group in the next run.
struct LevelSpawnedSignal {};
// Every entity that belongs to the spawned level.
struct LevelEntityTag {};
// An entity of the previous level, destroyed when the next level has spawned.
struct CleanEntityTag {};
// A level asset entity whose template has been instantiated.
struct AssetSpawnedTag {};

// One level load by address.
struct AddressableLevelAsset {
    assets::LoadHandle Handle;
    float StartTime = 0; // TimeService.Time when the load began
    // The spelling is deliberate: the content and its callers use this name.
    std::string TargetAddres;
    bool ErrorReported = false; // a failed load is reported once

    // A load still held when its entity goes (the world torn down) is released with it.
    static void Reset(AddressableLevelAsset& asset);
};

} // namespace wh::levels
