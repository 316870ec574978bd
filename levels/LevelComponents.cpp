#include "levels/LevelComponents.h"

namespace wh::levels {

void AddressableLevelAsset::Reset(AddressableLevelAsset& asset) {
    // Without the asset manager (engine tear-down) the template is gone already, and the handle with it.
    if (assets::AssetManager::Exists()) asset.Handle.Release();
    asset = AddressableLevelAsset{};
}

} // namespace wh::levels
