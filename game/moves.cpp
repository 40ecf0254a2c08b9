#include "game/moves.h"

#include "game/drawing.h"
#include "game/piece.h"

namespace trelk {
namespace {

// True when some cube has a landed cube in the cell one column beside it
// (side +1 right, -1 left). The piece's own cubes are not in the Well, so
// only landed cubes can block.
bool blockedSideways(const Game& game, int side) {
    return anyCube(game.piece, [&](int x, int y) { return game.well.at(x + side, y) != 0; });
}

bool boxIsEmpty(const Game& game) {
    const int column = static_cast<int>(game.piece.column);
    const int row = static_cast<int>(game.piece.row);
    for (int a = 0; a <= 2; ++a)
        for (int b = 0; b <= 2; ++b)
            if (game.well.at(column + a, row + b) != 0) return false;
    return true;
}

void redrawWith(Game& game, const PieceMatrix& matrix, float column) {
    erasePiece(game);
    game.piece.matrix = matrix;
    game.piece.column = column;
    drawPiece(game);
}

}  // namespace

GameStep tryMoveRight(Game& game) {
    if (blockedSideways(game, +1)) return GameStep::PollKeys;
    if (game.piece.column == game.settings.wellWidth - 3) return GameStep::ShiftInBoxRight;
    redrawWith(game, game.piece.matrix, game.piece.column + 1);
    return GameStep::PollKeys;
}

GameStep tryMoveLeft(Game& game) {
    if (blockedSideways(game, -1)) return GameStep::PollKeys;
    if (game.piece.column == 1) return GameStep::ShiftInBoxLeft;
    redrawWith(game, game.piece.matrix, game.piece.column - 1);
    return GameStep::PollKeys;
}

GameStep shiftInBoxRight(Game& game) {
    if (hasCubeInColumn(game.piece.matrix, 3)) return GameStep::PollKeys;
    redrawWith(game, shiftedRight(game.piece.matrix), game.piece.column);
    return GameStep::PollKeys;
}

GameStep shiftInBoxLeft(Game& game) {
    if (hasCubeInColumn(game.piece.matrix, 1)) return GameStep::PollKeys;
    redrawWith(game, shiftedLeft(game.piece.matrix), game.piece.column);
    return GameStep::PollKeys;
}

GameStep tryRotate(Game& game) {
    if (!boxIsEmpty(game)) return GameStep::PollKeys;
    Piece turned = game.piece;
    turned.matrix = turnedQuarter(game.piece.matrix);
    // The Well rows below the lowest cube row read empty, so the box test
    // alone would let a turn near the floor push cubes into it.
    if (lowestCubeWellRow(turned) > Well::kLowestCubeRow) return GameStep::PollKeys;
    redrawWith(game, turned.matrix, game.piece.column);
    return GameStep::TurnDone;
}

}  // namespace trelk
