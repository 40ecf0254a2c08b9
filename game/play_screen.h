#pragma once
// The play screen of every game: walls, floor, side panel and key legend,
// then the starting level.

#include "game/game.h"
#include "game/step.h"

namespace trelk {

// Draws the screen for the game's three settings and waits for a digit.
// Step::DealPiece with the level chosen, or Step::QuitGame on Esc.
Step startPlayScreen(Game& game);

}  // namespace trelk
