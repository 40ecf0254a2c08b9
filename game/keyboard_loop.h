#pragma once
// The loop that steers a falling piece. It never waits on its own account:
// the fall is paced by a counter of keyboard passes, each pass adding an
// increment set by the level, and the piece drops one row when the counter
// reaches a threshold set by the game speed and the level.

#include "game/game.h"
#include "game/step.h"

namespace trelk {

// The pass arithmetic at the level of the pass. Every value is a whole
// number, exact in single precision.
constexpr float idleIncrement(float level) { return 10 + 10 * level; }
constexpr float keyPassIncrement(float level) { return 5 + 5 * level; }
constexpr float fallThreshold(float speedFactor, float level) { return 4000 * speedFactor - (65 + 65 * level); }

// One keyboard pass: reads a key and picks the step that acts on it.
Step pollKeys(Game& game);

// Drops the piece one row when the counter has reached the threshold.
Step checkFallTimer(Game& game);

// The fall test: lands the piece when a landed cube lies directly below one
// of its cubes, or when its lowest cube already stands on the lowest row.
Step tryFall(Game& game);

// One row down, with the floor rule.
Step moveDown(Game& game);

// Switches the sound and shows its state; the pass that read the key has
// already counted it as a key pass.
Step toggleSound(Game& game);

// The second key-pass increment of a completed turn.
Step turnDone(Game& game);

}  // namespace trelk
