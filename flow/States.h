// The game's state machine is held as entities: each state entity carries GameState and one state tag,
// and, for the one pipeline run in which it is first seen, StateEnter.
#pragma once

namespace wh::flow {

struct GameState {};
struct StateEnter {};

struct NextLevelState {};      // a level is being prepared and loaded; the tap-to-start screen waits
struct GamePlayState {};       // the run is being played
struct RoundCompletedState {}; // the level was won
struct RoundFailedState {};    // the level was lost
struct RestartRoundState {};   // the player asked to play the level again

} // namespace wh::flow
