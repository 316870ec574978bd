/*
 * Subtracts the frame time before testing, so a tag that starts at 0 loses its entity on the first
 * run.
 */
#include "services/TimedDestructorSystem.h"

namespace wh::services {

void TimedDestructorSystem::Run() {
    for (int i : _filter) {
        DestroyTag& tag = _filter.Get1(i);
        tag.DestroyTime -= _time->DeltaTime;
        if (tag.DestroyTime <= 0) _filter.GetEntity(i).Destroy();
    }
}

} // namespace wh::services
