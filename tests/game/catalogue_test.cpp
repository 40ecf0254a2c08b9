/*
 * Checks the piece catalogue as data: the shapes fillPieceMatrix writes, the points, and the
 * default selection, all indexed by the same piece numbers from 1.
 */
#include "game/catalogue.h"

#include <gtest/gtest.h>

namespace trelk {
namespace {

// Counts only the inner 3 by 3 box; the matrix has a border at indices 0 and 4.
int cubes(const PieceMatrix& m) {
    int count = 0;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) count += m[r][c] != 0;
    return count;
}

TEST(Catalogue, FillingOverwritesTheWholeBoxAndNeverTheBorder) {
    PieceMatrix m{};
    for (auto& row : m) row.fill(7);  // whatever an earlier piece left
    fillPieceMatrix(m, 1);
    for (int r = 0; r <= 4; ++r)
        for (int c = 0; c <= 4; ++c) {
            const bool border = r == 0 || r == 4 || c == 0 || c == 4;
            // Piece 1 is a single cube in the centre, so the other eight box cells must drop from
            // 7 to 0 while the border keeps its 7.
            const float expected = border ? 7.0f : (r == 2 && c == 2 ? 1.0f : 0.0f);
            EXPECT_EQ(m[r][c], expected) << "m(" << r << ", " << c << ")";
        }
}

// Column c is held against column 4 - c: 1 pairs with 3, and 2 with itself.
TEST(Catalogue, MirroredPiecesAreMirrorImages) {
    for (auto [a, b] : {std::pair{4, 5}, {8, 9}, {21, 22}, {23, 24}}) {
        PieceMatrix ma{}, mb{};
        fillPieceMatrix(ma, a);
        fillPieceMatrix(mb, b);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) EXPECT_EQ(ma[r][c], mb[r][4 - c]) << a << " and " << b;
    }
}

// Nine cubes earn 20 points here, yet piece 17 earns 85, so points cannot be computed from the
// shape.
TEST(Catalogue, PointsDoNotFollowTheCubeCount) {
    PieceMatrix m{};
    fillPieceMatrix(m, 12);
    EXPECT_EQ(cubes(m), 9);
    EXPECT_EQ(kCatalogue[12].points, 20);
    EXPECT_EQ(kCatalogue[17].points, 85);
    EXPECT_EQ(kCatalogue[1].points, 5);
    EXPECT_EQ(kCatalogue[20].points, 75);
}

TEST(Catalogue, DefaultSelectionIsTheNineSmallPieces) {
    const PieceSelection selection = defaultSelection();
    EXPECT_EQ(countSelected(selection), 9);
    for (int n = 1; n <= kCataloguePieces; ++n) {
        const bool expected = n == 2 || n == 3 || n == 4 || n == 5 || (n >= 7 && n <= 11);
        EXPECT_EQ(selection[n], expected ? 1.0f : 0.0f) << "piece " << n;
    }
}

}  // namespace
}  // namespace trelk
