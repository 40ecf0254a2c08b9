/*
 * Makes turned and shifted copies of a piece's matrix and finds where its cubes lie. A shift drops
 * whatever stands in the edge column, so its caller tests that column with hasCubeInColumn first.
 */
#include "game/piece.h"

#include <cmath>

namespace trelk {

PieceMatrix turnedQuarter(const PieceMatrix& m) {
    PieceMatrix turned{};
    // The top right cube, m[1][3], becomes turned[1][1], the top left.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) turned[r][c] = m[c][4 - r];
    return turned;
}

PieceMatrix shiftedRight(const PieceMatrix& m) {
    PieceMatrix shifted{};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) shifted[r][c] = m[r][c - 1];
    return shifted;
}

PieceMatrix shiftedLeft(const PieceMatrix& m) {
    PieceMatrix shifted{};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) shifted[r][c] = m[r][c + 1];
    return shifted;
}

bool hasCubeInColumn(const PieceMatrix& m, int c) {
    return m[1][c] != 0 || m[2][c] != 0 || m[3][c] != 0;
}

int lowestCubeRow(const PieceMatrix& m) {
    for (int r = 3; r >= 1; --r)
        if (m[r][1] != 0 || m[r][2] != 0 || m[r][3] != 0) return r;
    return 0;
}

int lowestCubeWellRow(const Piece& piece) {
    // A box at row 20 with a cube in box row 3 gives 22.
    return static_cast<int>(piece.row) + lowestCubeRow(piece.matrix) - 1;
}

// A width of 10 gives floor(3.5) = 3.
float startingColumn(const GameSettings& settings) { return std::floor((settings.wellWidth - 3) / 2); }

}  // namespace trelk
