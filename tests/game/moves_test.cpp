/*
 * Checks turning, sideways moves and shifts inside the 3 by 3 box, both as plain matrix arithmetic
 * and in a running game. Some tests queue keys and let the fixture play them; others call the move
 * functions directly and look at the step returned. Refusals show in an unchanged piece and, in
 * several tests, an unchanged screen, because tryRotate and the sideways moves can return PollKeys
 * whether or not the piece moved. The last tests bring a specially turned piece down to the floor,
 * where its box reaches below the rows that cubes may occupy.
 */
#include "game/moves.h"

#include <gtest/gtest.h>

#include <string>

#include "game/piece.h"
#include "play_helpers.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using testing::GameFixture;
using testing::runUntil;
using testing::samePiece;
using testing::screenDump;

// Reads nine characters row by row into cells 1 to 3 of the matrix and leaves its outer border
// zero. Index 5, for example, goes to row 2, column 3. The pattern must have at least nine
// characters.
PieceMatrix matrixOf(std::string_view pattern) {
    PieceMatrix m{};
    for (int k = 0; k < 9; ++k) m[k / 3 + 1][k % 3 + 1] = pattern[k] == '1' ? 1.0f : 0.0f;
    return m;
}

// The inverse of matrixOf for the inner cells. The border is not read, so cubes that strayed into
// it have to be checked separately.
std::string patternOf(const PieceMatrix& m) {
    std::string pattern;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) pattern += m[r][c] != 0 ? '1' : '0';
    return pattern;
}

// The screen cells of one Well row from column 1 to 11 of a Standard Well,
// "#" for a drawn cube.
std::string screenRow(const GameFixture& f, int y) {
    std::string row;
    for (int x = 1; x <= 11; ++x) row += f.screenColour(x, y) != 0 ? '#' : '.';
    return row;
}

TEST(QuarterTurn, TurnsCounterClockwiseAboutTheBoxCentre) {
    EXPECT_EQ(patternOf(turnedQuarter(matrixOf("010010011"))), "001111000");

    // Every inner cell gets its own value, such as 13 for row 1, column 3, so a cell that lands in
    // the wrong place cannot go unnoticed. The turn follows t[r][c] = m[c][4 - r], which puts that
    // 13 at row 1, column 1.
    PieceMatrix m{};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) m[r][c] = static_cast<float>(10 * r + c);
    const PieceMatrix t = turnedQuarter(m);
    const std::pair<int, int> fromTo[][2] = {{{1, 1}, {1, 3}}, {{1, 2}, {2, 3}}, {{1, 3}, {3, 3}},
                                             {{2, 3}, {3, 2}}, {{3, 3}, {3, 1}}, {{3, 2}, {2, 1}},
                                             {{3, 1}, {1, 1}}, {{2, 1}, {1, 2}}, {{2, 2}, {2, 2}}};
    for (const auto& [to, from] : fromTo)
        EXPECT_EQ(t[to.first][to.second], m[from.first][from.second]) << to.first << ", " << to.second;
    // The border must stay zero, since patternOf would not show a cube that was turned into it.
    for (int i = 0; i <= 4; ++i) {
        EXPECT_EQ(t[0][i], 0);
        EXPECT_EQ(t[4][i], 0);
        EXPECT_EQ(t[i][0], 0);
        EXPECT_EQ(t[i][4], 0);
    }
}

TEST(QuarterTurn, FourTurnsGiveBackEveryPiece) {
    for (int n = 1; n <= kCataloguePieces; ++n) {
        PieceMatrix m{};
        fillPieceMatrix(m, n);
        EXPECT_EQ(turnedQuarter(turnedQuarter(turnedQuarter(turnedQuarter(m)))), m) << "piece " << n;
        // Guards the check above: a piece whose matrix was left empty would come back unchanged
        // after four turns and pass.
        EXPECT_NE(patternOf(turnedQuarter(m)), "000000000");
    }
}

TEST(Rotation, RedrawsTheTurnedShape) {
    GameFixture f;
    f.place(4, 4, 5);
    f.console.pushKeys({keys::up});
    f.play();
    EXPECT_EQ(patternOf(f.game.piece.matrix), "001111000");
    EXPECT_EQ(screenRow(f, 5), ".....#.....");
    EXPECT_EQ(screenRow(f, 6), "...###.....");
    // The upright shape had two cubes in this row, so an empty row shows that the old drawing was
    // erased.
    EXPECT_EQ(screenRow(f, 7), "...........");
}

TEST(Rotation, ALandedCubeAnywhereInTheBoxRefusesTheTurn) {
    // The bottom-left cell: neither piece 4 nor its turn uses it.
    GameFixture f;
    f.place(4, 4, 5);
    f.game.well.at(4, 7) = 2;
    const std::string screen = screenDump(f.console);
    const Piece before = f.game.piece;
    EXPECT_EQ(tryRotate(f.game), GameStep::PollKeys);
    EXPECT_TRUE(samePiece(f.game.piece, before));
    EXPECT_EQ(screenDump(f.console), screen);
}

TEST(Rotation, APieceStraddlingALandedCubeCannotTurn) {
    GameFixture f;
    f.place(17, 4, 9);  // the X, resting with a landed cube between its lower corners
    f.game.well.at(5, 11) = 3;
    const Piece before = f.game.piece;
    EXPECT_EQ(tryRotate(f.game), GameStep::PollKeys);
    EXPECT_TRUE(samePiece(f.game.piece, before));
}

TEST(SidewaysMove, MovesTheBoxAndRedraws) {
    GameFixture f;
    f.place(4, 4, 5);
    // Column 4 goes to 5, 6 and back to 5. The middle column of the box is then Well column 6,
    // where the upright part is drawn.
    f.console.pushKeys({keys::right, keys::right, keys::left});
    f.play();
    EXPECT_EQ(f.game.piece.column, 5);
    EXPECT_EQ(screenRow(f, 5), ".....#.....");
    EXPECT_EQ(screenRow(f, 7), ".....##....");
}

TEST(SidewaysMove, OnlyCubesBesideThePiecesCubesBlock) {
    GameFixture f;
    f.place(2, 4, 5);       // middle column only
    f.game.well.at(7, 5) = 4;  // two columns to the right: the box's empty column passes over it
    // The piece's cubes go from column 5 to 6, which is free. The landed cube at column 7 now lies
    // inside the box, but in a column without cubes.
    EXPECT_EQ(tryMoveRight(f.game), GameStep::PollKeys);
    EXPECT_EQ(f.game.piece.column, 5);
    // Now directly beside the cube: refused, nothing changes.
    const std::string screen = screenDump(f.console);
    EXPECT_EQ(tryMoveRight(f.game), GameStep::PollKeys);
    EXPECT_EQ(f.game.piece.column, 5);
    EXPECT_EQ(screenDump(f.console), screen);

    GameFixture g;
    g.place(2, 4, 5);
    g.game.well.at(4, 7) = 4;  // below-left, beside no cube
    // The cubes on rows 5 and 6 need column 4 free on those rows only, so the landed cube on row 7
    // does not matter. Afterwards they stand in column 4, and column 3 is what counts for the next
    // move.
    EXPECT_EQ(tryMoveLeft(g.game), GameStep::PollKeys);
    EXPECT_EQ(g.game.piece.column, 3);
    g.game.well.at(3, 6) = 4;  // beside the lower cube
    const Piece before = g.game.piece;
    EXPECT_EQ(tryMoveLeft(g.game), GameStep::PollKeys);
    EXPECT_TRUE(samePiece(g.game.piece, before));
}

struct WallCase {
    const char* name;
    WellSize size;
    Key toward;
    int wallColumn;    // the last interior column on that side
};

class InBoxShift : public ::testing::TestWithParam<WallCase> {};

TEST_P(InBoxShift, ALoneCubeReachesTheColumnBesideTheWall) {
    const WallCase& c = GetParam();
    GameFixture f(c.size);
    f.place(1, 3, 5, 12);
    // Twelve presses are enough for the widest case: nine moves from column 3 to 12 and one shift
    // inside the box. The presses left over are refused. They add too little to the fall counter
    // for a drop, so the cube stays on row 6.
    for (int i = 0; i < 12; ++i) f.console.pushKey(c.toward);
    f.play();
    // Interior columns run from 1 to wellWidth - 1, so a box three wide stops at wellWidth - 3. In
    // the Standard Well that is 12 - 3 = 9, and the shift takes the cube from column 10 to 11.
    const float boxColumn = c.toward == keys::right ? f.game.settings.wellWidth - 3 : 1;
    EXPECT_EQ(f.game.piece.column, boxColumn);
    EXPECT_EQ(patternOf(f.game.piece.matrix), c.toward == keys::right ? "000001000" : "000100000");
    EXPECT_EQ(f.screenColour(c.wallColumn, 6), 12);
    // Exactly one coloured cell means that the shift erased the cube from its old column.
    int drawn = 0;
    for (int x = 1; x < f.game.settings.wellWidth; ++x) drawn += f.screenColour(x, 6) != 0;
    EXPECT_EQ(drawn, 1);

    // Against the wall the next press is refused and changes nothing.
    const std::string screen = screenDump(f.console);
    const Piece before = f.game.piece;
    f.console.pushKey(c.toward);
    f.play();
    EXPECT_TRUE(samePiece(f.game.piece, before));
    EXPECT_EQ(screenDump(f.console), screen);
}

INSTANTIATE_TEST_SUITE_P(Walls, InBoxShift,
                         ::testing::Values(WallCase{"NarrowRight", WellSize::Narrow, keys::right, 9},
                                           WallCase{"StandardRight", WellSize::Standard, keys::right, 11},
                                           WallCase{"WideRight", WellSize::Wide, keys::right, 14},
                                           WallCase{"StandardLeft", WellSize::Standard, keys::left, 1},
                                           WallCase{"WideLeft", WellSize::Wide, keys::left, 1}),
                         test::rowName);

TEST(InBoxShift, ACubeInTheOuterColumnRefusesTheShift) {
    GameFixture f;
    f.place(4, 9, 5);  // a cube in box column 3, the box against the right wall
    const std::string screen = screenDump(f.console);
    // Meeting the wall is not yet a refusal: the move hands over to the shift step, and it is the
    // shift that finds the outer box column occupied.
    EXPECT_EQ(tryMoveRight(f.game), GameStep::ShiftInBoxRight);
    EXPECT_EQ(shiftInBoxRight(f.game), GameStep::PollKeys);
    EXPECT_EQ(f.game.piece.column, 9);
    EXPECT_EQ(patternOf(f.game.piece.matrix), "010010011");
    EXPECT_EQ(screenDump(f.console), screen);

    GameFixture g;
    g.place(5, 1, 5);  // "010010110": a cube in box column 1 at the left wall
    g.console.pushKey(keys::left);
    g.play();
    EXPECT_EQ(g.game.piece.column, 1);
    EXPECT_EQ(patternOf(g.game.piece.matrix), "010010110");
}

TEST(InBoxShift, TheShiftedBoxMovesAwayWithItsEmptyColumnAndTurnsAboutItsCentre) {
    GameFixture f;
    f.place(2, 9, 5);  // middle column, rows 1 and 2
    // The first press shifts the cubes inside the box, which already stands at the wall. The two
    // left presses then move the whole box from column 9 to 7.
    f.console.pushKeys({keys::right, keys::left, keys::left});
    f.play();
    EXPECT_EQ(f.game.piece.column, 7);
    // Moving away does not undo the shift: the cubes keep to box column 3, which is now Well
    // column 9.
    EXPECT_EQ(patternOf(f.game.piece.matrix), "001001000");
    EXPECT_EQ(f.screenColour(9, 5), 9);
    f.console.pushKey(keys::up);
    f.play();
    // Column 3 of the box turns into its top row: the shape jumps left.
    EXPECT_EQ(patternOf(f.game.piece.matrix), "110000000");
    EXPECT_EQ(screenRow(f, 5), "......##...");
    EXPECT_EQ(screenRow(f, 6), "...........");
}

// Piece 2 shifted into box column 1 and turned three times lies in the top
// row of its box, so it can fall to rows 20 and 21 and turn there.
void shapeTopRowDomino(GameFixture& f) {
    f.place(2, 4, 5, 13);
    // Three presses bring the box to column 1 and the fourth shifts the cubes to "100100000". The
    // turns then give "000000110", "000001001" and "011000000".
    f.console.pushKeys({keys::left, keys::left, keys::left, keys::left, keys::up, keys::up, keys::up});
    f.play();
    ASSERT_EQ(patternOf(f.game.piece.matrix), "011000000");
    ASSERT_EQ(f.game.piece.row, 5);
}

void fallTo(GameFixture& f, float row) {
    // One pass at a time, so the loop ends right after the drop into the wanted row, with the fall
    // counter at 0. The assertion leaves the loop if the game stops polling for keys, for example
    // on a landing.
    while (f.game.piece.row < row) {
        f.console.pushIdle(1);
        ASSERT_EQ(f.play(), GameStep::PollKeys);
    }
}

void expectNothingBelowTheLastRow(const Well& well) {
    // All columns are checked, those of the walls included, because a box at the side or the floor
    // also covers cells outside the interior.
    for (int x = 0; x < Well::kColumns; ++x)
        for (int y = Well::kLowestCubeRow + 1; y < Well::kRows; ++y)
            EXPECT_EQ(well.at(x, y), 0) << "cell " << x << ", " << y;
}

TEST(LowTurn, AtRow20TheTurnedPieceRestsOnTheFloor) {
    GameFixture f;
    shapeTopRowDomino(f);
    fallTo(f, 20);
    // The first turn gives "100100000" on rows 20 and 21, the second "000000110" in box row 3,
    // which is 20 + 2 = 22.
    f.console.pushKeys({keys::up, keys::up});  // the second puts cubes on row 22
    f.play();
    ASSERT_EQ(patternOf(f.game.piece.matrix), "000000110");
    ASSERT_EQ(f.game.piece.row, 20);
    // At Medium speed and level 0 this many passes are enough to reach the threshold from zero.
    // The drop test then finds the floor below, and the piece lands without changing its row.
    f.console.pushIdle(494);
    EXPECT_EQ(runUntil(f.game, GameStep::PollKeys, GameStep::SettleLanding), GameStep::SettleLanding);
    EXPECT_EQ(f.game.piece.row, 20);
    EXPECT_EQ(f.game.well.at(1, 22), 13);
    EXPECT_EQ(f.game.well.at(2, 22), 13);
    expectNothingBelowTheLastRow(f.game.well);
}

TEST(LowTurn, AtRow21ATurnIntoTheFloorIsRefused) {
    GameFixture f;
    shapeTopRowDomino(f);
    fallTo(f, 21);
    f.console.pushKey(keys::up);  // down into box rows 1 and 2: rows 21 and 22
    f.play();
    ASSERT_EQ(patternOf(f.game.piece.matrix), "100100000");

    const std::string screen = screenDump(f.console);
    const Piece before = f.game.piece;
    EXPECT_EQ(tryRotate(f.game), GameStep::PollKeys);  // would reach row 23
    EXPECT_TRUE(samePiece(f.game.piece, before));
    EXPECT_EQ(screenDump(f.console), screen);

    // The refused turn must leave the piece able to land normally, so the test lets it settle and
    // checks that both cubes end up in column 1.
    f.console.pushIdle(494);
    EXPECT_EQ(runUntil(f.game, GameStep::PollKeys, GameStep::SettleLanding), GameStep::SettleLanding);
    EXPECT_EQ(f.game.piece.row, 21);
    EXPECT_EQ(f.game.well.at(1, 21), 13);
    EXPECT_EQ(f.game.well.at(1, 22), 13);
    expectNothingBelowTheLastRow(f.game.well);
}

}  // namespace
}  // namespace trelk
