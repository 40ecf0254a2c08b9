#pragma once
// What the game paints inside the Well, in the preview box and on the side
// panel. Every cell is the two-character cube glyph; an empty cell is the same
// glyph in black.

#include <string_view>

#include "console/console.h"
#include "game/catalogue.h"
#include "game/game.h"
#include "game/settings.h"

namespace trelk {

inline constexpr std::string_view kCubeGlyph = "\xDB\xDB";
inline constexpr std::string_view kShadeGlyph = "\xB0\xB0";

// Side-panel places: the panel's texts start at its left edge, and the values
// follow the six-character labels; every value is written in colour 7.
inline constexpr int kPanelColumn = 50;
inline constexpr int kScoreRow = 4;
inline constexpr int kLevelRow = 5;
inline constexpr int kRowsRow = 6;
inline constexpr int kSoundRow = 7;
inline constexpr int kPanelValueColumn = kPanelColumn + 6;
inline constexpr int kPanelColour = 7;

// One Well cell at its screen place, in the colour the cell holds (0 blanks it).
void drawWellCell(Console& console, const GameSettings& settings, int x, int y, float colour);

// The Current piece's cubes in its colour; the empty cells of its box are
// left alone, so landed cubes inside the box stay visible.
void drawPiece(Game& game);

// Hides the Current piece. Each cube's cell is drawn as the Well holds it:
// blank where the Well is empty, which is every cell in ordinary play, and
// the landed cube where a newly dealt piece was drawn over one, so moving on
// does not leave an invisible cube behind.
void erasePiece(Game& game);

// The preview box at rows 9 to 11, columns 8 to 13, with its two labels.
void drawPreview(Console& console, const PieceMatrix& matrix, float colour);

// A panel value in the default number form, then the given trailing text.
void writePanelValue(Console& console, int row, float value, std::string_view after = {});

// The sound state after its label; "On " is padded to cover an earlier "Off".
void writeSoundState(Console& console, bool soundOn);

}  // namespace trelk
