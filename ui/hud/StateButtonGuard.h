// When a press on a state button may enter its state: only while the button's screen is the one shown
// (a press during the screen's hide fade, which starts in the run that handles the entry, comes too late)
// and only once per entry (a second press before the pipeline has seen the first one finds the state still
// carrying StateEnter). Without both, a double tap entered the next-level state twice and asked for two
// levels.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/StateFactory.h"
#include "flow/States.h"
#include "ui/ScreenComponents.h"

namespace wh::hud {

template <class State> bool MayEnterState(ecs::World& world, ecs::Entity screen) {
    if (world.Has<uicore::UIScreen>(screen) && !world.Get<uicore::UIScreen>(screen).Active) return false;
    return world.GetFilter<ecs::Inc<State, flow::StateEnter>>().IsEmpty();
}

// Enters State unless the guard above refuses; true when it was entered.
template <class State> bool EnterStateOnce(ecs::World& world, ecs::Entity screen) {
    if (!MayEnterState<State>(world, screen)) return false;
    flow::StateFactory::CreateState<State>(world);
    return true;
}

} // namespace wh::hud
