#include "levels/LevelComponents.h"
#include "engine/core/Engine.h"

namespace wh::levels {

void AddressableLevelAsset::Reset(AddressableLevelAsset& asset) {
    // Without the asset manager (engine tear-down) the template is gone already, and the handle with it.
    if (Engine::FindCurrentService<assets::AssetManager>() != nullptr) asset.Handle.Release();
    asset = AddressableLevelAsset{};
}

} // namespace wh::levels
