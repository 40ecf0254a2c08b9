/*
 * Scripts key presses and idle passes on a memory console and checks how the game's fall counter
 * turns them into drops, and how keys move, drop or end play. A test sets level, counter and piece
 * on a GameFixture, queues input, and runs steps until the script is used up or a chosen step
 * comes next. Game state lasts from one run to the next, so a test can stop one pass short of a
 * drop, check, and then add the deciding pass. Checks made at SettleLanding see the cubes already
 * in the Well, with that step not yet performed.
 */
#include "game/keyboard_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "play_helpers.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using testing::colourDraw;
using testing::GameFixture;
using testing::pieceDraw;
using testing::runGame;
using testing::runUntil;

// Ending at PollKeys shows that the game is still running and waits for input, rather than having
// come to an end step.
void playScripted(GameFixture& f) { EXPECT_EQ(f.play(), GameStep::PollKeys); }

struct IdleCase {
    GameSpeed speed;
    float level;
    int passes;  // idle passes from one automatic drop to the next
};

// The enum value indexes the table, so its order must match GameSpeed. The level is cast to int
// because to_string of a float gives "1.000000", and a point is not allowed in a test name.
std::string idleCaseName(const IdleCase& c) {
    static const char* const speeds[] = {"Slow", "Medium", "Fast"};
    return std::string(speeds[static_cast<int>(c.speed)]) + "Level" + std::to_string(static_cast<int>(c.level));
}
// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of raw bytes.
void PrintTo(const IdleCase& c, std::ostream* os) { *os << idleCaseName(c); }

class IdlePasses : public ::testing::TestWithParam<IdleCase> {};

TEST_P(IdlePasses, DropThePieceOnTheTabledPass) {
    const IdleCase& c = GetParam();
    GameFixture f(WellSize::Standard, c.speed);
    f.game.level = c.level;
    f.place(2, 4, 3);
    // One pass short of the drop: at Medium, level 0, 493 passes of 10 give 4930, still below the
    // threshold of 4935. The next pass gives 4940 and drops the piece.
    f.console.pushIdle(c.passes - 1);
    playScripted(f);
    EXPECT_EQ(f.game.piece.row, 3);
    EXPECT_EQ(f.game.autoDrops, 0);

    f.console.pushIdle(1);
    playScripted(f);
    EXPECT_EQ(f.game.piece.row, 4);
    EXPECT_EQ(f.game.autoDrops, 1);
    EXPECT_EQ(f.game.fallCounter, 0);
    EXPECT_EQ(f.console.idlePassesAccounted(), static_cast<std::size_t>(c.passes));
    EXPECT_EQ(f.console.idleWaits(), 2u);  // the script ran dry one pass short of the drop
}

// Each count is the threshold divided by the idle increment, rounded up. Slow at level 5: 5935 - 5
// * 65 = 5610, and 5610 / 60 = 93.5, so 94 passes.
INSTANTIATE_TEST_SUITE_P(
    Speeds, IdlePasses,
    ::testing::Values(IdleCase{GameSpeed::Slow, 0, 594}, IdleCase{GameSpeed::Medium, 0, 494},
                      IdleCase{GameSpeed::Fast, 0, 394}, IdleCase{GameSpeed::Slow, 1, 294},
                      IdleCase{GameSpeed::Medium, 1, 244}, IdleCase{GameSpeed::Fast, 1, 194},
                      IdleCase{GameSpeed::Slow, 5, 94}, IdleCase{GameSpeed::Medium, 5, 77},
                      IdleCase{GameSpeed::Fast, 5, 61}, IdleCase{GameSpeed::Slow, 9, 54},
                      IdleCase{GameSpeed::Medium, 9, 44}, IdleCase{GameSpeed::Fast, 9, 34}),
    [](const auto& info) { return idleCaseName(info.param); });

// The expected values fit a threshold that loses 65 a level, an idle increment of 10 * (level + 1)
// and a key pass of half that. At speed factor 1.0, level 60 leaves 3935 - 3900 = 35, and level 61
// gives -30.
TEST(PassArithmetic, ThresholdsAndIncrements) {
    EXPECT_EQ(fallThreshold(1.5f, 0), 5935);
    EXPECT_EQ(fallThreshold(1.25f, 0), 4935);
    EXPECT_EQ(fallThreshold(1.0f, 0), 3935);
    EXPECT_EQ(fallThreshold(1.25f, 1), 4870);
    EXPECT_EQ(idleIncrement(3), 40);
    EXPECT_EQ(keyPassIncrement(3), 20);
    // The first levels at which every threshold test drops the piece.
    EXPECT_GT(fallThreshold(1.0f, 60), 0);
    EXPECT_LE(fallThreshold(1.0f, 61), 0);
    EXPECT_GT(fallThreshold(1.25f, 75), 0);
    EXPECT_LE(fallThreshold(1.25f, 76), 0);
    EXPECT_GT(fallThreshold(1.5f, 91), 0);
    EXPECT_LE(fallThreshold(1.5f, 92), 0);
}

TEST(KeyboardPass, BeyondTheLastThresholdEveryTestDrops) {
    GameFixture f(WellSize::Standard, GameSpeed::Fast);
    f.game.level = 61;
    f.place(2, 4, 3);
    // At level 61 the Fast threshold is -30, so even a counter just reset to 0 passes the test.
    // The two empty passes and the down arrow each drop a row: 3 + 3 = 6.
    f.console.pushKeys({Key::none(), keys::down, Key::none(), keys::right});
    playScripted(f);
    EXPECT_EQ(f.game.piece.row, 6);  // the right arrow makes no threshold test
    EXPECT_EQ(f.game.autoDrops, 3);
}

TEST(KeyboardPass, MovesAndARefusedTurnSkipTheThresholdTest) {
    GameFixture f;
    f.game.level = 2;  // key pass +15, T = 4935 - 130 = 4805
    f.place(2, 4, 3);
    f.game.well.at(4, 3) = 1;  // in the box: every turn is refused
    f.game.fallCounter = 4800;
    // The moves cancel out, so the box is back at column 4, over the landed cube, when the turn is
    // tried. The counter ends at 4875, above 4805, yet the piece stays in its row.
    f.console.pushKeys({keys::right, keys::left, keys::up, keys::right, keys::left});
    playScripted(f);
    EXPECT_EQ(f.game.fallCounter, 4800 + 5 * 15);
    EXPECT_EQ(f.game.piece.row, 3);
    EXPECT_EQ(f.console.idleWaits(), 0u);

    // Far above the threshold, the next test still drops one row only.
    f.console.pushIdle(1);
    // The idle pass makes the overdue test. The counter is set to 0 rather than reduced by the
    // threshold, so the surplus is lost and the following pass starts from nothing.
    playScripted(f);
    EXPECT_EQ(f.game.piece.row, 4);
    EXPECT_EQ(f.game.fallCounter, 0);
    f.console.pushIdle(1);
    playScripted(f);
    EXPECT_EQ(f.game.piece.row, 4);
    EXPECT_EQ(f.game.fallCounter, idleIncrement(2));
}

TEST(KeyboardPass, KeysWithoutAnActionAddAKeyPassAndTestTheThreshold) {
    GameFixture f;
    f.place(2, 4, 3);
    f.game.fallCounter = 4930;  // T = 4935 at level 0
    // One key pass at level 0 adds 5, so the counter reaches 4935 exactly. Equality is enough for
    // a drop.
    f.console.pushKeys({keys::down});
    playScripted(f);
    EXPECT_EQ(f.game.piece.row, 4);

    f.console.pushKeys({keys::enter, Key::plain('7'), Key::plain('x'), keys::down});
    playScripted(f);
    // Four key passes of 5 make 20, which also shows that the drop before them reset the counter.
    EXPECT_EQ(f.game.fallCounter, 4 * keyPassIncrement(0));
    EXPECT_EQ(f.game.piece.row, 4);
    EXPECT_EQ(f.game.piece.column, 4);
}

TEST(KeyboardPass, ACompletedTurnCountsLikeAnIdlePassAndTestsTheThreshold) {
    GameFixture f;
    f.game.level = 4;
    f.place(3, 4, 3);
    // At level 4 the threshold is 4675 and the idle increment 50, so the counter starts at 4625. A
    // single key pass of 25 would leave it short.
    f.game.fallCounter = fallThreshold(1.25f, 4) - idleIncrement(4);
    f.console.pushKeys({keys::up});
    playScripted(f);
    EXPECT_EQ(f.game.piece.row, 4);  // the turn's two increments reached T
    EXPECT_EQ(f.game.fallCounter, 0);
}

TEST(KeyboardPass, SoundKeyTogglesAndShowsTheWord) {
    GameFixture f;
    f.place(2, 4, 3);
    f.console.pushKeys({Key::plain('s')});
    playScripted(f);
    EXPECT_FALSE(f.game.soundOn);
    EXPECT_EQ(f.console.textAt(7, 57, 3), "Off");
    EXPECT_EQ(f.console.colourAt(7, 57), 7);
    f.console.pushKeys({Key::plain('S')});
    playScripted(f);
    EXPECT_TRUE(f.game.soundOn);
    // The trailing space matters: "On" alone would leave the last letter of "Off" on the screen.
    EXPECT_EQ(f.console.textAt(7, 57, 3), "On ");
    EXPECT_EQ(f.game.fallCounter, 2 * keyPassIncrement(0));
}

TEST(KeyboardPass, EscQuitsTheGameAndAddsNothing) {
    GameFixture f;
    f.place(2, 4, 3);
    f.game.fallCounter = 100;
    f.console.pushKeys({keys::esc, Key::none()});
    EXPECT_EQ(runGame(f.game, GameStep::PollKeys), GameStep::Quit);
    EXPECT_EQ(f.game.lastKey, keys::esc);
    EXPECT_EQ(f.game.fallCounter, 100);
    // The empty pass queued after Esc is still there, so the game stopped reading input at once.
    EXPECT_EQ(f.console.keysLeft(), 1u);
}

TEST(SpaceDrop, FallsUnseenAndAddsTheLevelBonus) {
    GameFixture f;
    f.game.level = 3;
    f.place(2, 4, 2, 6);  // cubes in box rows 1 and 2 of the middle column
    f.game.fallCounter = 50;
    f.game.score = 100;
    f.console.pushKeys({keys::space});
    // Stopping before SettleLanding lets the test see the new score in the game while its place on
    // the screen is still blank.
    EXPECT_EQ(runUntil(f.game, GameStep::PollKeys, GameStep::SettleLanding), GameStep::SettleLanding);
    EXPECT_EQ(f.game.piece.row, 21);
    EXPECT_EQ(f.game.well.at(5, 21), 6);
    EXPECT_EQ(f.game.well.at(5, 22), 6);
    EXPECT_EQ(f.game.score, 106);
    EXPECT_EQ(f.game.fallCounter, 50);
    EXPECT_EQ(f.console.textAt(4, 56, 4), std::string(4, ' '));  // shown only by the landing
    const int s = wellScreenColumn(f.game.settings, 5);
    // The piece falls from row 2 to row 21 in one step. A cube drawn on the way and not erased
    // would show up in these rows.
    for (int y = 4; y <= 20; ++y) EXPECT_EQ(f.console.codeAt(y, s), ' ') << "row " << y;
    EXPECT_EQ(f.console.colourAt(2, s), 0);
    EXPECT_EQ(f.console.colourAt(21, s), 6);
    EXPECT_EQ(f.console.colourAt(22, s), 6);
}

TEST(SpaceDrop, AtLevelZeroAddsNothingAndOnCubesLandsAtOnce) {
    GameFixture f;
    f.place(2, 4, 10);
    f.game.well.at(5, 12) = 3;  // directly below the lower cube
    f.console.pushKeys({keys::space});
    EXPECT_EQ(runUntil(f.game, GameStep::PollKeys, GameStep::SettleLanding), GameStep::SettleLanding);
    EXPECT_EQ(f.game.piece.row, 10);
    EXPECT_EQ(f.game.score, 0);
}

TEST(FallTest, APieceWithAGapStraddlesALoneCube) {
    GameFixture f;
    f.place(17, 4, 10, 4);  // the X: corners and centre
    // The centre cube stops on row 14, directly above this one, so the box rests at row 13. The
    // lower corners then stand on row 15, on either side of the landed cube.
    f.game.well.at(5, 15) = 2;
    f.console.pushKeys({keys::space});
    runUntil(f.game, GameStep::PollKeys, GameStep::SettleLanding);
    EXPECT_EQ(f.game.piece.row, 13);
    EXPECT_EQ(f.game.well.at(4, 15), 4);
    EXPECT_EQ(f.game.well.at(6, 15), 4);
    EXPECT_EQ(f.game.well.at(5, 14), 4);
    EXPECT_EQ(f.game.well.at(5, 15), 2);
}

struct FloorCase {
    const char* name;
    int piece;
    float restRow;  // the piece row at which its lowest cube stands on row 22
};

class FloorRule : public ::testing::TestWithParam<FloorCase> {};

TEST_P(FloorRule, LandsWhenTheLowestCubeReachesTheLastRow) {
    const FloorCase& c = GetParam();
    // Both ways of falling must obey the same floor rule, so each piece is dropped once with the
    // space key and once by idle passes, in a fresh game.
    for (const bool space : {false, true}) {
        GameFixture f(WellSize::Standard, GameSpeed::Fast);
        f.game.level = 61;  // every idle pass drops a row
        f.place(c.piece, 4, 1, 7);
        if (space) {
            f.console.pushKeys({keys::space});
        } else {
            // More passes than the fall from row 1 needs. The surplus is harmless because the run
            // stops at the landing.
            f.console.pushIdle(30);
        }
        EXPECT_EQ(runUntil(f.game, GameStep::PollKeys, GameStep::SettleLanding), GameStep::SettleLanding);
        EXPECT_EQ(f.game.piece.row, c.restRow) << (space ? "space" : "idle");
        // The box may hang below row 22, but its empty cells must not be written to the Well as
        // cubes.
        for (int x = 0; x < Well::kColumns; ++x)
            for (int y = 23; y < Well::kRows; ++y) EXPECT_EQ(f.game.well.at(x, y), 0);
        int onLastRow = 0;
        for (int x = 1; x <= 11; ++x) onLastRow += f.game.well.at(x, 22) != 0;
        EXPECT_GT(onLastRow, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, FloorRule,
                         ::testing::Values(FloorCase{"TwoCubesHigh", 2, 21}, FloorCase{"EmptyTopRow", 7, 20},
                                           FloorCase{"SingleCube", 1, 21}, FloorCase{"ThreeHigh", 3, 20},
                                           FloorCase{"FullBlock", 12, 20}),
                         test::rowName);

TEST(FallCounter, CarriesOverToTheNextPiece) {
    GameFixture f;
    f.place(2, 4, 2);
    f.game.fallCounter = 4000;
    // The scripted source throws when it runs out, so dealing the next piece may take no more than
    // these two numbers.
    f.random = {pieceDraw(2), colourDraw(1)};
    f.console.pushKeys({keys::space});
    // The space drop leaves the counter at 4000, and 93 passes bring it to 4930, just short of
    // 4935. Had the landing reset it, the drop would need 494 passes instead of 94.
    f.console.pushIdle(93);
    playScripted(f);
    ASSERT_EQ(f.game.piece.row, 2);  // the new piece: one row down on being dealt
    EXPECT_EQ(f.game.autoDrops, 0);
    f.console.pushIdle(1);
    playScripted(f);
    EXPECT_EQ(f.game.autoDrops, 1);
    EXPECT_EQ(f.game.piece.row, 3);
}

}  // namespace
}  // namespace trelk
