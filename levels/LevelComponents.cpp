#include "levels/LevelComponents.h"

namespace wh::levels {

void AddressableLevelAsset::Reset(AddressableLevelAsset& asset) {
    asset.Handle.Release();
    asset = AddressableLevelAsset{};
}

} // namespace wh::levels
