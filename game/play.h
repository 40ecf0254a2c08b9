#pragma once
// A game, from the play screen to the landing that ends it.

#include "game/game.h"
#include "game/step.h"

namespace trelk {

constexpr bool isGameEnd(GameStep step) { return step == GameStep::GameOver || step == GameStep::Quit; }

// Performs one step of a game and returns the next. An end comes back
// unperformed.
GameStep performGameStep(GameStep step, Game& game);

// Plays a game from its play screen to its end.
GameEnd playGame(Game& game);

}  // namespace trelk
