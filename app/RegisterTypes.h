// Registers the application frame's behaviours and stored assets with the serial registry.
#pragma once

namespace wh::serial {
class Registry;
}

namespace wh::app {

void RegisterTypes(serial::Registry& r);

} // namespace wh::app
