// Every screen template, by layer and id: a stored asset.
#pragma once

#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <vector>

namespace wh::uicore {

// One screen template (its root carries an ECSUIScreen) and its id.
struct ScreenIDEntry {
    int32_t ID = 0;
    serial::AssetRef<serial::Template> Screen;
};

struct ScreenCollectionLayer {
    int32_t LayerID = 0;
    std::vector<ScreenIDEntry> Screens;

    // The template of the first entry with `id`, or null.
    serial::Template* GetScreen(int32_t id) const;
};

class ScreensCollection : public serial::StoredAsset {
public:
    // The first layer with LayerID `layer` answers; later layers with the same id are never searched.
    serial::Template* GetScreen(int32_t id, int32_t layer) const;

    static void Reflect(serial::TypeInfo<ScreensCollection>& t);

    std::vector<ScreenCollectionLayer> Layers;
};

} // namespace wh::uicore
