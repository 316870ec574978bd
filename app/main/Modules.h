// The one list of the types that files can name: the engine modules', the application frame's, the game
// looks' and the game's.
#pragma once

namespace wh::serial {
class Registry;
}

namespace wh::app {

// Registering again changes nothing, so this may be called from more than one place.
void RegisterAllTypes(serial::Registry& registry);

} // namespace wh::app
