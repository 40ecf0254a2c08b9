/*
 * Shows the farewell on an in-memory console with scripted keys, both directly through
 * showFarewell and through runProgram from earlier steps, then reads back text, colours and
 * cursor. The first words take the colour in force while the program's name has its own, so row 1
 * tells which way the player came. A script that runs out throws KeyScriptExhausted, which is how
 * a wait without end is tested.
 */
#include "flow/farewell.h"

#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using testing::blanks;
using testing::colourRuns;
using testing::coloursAt;
using testing::HeadlessRun;

std::string rowText(const MemoryConsole& console, int row) {
    std::string text = console.textAt(row, 1, kScreenColumns);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text goes
    // and the row compares equal to "".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(Farewell, ThanksThePlayerAndWaitsForAKey) {
    HeadlessRun h;
    h.console.locate(5, 5);
    h.console.write("what was on screen");
    h.console.setColour(7);
    // The two empty reads must each cost one more pause and not end the screen; the arrow key then
    // does, as a key of any kind should.
    h.console.pushKeys({Key::none(), Key::none(), keys::up});
    EXPECT_EQ(showFarewell(h.run), Step::Exit);
    EXPECT_EQ(h.console.keysLeft(), 0u);
    EXPECT_EQ(h.console.pausesTaken(Pause::UntilKey), 2u);

    const std::vector<std::string> expected{
        "Thank you for playing Trelk.",
        "", "", "", "", "",
        blanks(17) + std::string(kAddressLines[0]),
        blanks(17) + std::string(kAddressLines[1]),
        blanks(17) + std::string(kAddressLines[2]),
        "",
        "The author has made every attempt to make this program bug free and",
        "enjoyable; he is not responsible for any damage, intentional or not,",
        "that comes from using this program.",
        "",
        "Why not pass Trelk around to your friends and give them a chance",
        "to play and enjoy it too....",
        "", "", "", "", "", "", "", "", ""};
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(rowText(h.console, row), expected[row - 1]) << "row " << row;
    EXPECT_EQ(coloursAt(h.console, 1, 1, 29), colourRuns({{21, 7}, {8, 2}}));
    EXPECT_EQ(h.console.colourAt(11, 1), 7);
    EXPECT_EQ(h.console.colourAt(7, 18), 7);
    EXPECT_EQ(h.console.screen().cursorRow(), 21) << "one more line after the key";
}

TEST(Farewell, DoesNotEndBeforeAKey) {
    HeadlessRun h;
    h.console.pushIdle(50);
    EXPECT_THROW(showFarewell(h.run), KeyScriptExhausted);
    EXPECT_EQ(h.console.textAt(1, 1, 21), "Thank you for playing");
}

struct EntryColourCase {
    const char* name;
    int colourInForce;  // what the screen before left; 0: the quit path's own
    int firstWords;
};

class FarewellColour : public ::testing::TestWithParam<EntryColourCase> {};

TEST_P(FarewellColour, FirstWordsShowInTheColourInForce) {
    const EntryColourCase& c = GetParam();
    HeadlessRun h;
    Step first = Step::Farewell;
    // This case starts one step earlier, at QuitGame, with colour 9 set beforehand: white on the
    // farewell then proves that the quit path sets its own colour.
    if (c.colourInForce == 0) {
        h.console.setColour(9);
        h.run.game.lastKey = keys::esc;
        first = Step::QuitGame;
    } else {
        h.console.setColour(c.colourInForce);
    }
    h.console.pushKey(Key::plain('x'));
    runProgram(h.run, first);
    // The 22nd cell is the blank before the name, already in the name's colour 2, so the check
    // also fixes where the colour changes.
    EXPECT_EQ(coloursAt(h.console, 1, 1, 22), colourRuns({{21, c.firstWords}, {1, 2}}));
}

INSTANTIATE_TEST_SUITE_P(Entries, FarewellColour, ::testing::Values(
    EntryColourCase{"QuitPathIsWhite", 0, 15},
    EntryColourCase{"AfterPlayAgainIsLightGrey", 7, 7},
    EntryColourCase{"ConfigurationGridIsLightBlue", 9, 9}),
    test::rowName);

TEST(Farewell, EscAtAMenuClearsAndSaysFarewellInWhite) {
    HeadlessRun h;
    h.run.playerName = "ab";
    h.console.pushKeys({keys::esc, Key::plain('x')});
    runProgram(h.run, Step::ReturningPlayerMenu);
    EXPECT_EQ(rowText(h.console, 1), "Thank you for playing Trelk.");
    EXPECT_EQ(rowText(h.console, 2), "") << "the menu is gone";
    EXPECT_EQ(h.console.colourAt(1, 1), 15);
    EXPECT_EQ(h.files.contents("trelk.HIS"), std::nullopt) << "nothing is saved on the way out";
}

TEST(Farewell, AfterNoTheFirstWordsAreLightGrey) {
    HeadlessRun h;
    // Without rows the game cannot enter the table, so the answer N has nothing to save.
    h.run.game.rows = 0;
    h.console.pushIdle(15);
    h.console.pushKeys({Key::plain('n'), Key::plain('x')});
    runProgram(h.run, Step::HighScores);
    EXPECT_EQ(rowText(h.console, 1), "Thank you for playing Trelk.");
    EXPECT_EQ(h.console.colourAt(1, 1), 7);
    EXPECT_EQ(rowText(h.console, 20), "") << "the table is gone";
}

}  // namespace
}  // namespace trelk
