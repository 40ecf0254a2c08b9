/*
 * Paints Well cells, pieces, the preview and panel values through the console's cursor and current
 * colour. The game state is only read here, so callers order their calls around their own changes:
 * a piece is erased before its place or matrix changes and drawn again after.
 */
#include "game/drawing.h"

#include <string>

#include "console/numbers.h"
#include "game/piece.h"

namespace trelk {

void drawWellCell(Console& console, const GameSettings& settings, int x, int y, float colour) {
    console.locate(y, wellScreenColumn(settings, x));
    console.setColour(static_cast<int>(colour));
    console.write(kCubeGlyph);
}

void drawPiece(Game& game) {
    // One colour serves the whole piece, so it is set once, before the walk over the cubes.
    game.console.setColour(static_cast<int>(game.piece.colour));
    forEachCube(game.piece, [&](int x, int y) {
        game.console.locate(y, wellScreenColumn(game.settings, x));
        game.console.write(kCubeGlyph);
    });
}

void erasePiece(Game& game) {
    forEachCube(game.piece,
                [&](int x, int y) { drawWellCell(game.console, game.settings, x, y, game.well.at(x, y)); });
}

void drawPreview(Console& console, const PieceMatrix& matrix, float colour) {
    console.setColour(7);
    console.locate(7, 7);
    console.write("Original");
    console.locate(8, 8);
    console.write("Block");
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            // Cubes are two columns wide: c from 1 to 3 gives screen columns 8, 10 and 12, and r
            // gives rows 9 to 11.
            console.locate(8 + r, 2 * c + 6);
            if (matrix[r][c] != 0) {
                console.setColour(static_cast<int>(colour));
                console.write(kCubeGlyph);
            } else {
                // A cube drawn earlier in the box has changed the colour.
                console.setColour(7);
                console.write(kShadeGlyph);
            }
        }
}

void writePanelValue(Console& console, int row, float value, std::string_view after) {
    console.locate(row, kPanelValueColumn);
    console.setColour(kPanelColour);
    console.write(defaultNumberForm(value) + std::string(after));
}

void writeSoundState(Console& console, bool soundOn) {
    // "Sound: " is a column wider than the value labels.
    writeAt(console, kSoundRow, kPanelValueColumn + 1, kPanelColour, soundOn ? "On " : "Off");
}

}  // namespace trelk
