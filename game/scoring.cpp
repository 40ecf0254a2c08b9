#include "game/scoring.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <string>

#include "console/numbers.h"
#include "game/drawing.h"

namespace trelk {
namespace {

// Whether a rows total is a whole multiple of the rows per level. Both are
// whole numbers (rows count up by one from 0, the rows per level are 5, 10 or
// 15), so whole-number arithmetic gives what the remainder of the two
// singles would, without the maths library's fmod.
bool isWholeMultiple(float rows, float rowsPerLevel) {
    assert(rows >= 0 && rows == std::floor(rows) && rows < 0x1p63f);
    assert(rowsPerLevel >= 1 && rowsPerLevel == std::floor(rowsPerLevel) && rowsPerLevel < 0x1p63f);
    return static_cast<std::uint64_t>(rows) % static_cast<std::uint64_t>(rowsPerLevel) == 0;
}

constexpr float kRowTone = 100;
constexpr float kLevelTone = 600;
constexpr std::string_view kTripleBonusTune = "mbt500o4cfcdce";

bool rowIsEmpty(const Game& game, int y) {
    for (int x = 1; x <= static_cast<int>(game.settings.wellWidth) - 1; ++x)
        if (game.well.at(x, y) != 0) return false;
    return true;
}

bool rowIsComplete(const Game& game, int y) {
    for (int x = 1; x <= static_cast<int>(game.settings.wellWidth) - 1; ++x)
        if (game.well.at(x, y) == 0) return false;
    return true;
}

// Moves the rows above y down by one, redrawing each moved cell. A low stack
// ends at its first emptied row, so the rows above it are neither copied nor
// redrawn. Row 1 takes the always-empty row 0.
void shiftRowsDown(Game& game, int y) {
    const int lastColumn = static_cast<int>(game.settings.wellWidth) - 1;
    for (int r = y; r >= 1; --r) {
        for (int x = 1; x <= lastColumn; ++x) {
            game.well.at(x, r) = game.well.at(x, r - 1);
            drawWellCell(game.console, game.settings, x, r, game.well.at(x, r));
        }
        if (rowIsEmpty(game, r)) break;
    }
}

void sound(Game& game, float hertz) {
    if (game.soundOn) game.console.tone(hertz, 1);
}

}  // namespace

float scoreAfterRowAward(float score, float autoDrops, float level, float speedFactor) {
    return std::floor(score + 5 * (50 - autoDrops + level) + 40 * (2 - speedFactor));
}

float landingAward(const GameSettings& settings, float level, float points, int selectedCount) {
    const float wellTerm = 60 - 5 * settings.wellWidth;  // +10, 0 or -15
    const float fullSelectionBonus = selectedCount == kCataloguePieces ? 5.0f : 0.0f;
    return 5 * level + 5 + points + wellTerm + fullSelectionBonus;
}

bool removeRowIfComplete(Game& game, int y, float& landingRowCount) {
    if (!rowIsComplete(game, y)) return false;
    landingRowCount += 1;
    game.rows += 1;
    writePanelValue(game.console, kRowsRow, game.rows);
    game.rowCompleted = true;
    sound(game, kRowTone);
    if (isWholeMultiple(game.rows, game.settings.rowsPerLevel)) {
        game.level += 1;
        writePanelValue(game.console, kLevelRow, game.level);
        sound(game, kLevelTone);
    }
    shiftRowsDown(game, y);
    game.score = scoreAfterRowAward(game.score, game.autoDrops, game.level, game.settings.speedFactor);
    writePanelValue(game.console, kScoreRow, game.score);
    return true;
}

void awardTripleBonus(Game& game, float& landingRowCount) {
    game.score += 50 * game.level;
    writeAt(game.console, kScoreRow, kPanelColumn, kPanelColour,
            "Score:" + defaultNumberForm(game.score) + "(Triple Bonus)");
    if (game.soundOn) game.console.playTune(kTripleBonusTune);
    landingRowCount = 0;
}

GameStep settleLanding(Game& game) {
    // No scanned row may lie below the lowest cube row.
    const int top = std::min(static_cast<int>(game.piece.row), Well::kLowestCubeRow - 2);
    float landingRowCount = 0;
    for (int offset = 2; offset >= 0; --offset) {
        // After a removal the same row number holds the row from above.
        if (removeRowIfComplete(game, top + offset, landingRowCount)) ++offset;
        if (landingRowCount == 3) {
            awardTripleBonus(game, landingRowCount);
            game.console.pause(Pause::TripleBonus);
        }
    }

    game.score += landingAward(game.settings, game.level, kCatalogue[static_cast<int>(game.piece.number)].points,
                               game.selectedCount);
    // The blanks clear what a triple-bonus message left to the right.
    writePanelValue(game.console, kScoreRow, game.score, std::string(15, ' '));

    if (game.piece.row == 1 && !game.rowCompleted) return GameStep::GameOver;
    return GameStep::DealPiece;
}

}  // namespace trelk
