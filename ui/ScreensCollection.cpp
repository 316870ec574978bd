/*
 * Finds a template by two linear searches, first the layer, then the id within it. A missing layer
 * or id gives null, which the caller has to check.
 */
#include "ui/ScreensCollection.h"

namespace wh::uicore {

serial::Template* ScreenCollectionLayer::GetScreen(int32_t id) const {
    for (const ScreenIDEntry& entry : Screens)
        if (entry.ID == id) return entry.Screen.Get();
    return nullptr;
}

serial::Template* ScreensCollection::GetScreen(int32_t id, int32_t layer) const {
    for (const ScreenCollectionLayer& l : Layers)
        if (l.LayerID == layer) return l.GetScreen(id);
    return nullptr;
}

void ScreensCollection::Reflect(serial::TypeInfo<ScreensCollection>& t) {
    t.Field("Layers", &ScreensCollection::Layers);
}

} // namespace wh::uicore
