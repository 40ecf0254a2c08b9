#pragma once
// The play screen of every game: walls, floor, side panel and key legend,
// then the starting level.

#include "game/game.h"
#include "game/step.h"

namespace trelk {

// Draws the screen for the game's three settings and waits for a digit.
// GameStep::DealPiece with the level chosen, or GameStep::Quit on Esc.
GameStep startPlayScreen(Game& game);

}  // namespace trelk
