/*
 * Keeps the world and screen given to Init, then requests GamePlayState through the guard on each
 * pointer press.
 */
#include "ui/hud/TTSButton.h"

#include "ui/hud/StateButtonGuard.h"

namespace wh::hud {

void TTSButton::Init(ecs::World& world, ecs::Entity screen) {
    _world = world;
    _screen = screen;
}

void TTSButton::OnPointerDown(const scene::PointerEvent&) {
    if (ecs::World* world = _world.Get()) EnterStateOnce<flow::GamePlayState>(*world, _screen);
}

} // namespace wh::hud
