// Asks for an entity to be destroyed once a delay has run out (TimedDestructorSystem).
#pragma once

namespace wh::services {

struct DestroyTag {
    float DestroyTime = 0; // seconds left; 0 or below destroys the entity in the next run
};

} // namespace wh::services
