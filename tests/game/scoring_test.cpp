/*
 * Checks what a landed piece does to the score, the rows, the level, the well and the screen. The
 * award functions are first tested by themselves. The later tests place a piece and run landPiece
 * and then settleLanding, or deal one from scripted draws and let the game steps run. The level
 * rises before the row that causes it is paid, so the order of the steps shows in the expected
 * sums. The last tests check when a landing in the dealing row ends the game.
 */
#include "game/scoring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/dealing.h"
#include "game/piece.h"
#include "play_helpers.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using testing::colourDraw;
using testing::GameFixture;
using testing::pieceDraw;
using testing::runUntil;

struct LandingCase {
    const char* name;
    WellSize size;
    float level;
    float points;
    int selectedCount;
    float award;
};

class LandingAward : public ::testing::TestWithParam<LandingCase> {};

TEST_P(LandingAward, AddsTheAwardForTheWellAndLevel) {
    const LandingCase& c = GetParam();
    EXPECT_EQ(landingAward(settingsFor(c.size, GameSpeed::Medium, SkillLevel::Medium), c.level, c.points,
                           c.selectedCount),
              c.award);
}

// Read against one another, the rows show the parts of the award. Standard at level 0 with 5
// points gives 10; Narrow gives 10 more and Wide 15 less. Three levels add 15 and five more points
// add 5, which makes 30. A selected count of 24 adds 5, and 23 adds nothing.
INSTANTIATE_TEST_SUITE_P(Landings, LandingAward,
                         ::testing::Values(LandingCase{"NarrowLevel0", WellSize::Narrow, 0, 5, 0, 20},
                                           LandingCase{"WideGoesNegative", WellSize::Wide, 0, 5, 0, -5},
                                           LandingCase{"StandardLevel3", WellSize::Standard, 3, 10, 0, 30},
                                           LandingCase{"FullSelectionBonus", WellSize::Standard, 0, 5, 24, 15},
                                           LandingCase{"OneShortOfFull", WellSize::Standard, 0, 5, 23, 10}),
                         test::rowName);

TEST(RowAward, ScoresAtTheLevelAndSpeed) {
    // At speed factor 1.25 a row is worth 280; a level adds 5 and a drop takes 5 off: 280 + 3 * 5
    // - 15 * 5 = 220.
    EXPECT_EQ(scoreAfterRowAward(0, 15, 3, 1.25f), 220);
    EXPECT_EQ(scoreAfterRowAward(0, 0, 0, 1.5f), 270);
    EXPECT_EQ(scoreAfterRowAward(0, 0, 0, 1.0f), 290);
    EXPECT_EQ(scoreAfterRowAward(-100, 60, 0, 1.25f), -120);  // many drops score below the award
}

// A Standard Well whose rows listed are full but for box column 2 of a piece
// at well column 4: piece 3, the upright bar, fills them when it lands there.
struct RowsFixture : GameFixture {
    using GameFixture::GameFixture;
    // Box column 2 of a piece at well column 4 is well column 4 + 2 - 1 = 5, the gap left by
    // fillRow. From row 20 the bar covers rows 20 to 22, so only rows among these are completed by
    // it.
    void barInto(std::initializer_list<int> fullRows, float row = 20) {
        for (int y : fullRows) fillRow(y, {5});
        place(3, 4, row, 12);
    }
    // Runs both steps of a landing and returns the step that settleLanding leads to. A failed
    // check on the first does not stop the second.
    GameStep land() {
        EXPECT_EQ(landPiece(game), GameStep::SettleLanding);
        return settleLanding(game);
    }
};

TEST(Rows, TheWorkedExampleScores250) {
    RowsFixture f;
    f.game.level = 2;
    f.game.rows = 9;
    f.game.autoDrops = 15;
    f.game.score = 1000;
    f.barInto({22});
    EXPECT_EQ(f.land(), GameStep::DealPiece);
    // The tenth row raises the level to 3 before it is paid: 280 + 15 - 75 = 220, and the landing
    // adds 30.
    EXPECT_EQ(f.game.score, 1250);
    EXPECT_EQ(f.game.rows, 10);
    EXPECT_EQ(f.game.level, 3);
    // The blanks after the score reach over the place where a bonus message would stand.
    EXPECT_EQ(f.console.textAt(4, 56, 21), " 1250 " + std::string(15, ' '));
    EXPECT_EQ(f.console.textAt(5, 56, 3), " 3 ");
    EXPECT_EQ(f.console.textAt(6, 56, 4), " 10 ");
    for (int row : {4, 5, 6}) EXPECT_EQ(f.console.colourAt(row, 57), 7);
    // The tone of 100 goes with the removed row, the one of 600 with the raised level.
    EXPECT_EQ(f.console.tonesPlayed(), (std::vector<Tone>{{100, 1}, {600, 1}}));
    EXPECT_TRUE(f.console.tunesPlayed().empty());
    EXPECT_TRUE(f.game.rowCompleted);
}

TEST(Rows, TwoRowsMoveTheStackDownByTwoWithoutABonus) {
    RowsFixture f;
    f.barInto({22, 21});
    f.game.well.at(2, 20) = 7;  // the stack above: one cube beside the bar
    f.game.well.at(3, 19) = 8;
    EXPECT_EQ(f.land(), GameStep::DealPiece);
    EXPECT_EQ(f.game.rows, 2);
    EXPECT_EQ(f.game.score, 2 * 280 + 15);
    EXPECT_EQ(f.game.well.at(5, 22), 12);  // the bar's top cube, moved down two rows
    EXPECT_EQ(f.game.well.at(2, 22), 7);
    EXPECT_EQ(f.game.well.at(3, 21), 8);
    for (int x = 1; x <= 11; ++x) {
        if (x != 5 && x != 2) {
            EXPECT_EQ(f.game.well.at(x, 22), 0) << x;
        }
        EXPECT_EQ(f.screenColour(x, 22), f.game.well.at(x, 22)) << x;
        EXPECT_EQ(f.screenColour(x, 21), f.game.well.at(x, 21)) << x;
        EXPECT_EQ(f.game.well.at(x, 20), 0) << x;
        EXPECT_EQ(f.screenColour(x, 20), 0) << x;
    }
    EXPECT_TRUE(f.console.tunesPlayed().empty());
    EXPECT_EQ(f.console.pausesTaken(Pause::TripleBonus), 0u);
    // No panel was drawn here. Updating the score leaves the label's columns alone, while the
    // bonus message writes the label too, so blanks show that it did not appear.
    EXPECT_EQ(f.console.textAt(4, 50, 6), std::string(6, ' '));  // no message
}

TEST(Rows, ThreeRowsEarnTheTripleBonusAtTheRaisedLevel) {
    RowsFixture f;
    f.game.level = 2;
    f.game.rows = 8;  // the second row makes 10: level 3
    f.barInto({22, 21, 20});
    EXPECT_EQ(f.land(), GameStep::DealPiece);
    EXPECT_EQ(f.game.rows, 11);
    EXPECT_EQ(f.game.level, 3);
    // The first row is paid at level 2 and the other two at level 3; then come the bonus of 50 * 3
    // and the landing's 30, together 1060.
    EXPECT_EQ(f.game.score, 290 + 295 + 295 + 150 + 30);
    for (int y = 18; y <= 22; ++y)
        for (int x = 1; x <= 11; ++x) EXPECT_EQ(f.game.well.at(x, y), 0);
    EXPECT_EQ(f.console.tonesPlayed(), (std::vector<Tone>{{100, 1}, {100, 1}, {600, 1}, {100, 1}}));
    EXPECT_EQ(f.console.tunesPlayed(), std::vector<std::string>{"mbt500o4cfcdce"});
    EXPECT_EQ(f.console.pausesTaken(Pause::TripleBonus), 1u);
    // The landing award's blanks cleared the message; the label stays in colour 7.
    EXPECT_EQ(f.console.textAt(4, 50, 26), "Score: 1060 " + std::string(14, ' '));
    EXPECT_EQ(f.console.colourAt(4, 50), 7);
}

TEST(Rows, TheTripleBonusMessage) {
    GameFixture f;
    f.game.level = 4;
    f.game.score = 900;
    // The count is passed by reference, and the call sets it back to 0.
    float landingRowCount = 3;
    awardTripleBonus(f.game, landingRowCount);
    EXPECT_EQ(f.game.score, 1100);
    EXPECT_EQ(landingRowCount, 0);
    EXPECT_EQ(f.console.textAt(4, 50, 26), "Score: 1100 (Triple Bonus)");
    for (int column = 50; column < 76; ++column) EXPECT_EQ(f.console.colourAt(4, column), 7) << column;
    EXPECT_EQ(f.console.tunesPlayed().size(), 1u);
}

TEST(Rows, WithTheSoundOffNothingSoundsButTheBonusStillComes) {
    RowsFixture f;
    f.game.soundOn = false;
    f.game.rows = 9;
    f.barInto({22, 21, 20});
    f.land();
    EXPECT_EQ(f.game.level, 1);
    EXPECT_TRUE(f.console.tonesPlayed().empty());
    EXPECT_TRUE(f.console.tunesPlayed().empty());
    EXPECT_EQ(f.console.pausesTaken(Pause::TripleBonus), 1u);
    EXPECT_EQ(f.game.score, 3 * 285 + 50 + 20);  // the first row already raised the level
}

TEST(Rows, LevelNineIsNoLimit) {
    RowsFixture f;
    f.game.level = 9;
    f.game.rows = 49;
    f.barInto({22});
    f.land();
    // The level goes up by one at the fiftieth row; it is not worked out from the row count alone,
    // which would give 5.
    EXPECT_EQ(f.game.level, 10);
    EXPECT_EQ(f.console.textAt(5, 56, 4), " 10 ");
}

TEST(Rows, TheShiftStopsAtTheFirstEmptiedRow) {
    RowsFixture f;
    f.barInto({22});
    f.game.well.at(9, 21) = 6;  // the stack: one cube on the full row
    f.game.well.at(7, 15) = 2;  // a cube above an empty row is left where it is
    f.land();
    EXPECT_EQ(f.game.well.at(9, 22), 6);
    EXPECT_EQ(f.game.well.at(7, 15), 2);
    EXPECT_EQ(f.game.well.at(7, 16), 0);
    const int s = wellScreenColumn(f.game.settings, 1);
    // Rows 22 to 20 were redrawn, row 20 as the blanks that stopped the
    // shift; the rows above it were not touched.
    for (int y = 20; y <= 21; ++y) {
        // A redrawn empty cell is a block in colour 0 and an untouched one is a blank, so the code
        // tells which rows were drawn again.
        EXPECT_EQ(f.console.codeAt(y, s), 219) << y;
        EXPECT_EQ(f.console.colourAt(y, s), 0) << y;
    }
    for (int y = 1; y <= 19; ++y) EXPECT_EQ(f.console.codeAt(y, s), ' ') << y;
}

TEST(Rows, ARemovedRowWithNothingAboveRedrawsOnlyItself) {
    RowsFixture f;
    // Once turned, the bar fills box row 2, which at piece row 21 is well row 22, in columns 4 to
    // 6.
    f.place(3, 4, 21, 3);
    f.game.piece.matrix = turnedQuarter(f.game.piece.matrix);  // the bar lying in box row 2
    f.fillRow(22, {4, 5, 6});
    f.game.well.at(7, 10) = 4;  // far above an empty row: must not move
    f.land();
    EXPECT_EQ(f.game.rows, 1);
    for (int x = 1; x <= 11; ++x) {
        const int s = wellScreenColumn(f.game.settings, x);
        EXPECT_EQ(f.game.well.at(x, 22), 0) << x;
        EXPECT_EQ(f.console.codeAt(22, s), 219) << x;
        EXPECT_EQ(f.console.colourAt(22, s), 0) << x;
        EXPECT_EQ(f.console.codeAt(21, s), ' ') << x;
    }
    EXPECT_EQ(f.game.well.at(7, 10), 4);
}

TEST(Landing, WithoutARowOnlyTheScoreChanges) {
    GameFixture f(WellSize::Wide);
    f.place(1, 6, 10);
    f.game.rows = 3;
    f.game.level = 0;
    EXPECT_EQ(landPiece(f.game), GameStep::SettleLanding);
    EXPECT_EQ(settleLanding(f.game), GameStep::DealPiece);
    EXPECT_EQ(f.game.score, -5);
    EXPECT_EQ(f.game.rows, 3);
    EXPECT_EQ(f.console.textAt(4, 56, 3), "-5 ");
    EXPECT_TRUE(f.console.tonesPlayed().empty());

    GameFixture g(WellSize::Narrow);
    g.game.selectedCount = 24;
    g.place(1, 3, 10);
    landPiece(g.game);
    settleLanding(g.game);
    // Narrow gives 20 for this piece at level 0, and the full selection adds 5.
    EXPECT_EQ(g.game.score, 25);
}

TEST(EndOfGame, ALandingInTheDealingRowWithoutARowEndsTheGame) {
    GameFixture f;
    f.game.well.at(5, 3) = 6;  // directly below piece 2's lower cube when dealt
    f.random = {pieceDraw(2), colourDraw(9)};
    EXPECT_EQ(testing::runGame(f.game, GameStep::DealPiece), GameStep::GameOver);
    EXPECT_EQ(f.game.piece.row, 1);
    EXPECT_EQ(f.game.well.at(5, 1), 9);
    EXPECT_EQ(f.game.well.at(5, 2), 9);
    EXPECT_EQ(f.console.keysRead(), 0u);  // decided before any key was read
}

TEST(EndOfGame, ALandingInTheDealingRowThatCompletesARowPlaysOn) {
    GameFixture f;
    f.fillRow(2, {5});
    f.game.well.at(5, 3) = 6;
    f.random = {pieceDraw(2), colourDraw(9)};
    // The first deal is performed outside runUntil, as the run is to stop at the next DealPiece.
    EXPECT_EQ(runUntil(f.game, performGameStep(GameStep::DealPiece, f.game), GameStep::DealPiece), GameStep::DealPiece);
    EXPECT_EQ(f.game.rows, 1);
    // The completed row is what sets this landing apart from the one in the test above, which ends
    // in the same dealing row.
    EXPECT_TRUE(f.game.rowCompleted);
    EXPECT_EQ(f.game.well.at(5, 2), 9);  // row 1 moved down into the removed row
    EXPECT_EQ(f.game.well.at(5, 1), 0);
}

}  // namespace
}  // namespace trelk
