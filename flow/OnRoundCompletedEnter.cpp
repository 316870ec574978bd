#include "flow/OnRoundCompletedEnter.h"

#include "flow/ScreenRequest.h"
#include "levels/ProgressionInfo.h"

#include <cstdint>
#include <limits>

namespace wh::flow {

void OnRoundCompletedEnter::Run() {
    if (_signal.IsEmpty()) return;
    RequestScreen(*_world, MainLayerId, RoundCompletedScreenId);
    _wallets->TransitRewardToPlayer();
    // The last representable level is replayed rather than wrapping to a negative number.
    int32_t& level = levels::ProgressionInfo::CurrentLevel;
    if (level < std::numeric_limits<int32_t>::max()) ++level;
    levels::ProgressionInfo::Save();
}

} // namespace wh::flow
