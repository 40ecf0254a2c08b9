#pragma once
// The pure work on a piece's matrix and place: turns, in-box shifts and the
// questions the fall, move and floor rules ask of it. Nothing here draws.

#include "game/catalogue.h"
#include "game/game.h"
#include "game/settings.h"

namespace trelk {

// A quarter turn counter-clockwise as seen on the screen, about the centre
// of the box: new (r, c) = old (c, 4 - r). The border stays empty.
PieceMatrix turnedQuarter(const PieceMatrix& m);

// The box contents one column to the right (column 1 becomes empty) or to
// the left (column 3 becomes empty); the border's empty cells move in.
PieceMatrix shiftedRight(const PieceMatrix& m);
PieceMatrix shiftedLeft(const PieceMatrix& m);

bool hasCubeInColumn(const PieceMatrix& m, int c);

// The lowest box row (1 to 3) that holds a cube, 0 for an empty matrix.
int lowestCubeRow(const PieceMatrix& m);

// The Well row of the piece's lowest cube.
int lowestCubeWellRow(const Piece& piece);

// Calls visit(x, y) with the Well cell of each of the piece's cubes, row by
// row from the top left of its box.
template <typename Visit>
void forEachCube(const Piece& piece, Visit visit) {
    const int column = static_cast<int>(piece.column);
    const int row = static_cast<int>(piece.row);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            if (piece.matrix[r][c] != 0) visit(column + c - 1, row + r - 1);
}

// True when test(x, y) holds for the Well cell of some cube of the piece.
template <typename Test>
bool anyCube(const Piece& piece, Test test) {
    bool found = false;
    forEachCube(piece, [&](int x, int y) { found = found || test(x, y); });
    return found;
}

// Where every new piece's box starts: floor((well width - 3) / 2).
float startingColumn(const GameSettings& settings);

}  // namespace trelk
