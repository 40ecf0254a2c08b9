#pragma once
// The loop that steers a falling piece. It never waits on its own account:
// the fall is paced by a counter of keyboard passes, each pass adding an
// increment set by the level, and the piece drops one row when the counter
// reaches a threshold set by the game speed and the level. The idle passes
// up to the next drop are slept as one wait and counted when it ends, so the
// game wakes only to drop the piece or to answer a key.

#include "game/game.h"
#include "game/step.h"

namespace trelk {

// The pass arithmetic at the level of the pass. Every value is a whole
// number, exact in single precision.
constexpr float idleIncrement(float level) { return 10 + 10 * level; }
constexpr float keyPassIncrement(float level) { return 5 + 5 * level; }
constexpr float fallThreshold(float speedFactor, float level) { return 4000 * speedFactor - (65 + 65 * level); }

// The idle passes from the counter's value until a threshold test drops the
// piece, at least one: the threshold test follows every idle pass.
int idlePassesToDrop(float fallCounter, float increment, float threshold);

// One keyboard pass: reads a key and picks the step that acts on it. When no
// key waits, it is the first of the idle passes up to the next drop: they are
// slept through at once, ended early by a key, and every pass that went by
// adds its increment before the threshold test.
GameStep pollKeys(Game& game);

// Drops the piece one row when the counter has reached the threshold.
GameStep checkFallTimer(Game& game);

// The fall test: lands the piece when a landed cube lies directly below one
// of its cubes, or when its lowest cube already stands on the lowest row.
GameStep tryFall(Game& game);

// One row down, with the floor rule.
GameStep moveDown(Game& game);

// Switches the sound and shows its state; the pass that read the key has
// already counted it as a key pass.
GameStep toggleSound(Game& game);

// The second key-pass increment of a completed turn.
GameStep turnDone(Game& game);

}  // namespace trelk
