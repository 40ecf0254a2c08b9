/*
 * Deals a random piece and, once it rests, copies its cubes into the Well. Both ends work on the
 * one piece in the game state and hand back the next step: a fall test after dealing, settling
 * after landing.
 */
#include "game/dealing.h"

#include <algorithm>
#include <cmath>

#include "game/drawing.h"
#include "game/piece.h"

namespace trelk {
namespace {

constexpr float kColourCount = 15;

bool selectsAny(const PieceSelection& selection) {
    return std::any_of(selection.begin() + 1, selection.end(), [](float flag) { return flag != 0; });
}

// floor(random() x count) + 1, kept within 1..count should the product round up.
float dealtNumber(RandomSource& random, float count) {
    // A random value of 0.5 with a count of 24 gives floor(12) + 1 = 13.
    return std::min(std::floor(random.random() * count) + 1, count);
}

}  // namespace

int drawPieceNumber(RandomSource& random, const PieceSelection& selection) {
    // The recursion goes one deep, since the default selection holds nine pieces.
    if (!selectsAny(selection)) return drawPieceNumber(random, defaultSelection());
    for (;;) {
        const int n = static_cast<int>(dealtNumber(random, kCataloguePieces));
        if (selection[n] != 0) return n;
    }
}

float drawPieceColour(RandomSource& random) { return dealtNumber(random, kColourCount); }

GameStep dealPiece(Game& game) {
    game.rowCompleted = false;
    // A drop begun for the last piece must not carry on into this one.
    game.dropping = false;
    game.autoDrops = 0;

    Piece& piece = game.piece;
    const int n = drawPieceNumber(game.random, game.selection);
    piece.colour = drawPieceColour(game.random);
    piece.number = static_cast<float>(n);
    fillPieceMatrix(piece.matrix, n);
    drawPreview(game.console, piece.matrix, piece.colour);
    piece.column = startingColumn(game.settings);
    piece.row = 1;
    drawPiece(game);
    return GameStep::TryFall;
}

GameStep landPiece(Game& game) {
    drawPiece(game);
    // A cell already taken keeps its colour, as a new piece can be dealt over landed cubes.
    forEachCube(game.piece, [&](int x, int y) {
        float& cell = game.well.at(x, y);
        if (cell == 0) cell = game.piece.colour;
    });
    return GameStep::SettleLanding;
}

}  // namespace trelk
