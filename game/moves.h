#pragma once
// The player's moves of the Current piece: a column right or left, an
// in-box shift at a wall, and a quarter turn. Each tests the Well first; a
// refused move changes nothing, draws nothing and sounds nothing.

#include "game/game.h"
#include "game/step.h"

namespace trelk {

GameStep tryMoveRight(Game& game);
GameStep tryMoveLeft(Game& game);

// At a wall the box can go no further, so the cubes move inside it. The cells
// they move into were found empty by the move's own test.
GameStep shiftInBoxRight(Game& game);
GameStep shiftInBoxLeft(Game& game);

// Needs all nine cells of the box empty, whatever the shape uses, and keeps
// every cube on the lowest row or above.
GameStep tryRotate(Game& game);

}  // namespace trelk
