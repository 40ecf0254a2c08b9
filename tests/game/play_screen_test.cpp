/*
 * Draws the play screen on an in-memory console and reads back its characters, colours and game
 * values. Each test scripts its keys first, because startPlayScreen draws the screen and then
 * waits at the level prompt: a digit leads to DealPiece, Esc to Quit, and the other keys tried are
 * passed over. A script without an ending key stops the call with KeyScriptExhausted, which one
 * test relies on. The parameterised test checks the geometry of the three well sizes; the others
 * check the settings, the panel and the prompt.
 */
#include "game/play_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "game/texts.h"
#include "play_helpers.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using testing::GameFixture;

constexpr unsigned char kBlock = 219;

// The columns fit together: a wall and a cell are each two screen columns wide, so the cells start
// at leftWall + 2. Narrow starts at 28, and its ninth cell stands at 28 + 2 * 8 = 44, just left of
// the right wall at 46.
struct WellCase {
    const char* name;
    WellSize size;
    int leftWall;          // first screen column of the left wall
    int firstCellColumn;   // screen column of well column 1
    int lastInterior;      // the last interior well column
};

// The plain tests below use the same name without this fixture. They form the suite PlayScreen,
// while the rows here run as Wells/PlayScreen, so GoogleTest does not see one suite with two
// fixtures.
class PlayScreen : public ::testing::TestWithParam<WellCase> {};

TEST_P(PlayScreen, DrawsWallsFloorAndAnEmptyWell) {
    const WellCase& c = GetParam();
    GameFixture f(c.size);
    f.console.pushText("0");
    ASSERT_EQ(startPlayScreen(f.game), GameStep::DealPiece);

    for (int y = 1; y <= 24; ++y)
        for (int s : {c.leftWall, c.leftWall + 1, 46, 47}) {
            EXPECT_EQ(f.console.codeAt(y, s), kBlock) << "row " << y << " column " << s;
            EXPECT_EQ(f.console.colourAt(y, s), 10) << "row " << y << " column " << s;
        }
    for (int y : {23, 24}) {
        for (int s = c.leftWall; s <= 47; ++s) EXPECT_EQ(f.console.codeAt(y, s), kBlock) << y << ", " << s;
        EXPECT_EQ(f.console.codeAt(y, c.leftWall - 1), ' ');
        EXPECT_EQ(f.console.codeAt(y, 48), ' ');
    }
    // 46 - leftWall - 2 is the width of the interior: 18 screen columns for Narrow, nine cells of
    // two.
    for (int y = 1; y <= 22; ++y)
        EXPECT_EQ(f.console.textAt(y, c.leftWall + 2, 46 - c.leftWall - 2), std::string(46 - c.leftWall - 2, ' '));

    EXPECT_EQ(wellScreenColumn(f.game.settings, 1), c.firstCellColumn);
    EXPECT_EQ(wellScreenColumn(f.game.settings, c.lastInterior), 44);
    // wellWidth is one past the last interior column, 10 for Narrow, so a loop over the cells
    // stops before it.
    EXPECT_EQ(f.game.settings.wellWidth, c.lastInterior + 1);
}

INSTANTIATE_TEST_SUITE_P(Wells, PlayScreen,
                         ::testing::Values(WellCase{"Narrow", WellSize::Narrow, 26, 28, 9},
                                           WellCase{"Standard", WellSize::Standard, 22, 24, 11},
                                           WellCase{"Wide", WellSize::Wide, 16, 18, 14}),
                         test::rowName);

TEST(PlayScreen, DerivesTheRatesFromTheSettings) {
    GameFixture f(WellSize::Wide, GameSpeed::Slow, SkillLevel::High);
    f.game.settings = GameSettings{};  // whatever an earlier game left
    f.console.pushText("0");
    startPlayScreen(f.game);
    EXPECT_EQ(f.game.settings.wellWidth, 15);
    EXPECT_EQ(f.game.settings.screenOffset, 10);
    EXPECT_EQ(f.game.settings.speedFactor, 1.5f);
    EXPECT_EQ(f.game.settings.rowsPerLevel, 5);
}

TEST(PlayScreen, ShowsThePanelLegendAndCredits) {
    GameFixture f;
    f.console.pushText("0");
    startPlayScreen(f.game);
    const MemoryConsole& s = f.console;

    EXPECT_EQ(s.textAt(4, 50, 9), "Score: 0 ");
    EXPECT_EQ(s.textAt(5, 50, 9), "Level: 0 ");
    EXPECT_EQ(s.textAt(6, 50, 9), "Rows : 0 ");
    EXPECT_EQ(s.textAt(7, 50, 10), "Sound: On ");
    for (int row = 4; row <= 7; ++row) {
        EXPECT_EQ(s.colourAt(row, 50), 4) << row;
        EXPECT_EQ(s.colourAt(row, 55), 4) << row;
        EXPECT_EQ(s.colourAt(row, 57), 7) << row;
    }
    EXPECT_EQ(s.colourAt(7, 56), 4);  // the blank of "Sound: "

    EXPECT_EQ(s.textAt(9, 50, 5), "Keys:");
    EXPECT_EQ(s.codeAt(10, 51), 24);
    EXPECT_EQ(s.codeAt(11, 51), 27);
    EXPECT_EQ(s.codeAt(11, 52), 26);
    EXPECT_EQ(s.textAt(12, 51, 5), "Space");
    for (int row : {9, 10, 11, 12}) EXPECT_EQ(s.colourAt(row, 51), 14) << row;
    EXPECT_EQ(s.textAt(10, 59, 18), "Rotate cube shapes");
    EXPECT_EQ(s.textAt(11, 59, 22), "Move the cube sideways");
    EXPECT_EQ(s.textAt(12, 59, 14), "Place the cube");
    for (int row : {10, 11, 12}) EXPECT_EQ(s.colourAt(row, 59), 7) << row;
    EXPECT_EQ(s.textAt(13, 50, 21), " Esc     Quit to DOS ");
    EXPECT_EQ(s.colourAt(13, 51), 14);

    EXPECT_EQ(s.textAt(21, 50, kVersionLine.size()), kVersionLine);
    EXPECT_EQ(s.textAt(22, 50, kCreditLine.size()), kCreditLine);
    EXPECT_EQ(s.colourAt(21, 50), 7);
    EXPECT_EQ(s.colourAt(22, 50), 7);
    EXPECT_EQ(s.textAt(25, 1, 80), std::string(80, ' '));
    EXPECT_FALSE(s.screen().cursorVisible());
}

TEST(PlayScreen, ShowsTheCurrentValuesAndSoundOff) {
    GameFixture f;
    f.game.soundOn = false;  // switched off in an earlier game of the run
    f.game.score = -15;
    f.game.rows = 12;
    f.console.pushText("0");
    startPlayScreen(f.game);
    // Column 56 is the place of the sign: a minus stands there, or a blank as before 12.
    EXPECT_EQ(f.console.textAt(4, 56, 4), "-15 ");
    EXPECT_EQ(f.console.textAt(6, 56, 4), " 12 ");
    EXPECT_EQ(f.console.textAt(7, 57, 3), "Off");
}

TEST(PlayScreen, KeysWithoutAMeaningLeaveThePromptWaiting) {
    GameFixture f;
    f.game.level = 4;
    f.console.pushKeys({Key::plain('a'), Key::plain('Z'), keys::space, keys::enter, keys::up, keys::left,
                        keys::right, keys::down, Key::extended('5'), Key::none()});
    // The script holds no ending key, so the exception shows that the prompt took none of these
    // for an answer, not even the extended key with the code of '5'.
    EXPECT_THROW(startPlayScreen(f.game), KeyScriptExhausted);
    EXPECT_EQ(f.console.textAt(17, 50, 19), "Choose level (0-9)?");
    EXPECT_EQ(f.console.colourAt(17, 50), 7);
    EXPECT_EQ(f.game.level, 4);
    EXPECT_EQ(f.console.textAt(5, 56, 3), " 4 ");
    EXPECT_EQ(f.console.pausesTaken(Pause::UntilKey), 1u);  // the pass with no key
}

TEST(PlayScreen, ADigitChoosesTheLevelAndClearsThePrompt) {
    for (const char digit : {'0', '7', '9'}) {
        GameFixture f;
        f.console.pushKeys({Key::plain('x'), keys::up, Key::plain(static_cast<unsigned char>(digit))});
        EXPECT_EQ(startPlayScreen(f.game), GameStep::DealPiece);
        EXPECT_EQ(f.game.level, digit - '0');
        EXPECT_EQ(f.console.textAt(5, 56, 3), std::string(" ") + digit + " ");
        EXPECT_EQ(f.console.colourAt(5, 57), 7);
        // The prompt has 19 characters; the blanks are checked a little beyond its end.
        EXPECT_EQ(f.console.textAt(17, 50, 25), std::string(25, ' '));
        EXPECT_EQ(f.console.keysLeft(), 0u);
    }
}

TEST(PlayScreen, EscAtThePromptQuitsWithoutAGame) {
    GameFixture f;
    f.console.pushKeys({Key::plain('q'), keys::esc, Key::plain('5')});
    EXPECT_EQ(startPlayScreen(f.game), GameStep::Quit);
    EXPECT_EQ(f.game.lastKey, keys::esc);
    EXPECT_EQ(f.game.level, 0);
    // Esc ends the wait at once: the '5' behind it stays queued, the level is untouched and the
    // prompt is not cleared.
    EXPECT_EQ(f.console.keysLeft(), 1u);
    EXPECT_EQ(f.console.textAt(17, 50, 19), "Choose level (0-9)?");
}

}  // namespace
}  // namespace trelk
