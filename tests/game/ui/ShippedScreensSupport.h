// The screen framework's fixture over the game's shipped screens collection, with the screen types of the
// HUD, the services and the round's end (the mini-game) registered.
#pragma once

#include "engine/spline/Spline.h"
#include "game/roundend/RegisterTypes.h"
#include "services/RegisterTypes.h"
#include "tests/ui/ScreenTestSupport.h"
#include "ui/hud/RegisterTypes.h"

namespace wh::uicore::test {

class ShippedScreensFixture : public ScreenFixture {
protected:
    void SetUp() override {
        hud::RegisterTypes(registry);
        services::RegisterTypes(registry);
        spline::RegisterTypes(registry);
        game::roundend::RegisterTypes(registry);
        std::string error;
        collection = shipped.LoadAs<ScreensCollection>("ui/ScreensCollection", error);
        ASSERT_NE(collection, nullptr) << error;
        StartWith(collection);
    }
    serial::AssetStore shipped{std::string(WH_SOURCE_DIR) + "/assets", registry};
};

} // namespace wh::uicore::test
