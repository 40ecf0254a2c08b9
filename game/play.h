#pragma once
// The steps of a game, from the play screen to the landing that ends it.

#include "game/game.h"
#include "game/step.h"

namespace trelk {

// True for the steps a game is made of (PlayScreen to SettleLanding).
bool isGameStep(Step step);

// Performs one game step and returns the next. A game ends in
// Step::HighScores (the game is over) or Step::QuitGame (Esc). A step that
// is not a game's comes back unperformed.
Step performGameStep(Step step, Game& game);

}  // namespace trelk
