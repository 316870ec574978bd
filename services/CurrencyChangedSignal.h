// One-frame tag on a fresh entity, created for each change of a wallet bound to a world.
#pragma once

namespace wh::services {

struct CurrencyChangedSignal {};

} // namespace wh::services
