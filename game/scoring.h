#pragma once
// The end of every landing: completed rows are removed and the rows above
// them move down, rows, level and score advance with their tones, and the
// game either deals the next piece or is over.

#include "game/game.h"
#include "game/settings.h"
#include "game/step.h"

namespace trelk {

// The row award, scored at the level after any rise the row brought.
float scoreAfterRowAward(float score, float autoDrops, float level, float speedFactor);

// What every landing adds to the score; negative for small pieces in the
// Wide Well. A full selection of all the pieces earns 5 more.
float landingAward(const GameSettings& settings, float level, float points, int selectedCount);

// Removes Well row y if every interior cell holds a cube, counting it in the
// landing's row count. True when the row was removed: the same row number
// then holds the row that lay above it.
bool removeRowIfComplete(Game& game, int y, float& landingRowCount);

// The bonus for the third row removed by one landing.
void awardTripleBonus(Game& game, float& landingRowCount);

// Scans the rows the piece's box covers, bottom first, then awards the
// landing. GameStep::DealPiece, or GameStep::GameOver when the piece could not
// leave its dealing row and completed no row.
GameStep settleLanding(Game& game);

}  // namespace trelk
