/*
 * Tests how a piece is dealt and how it becomes part of the Well. Most tests queue exact random
 * values in a GameFixture, a piece draw first and then a colour draw, call dealPiece and look at
 * the game state and the console. The statistical tests call drawPieceNumber and drawPieceColour
 * directly on a seeded generator instead. The landing tests skip dealing: they place a piece at a
 * known spot and check which Well cells landPiece writes.
 */
#include "game/dealing.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/drawing.h"
#include "play_helpers.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using testing::colourDraw;
using testing::GameFixture;
using testing::pieceDraw;

// The same place in two units: column is the Well column of the box's left edge, firstScreenColumn
// the character column where that edge is drawn. In a Standard Well, Well column 4 is screen
// column 30.
struct StartCase {
    const char* name;
    WellSize size;
    float column;
    int firstScreenColumn;  // of the box
};

class DealingColumn : public ::testing::TestWithParam<StartCase> {};

TEST_P(DealingColumn, PutsTheBoxInTheMiddleOfTheTopRow) {
    const StartCase& c = GetParam();
    GameFixture f(c.size);
    f.random = {pieceDraw(11), colourDraw(6)};  // a full top row of three
    EXPECT_EQ(dealPiece(f.game), GameStep::TryFall);
    EXPECT_EQ(f.game.piece.column, c.column);
    EXPECT_EQ(f.game.piece.row, 1);
    // A cube is two characters wide, so a top row of three fills six columns, 30 to 35 in a
    // Standard Well.
    for (int s = c.firstScreenColumn; s < c.firstScreenColumn + 6; ++s) {
        EXPECT_EQ(f.console.codeAt(1, s), 219) << s;
        EXPECT_EQ(f.console.colourAt(1, s), 6) << s;
    }
    // The blanks on either side pin the box exactly; a row drawn too wide would otherwise pass.
    EXPECT_EQ(f.console.codeAt(1, c.firstScreenColumn - 1), ' ');
    EXPECT_EQ(f.console.codeAt(1, c.firstScreenColumn + 6), ' ');
}

INSTANTIATE_TEST_SUITE_P(Wells, DealingColumn,
                         ::testing::Values(StartCase{"Narrow", WellSize::Narrow, 3, 32},
                                           StartCase{"Standard", WellSize::Standard, 4, 30},
                                           StartCase{"Wide", WellSize::Wide, 6, 28}),
                         test::rowName);

// The screen rows 1 to 3 of a Standard Well's dealing box, "#" for a cube.
std::array<std::string, 3> dealtBox(const MemoryConsole& console) {
    std::array<std::string, 3> rows;
    // Reading the left character of each cube is enough here: screen columns 30, 32 and 34.
    for (int y = 1; y <= 3; ++y)
        for (int c = 0; c < 3; ++c) rows[y - 1] += console.codeAt(y, 30 + 2 * c) == 219 ? '#' : '.';
    return rows;
}

TEST(Dealing, DrawsOnlyTheCubesOfTheBox) {
    GameFixture f;
    f.game.selection.fill(1);
    f.random = {pieceDraw(7), colourDraw(2), pieceDraw(1), colourDraw(2)};
    dealPiece(f.game);
    EXPECT_EQ(dealtBox(f.console), (std::array<std::string, 3>{"...", "###", ".#."}));

    GameFixture g;
    // Piece 1 is outside the default selection, so without this its draw would be rejected and the
    // next value taken as another piece draw.
    g.game.selection.fill(1);
    g.random = {pieceDraw(1), colourDraw(2)};
    dealPiece(g.game);
    EXPECT_EQ(dealtBox(g.console), (std::array<std::string, 3>{"...", ".#.", "..."}));
}

// The first four draws are rejected, 8 is accepted and 13 becomes the colour: six values taken.
// The 0.5 left over shows that the colour is drawn once, and only after a piece is accepted.
TEST(Dealing, DrawsPiecesUntilASelectedOneThenOneColour) {
    GameFixture f;  // the default selection: 1, 6 and 12 to 24 are not in it
    f.random = {pieceDraw(1), pieceDraw(12), pieceDraw(24), pieceDraw(6), pieceDraw(8), colourDraw(13), 0.5f};
    dealPiece(f.game);
    EXPECT_EQ(f.game.piece.number, 8);
    EXPECT_EQ(f.game.piece.colour, 13);
    EXPECT_EQ(f.random.taken(), 6u);
    EXPECT_EQ(f.random.left(), 1u);
}

// 0.99999994f is the largest float below 1. Scaling it must not round up to a piece 25 or a colour
// 16.
TEST(Dealing, TheEndsOfTheRandomRangeGiveTheFirstAndLastNumbers) {
    GameFixture f;
    f.game.selection.fill(1);
    f.random = {0.0f, 0.0f, 0.99999994f, 0.99999994f};
    dealPiece(f.game);
    EXPECT_EQ(f.game.piece.number, 1);
    EXPECT_EQ(f.game.piece.colour, 1);
    dealPiece(f.game);
    EXPECT_EQ(f.game.piece.number, 24);
    EXPECT_EQ(f.game.piece.colour, 15);
}

TEST(Dealing, ShowsThePieceAsDealtInThePreviewBox) {
    GameFixture f;
    f.random = {pieceDraw(4), colourDraw(12)};  // "010010011"
    dealPiece(f.game);
    EXPECT_EQ(f.console.textAt(7, 7, 8), "Original");
    EXPECT_EQ(f.console.textAt(8, 8, 5), "Block");
    const std::string pattern = "010010011";
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            // The pattern is read row by row: row 3, column 2 is index 7, a cube. In the preview
            // that cell is screen row 11, columns 10 and 11.
            const bool cube = pattern[3 * (r - 1) + c - 1] == '1';
            for (int s : {2 * c + 6, 2 * c + 7}) {
                EXPECT_EQ(f.console.codeAt(8 + r, s), cube ? 219 : 176) << r << ", " << c;
                EXPECT_EQ(f.console.colourAt(8 + r, s), cube ? 12 : 7) << r << ", " << c;
            }
        }
}

// The fields start with values a fresh piece must not inherit, so a missed reset shows. The fall
// counter carries over from one piece to the next.
TEST(Dealing, ClearsThePieceStateButNotTheFallCounter) {
    GameFixture f;
    f.random = {pieceDraw(2), colourDraw(1)};
    f.game.rowCompleted = true;
    f.game.dropping = true;
    f.game.autoDrops = 17;
    f.game.fallCounter = 321;
    dealPiece(f.game);
    EXPECT_FALSE(f.game.rowCompleted);
    EXPECT_FALSE(f.game.dropping);
    EXPECT_EQ(f.game.autoDrops, 0);
    EXPECT_EQ(f.game.fallCounter, 321);
}

// Nine pieces are selected, so 9000 deals give about 1000 of each, and about 600 of each of the 15
// colours. The margins are roughly five standard deviations, and the fixed seed makes every run
// repeat the same draws.
TEST(Dealing, DealsOnlySelectedPiecesEvenlyInEveryColourButBlack) {
    SeededRandom random(2024);
    const PieceSelection selection = defaultSelection();
    std::array<int, kCataloguePieces + 1> pieces{};
    std::array<int, 16> colours{};
    constexpr int kDeals = 9000;
    for (int i = 0; i < kDeals; ++i) {
        ++pieces[drawPieceNumber(random, selection)];
        const float colour = drawPieceColour(random);
        // These checks come before the colour is used as an index: a failed ASSERT leaves the
        // test, so a value out of range never reaches the array.
        ASSERT_GE(colour, 1);
        ASSERT_LE(colour, 15);
        ASSERT_EQ(colour, static_cast<int>(colour));
        ++colours[static_cast<int>(colour)];
    }
    for (int n = 1; n <= kCataloguePieces; ++n) {
        if (selection[n] == 0) {
            EXPECT_EQ(pieces[n], 0) << "piece " << n;
        } else {
            EXPECT_NEAR(pieces[n], kDeals / 9, 150) << "piece " << n;
        }
    }
    EXPECT_EQ(colours[0], 0);
    for (int k = 1; k <= 15; ++k) EXPECT_NEAR(colours[k], kDeals / 15, 120) << "colour " << k;
}

// With nothing selected, redrawing until a selected piece comes up could never finish, hence the
// fallback. 900 draws give each of the nine default pieces about 100 chances to appear.
TEST(Dealing, AnEmptySelectionDealsFromTheDefaultSet) {
    SeededRandom random(7);
    PieceSelection nothing{};
    const PieceSelection fallback = defaultSelection();
    std::array<int, kCataloguePieces + 1> pieces{};
    for (int i = 0; i < 900; ++i) ++pieces[drawPieceNumber(random, nothing)];
    for (int n = 1; n <= kCataloguePieces; ++n) {
        if (fallback[n] == 0) {
            EXPECT_EQ(pieces[n], 0) << n;
        } else {
            EXPECT_GT(pieces[n], 0) << n;
        }
    }

    GameFixture f;
    f.game.selection = nothing;
    // 17 is not in the default set, so it is passed over and 3 is dealt; dealPiece therefore falls
    // back too, not just drawPieceNumber.
    f.random = {pieceDraw(17), pieceDraw(3), colourDraw(4)};
    EXPECT_EQ(dealPiece(f.game), GameStep::TryFall);
    EXPECT_EQ(f.game.piece.number, 3);
}

TEST(Dealing, ASelectionOfOneDealsOnlyThatPiece) {
    SeededRandom random(3);
    PieceSelection only17{};
    only17[17] = 1;
    for (int i = 0; i < 200; ++i) ASSERT_EQ(drawPieceNumber(random, only17), 17);
}

// Dealt at column 4, row 1, piece 7 has cubes at (4,2), (5,2), (6,2) and (5,3), so it overlaps the
// landed cube. One row down they need (4,3), (5,3), (6,3) and (5,4), all empty, so it falls.
// Erasing the old position must bring back colour 8 at (5,2) but leave (4,2) black.
TEST(Dealing, APieceDealtOverALandedCubeFallsOnAndLeavesItShown) {
    GameFixture f;
    f.game.well.at(5, 2) = 8;  // under the centre of piece 7's middle row
    f.random = {pieceDraw(7), colourDraw(3)};
    EXPECT_EQ(dealPiece(f.game), GameStep::TryFall);
    EXPECT_EQ(f.screenColour(5, 2), 3);  // drawn over it
    EXPECT_EQ(testing::runUntil(f.game, GameStep::TryFall, GameStep::PollKeys), GameStep::PollKeys);
    EXPECT_EQ(f.game.piece.row, 2);  // nothing directly below its cubes
    EXPECT_EQ(f.screenColour(5, 2), 8);
    EXPECT_EQ(f.screenColour(4, 2), 0);
    EXPECT_EQ(f.screenColour(4, 3), 3);
}

TEST(Landing, WritesTheCubesIntoTheEmptyCellsItCovers) {
    GameFixture f;
    f.place(4, 3, 5, 11);  // "010010011": cubes at (4,5) (4,6) (4,7) (5,7)
    f.game.well.at(3, 6) = 2;  // in the box, under no cube
    f.game.well.at(5, 7) = 8;  // under a cube: keeps its colour
    EXPECT_EQ(landPiece(f.game), GameStep::SettleLanding);
    // The count covers the whole array, so a stray write outside the box would show as well. It is
    // three, not four, because (5,7) was already occupied.
    int written = 0;
    for (int x = 0; x < Well::kColumns; ++x)
        for (int y = 0; y < Well::kRows; ++y) written += f.game.well.at(x, y) == 11;
    EXPECT_EQ(written, 3);
    EXPECT_EQ(f.game.well.at(4, 5), 11);
    EXPECT_EQ(f.game.well.at(4, 6), 11);
    EXPECT_EQ(f.game.well.at(4, 7), 11);
    EXPECT_EQ(f.game.well.at(5, 7), 8);
    EXPECT_EQ(f.game.well.at(3, 6), 2);
    EXPECT_EQ(f.screenColour(5, 7), 11);  // the screen shows the piece there
    EXPECT_EQ(f.screenColour(3, 6), 0);   // the box's empty cells are not drawn
}

// Piece 12 fills its whole box, so column 1, row 20 must give nine cells, (1,20) to (3,22).
TEST(Landing, EveryCubeOfAFullPieceLands) {
    GameFixture f;
    f.place(12, 1, 20, 3);
    landPiece(f.game);
    for (int x = 1; x <= 3; ++x)
        for (int y = 20; y <= 22; ++y) EXPECT_EQ(f.game.well.at(x, y), 3) << x << ", " << y;
}

}  // namespace
}  // namespace trelk
