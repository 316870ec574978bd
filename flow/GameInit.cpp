/*
 * Loads progress before creating the first state, because that state's handler reads CurrentLevel.
 */
#include "flow/GameInit.h"

#include "flow/StateFactory.h"
#include "levels/ProgressionInfo.h"

namespace wh::flow {

void GameInit::Init() {
    levels::ProgressionInfo::Load();
    StateFactory::CreateState<NextLevelState>(*_world);
}

} // namespace wh::flow
