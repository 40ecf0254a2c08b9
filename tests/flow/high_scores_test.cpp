/*
 * Tests the scores table from a finished game to the file on disk: finding a place, entering it,
 * drawing the end-of-game screen, saving after N, and parsing what a file holds. The title step
 * loads the table and notes in the run what kind of file it found; the high score step enters the
 * game, asks the question and, on N, reads the file again under a lock and writes it. What goes
 * wrong in a save is kept in the run's exit status and message and shown by the farewell. Stores
 * in memory, on disk and with made-up failures stand behind the same FileStore interface.
 */
#include "flow/high_scores.h"

#include <cmath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using namespace std::string_literals;

using testing::allInColour;
using testing::blanks;
using testing::HeadlessRun;
using testing::tableOf;

// Three lines to a place: name, rows, score. A number is written with a blank where a minus sign
// would go and another blank after it, so zero is " 0 ".
std::string emptyPlaces(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "<Empty>\r\n 0 \r\n 0 \r\n";
    return text;
}

// Takes the numbers as text and adds only the line ends, so callers supply the blanks themselves
// and can also build places with broken numbers.
std::string place(std::string_view name, std::string_view rows, std::string_view score) {
    return std::string(name) + "\r\n" + std::string(rows) + "\r\n" + std::string(score) + "\r\n";
}

std::string testData(std::string_view file) {
    // Without the variable the test is marked failed but goes on in the current directory. A file
    // that cannot be opened gives an empty string, so the comparison fails and nothing crashes.
    const char* directory = std::getenv("TRELK_TEST_DATA");
    EXPECT_NE(directory, nullptr);
    // Binary mode, because the comparison is byte for byte and the line ends are part of it.
    std::ifstream in(std::filesystem::path(directory ? directory : ".") / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Places 1 to 10 named P1 to P10 with scores 1000 down to 100. (append, not
// "P" + text: GCC 12 warns falsely of overlapping copies on that in Release.)
HighScoreTable fullTable() {
    HighScoreTable table{};
    for (int i = 0; i < 10; ++i)
        table[i] = HighScoreEntry{std::string("P").append(std::to_string(i + 1)), 5, static_cast<float>(1000 - 100 * i)};
    return table;
}

// The end-of-game step with the question answered at once.
void pushAnswer(MemoryConsole& console, Key answer) {
    // The empty reads let the step find that no key is left over from the game; an answer pushed
    // without them would be thrown away as type-ahead.
    console.pushIdle(15);
    console.pushKey(answer);
}

// ---- entering a game ----

struct EntryCase {
    const char* name;
    bool fullTable;
    float rows;
    float score;
    int place;  // 0: does not qualify
    std::vector<std::string> namesAfter;
};

class EnteringAGame : public ::testing::TestWithParam<EntryCase> {};

// Finds the place first and enters the game only if there is one, as the two functions are meant
// to be used together: enterInTable does not decide whether a game qualifies.
TEST_P(EnteringAGame, TakesItsPlaceAndMovesTheOthersDown) {
    const EntryCase& c = GetParam();
    HighScoreTable table = c.fullTable ? fullTable() : emptyHighScoreTable();
    const std::optional<int> found = placeFor(table, c.rows, c.score);
    // The assertion stops the test here, so a wrong place never reaches enterInTable and the names
    // below are not compared after a false start.
    ASSERT_EQ(found.value_or(0), c.place);
    if (found) enterInTable(table, *found, "new", c.rows, c.score);
    std::vector<std::string> names;
    for (const HighScoreEntry& entry : table) names.push_back(entry.name);
    EXPECT_EQ(names, c.namesAfter);
    if (found) {
        // Places count from 1 and the array from 0. The name went in as "new" and must be stored
        // in capitals.
        EXPECT_EQ(table[*found - 1], (HighScoreEntry{"NEW", c.rows, c.score}));
    }
}

const std::vector<std::string> kFullNames{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10"};
const std::vector<std::string> kEmptyNames(10, "<Empty>");

// A game must beat place ten, not equal it: 100 against P10's 100 stays out and 101 takes place
// 10. Above that a tie wins: 700 equals P4 and goes in at place 4, pushing P4 down. An empty place
// scores 0, so by the same rule a score of 0 or less cannot enter an empty table. No score helps a
// game without rows.
INSTANTIATE_TEST_SUITE_P(Games, EnteringAGame, ::testing::Values(
    EntryCase{"EmptyTableFirstGame",  false, 1, 10, 1, {"NEW", "<Empty>", "<Empty>", "<Empty>", "<Empty>",
                                                        "<Empty>", "<Empty>", "<Empty>", "<Empty>", "<Empty>"}},
    EntryCase{"EmptyTableZeroScore",  false, 4, 0, 0, kEmptyNames},
    EntryCase{"EmptyTableNegative",   false, 4, -35, 0, kEmptyNames},
    EntryCase{"NoRowsNeverEnter",     false, 0, 99999, 0, kEmptyNames},
    EntryCase{"EqualToPlaceTen",      true, 9, 100, 0, kFullNames},
    EntryCase{"JustAbovePlaceTen",    true, 9, 101, 10, {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "NEW"}},
    EntryCase{"TieGoesAbove",         true, 9, 700, 4, {"P1", "P2", "P3", "NEW", "P4", "P5", "P6", "P7", "P8", "P9"}},
    EntryCase{"BetweenTwoPlaces",     true, 9, 650, 5, {"P1", "P2", "P3", "P4", "NEW", "P5", "P6", "P7", "P8", "P9"}},
    EntryCase{"TieWithTheBest",       true, 9, 1000, 1, {"NEW", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}},
    EntryCase{"NewBest",              true, 9, 5000, 1, {"NEW", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9"}}),
    test::rowName);

// The second call enters at place 1 again and moves the first entry to table[1]. Of its 20 letters
// 15 remain, up to O; characters that are not letters pass unchanged.
TEST(EnteringAGame, TheTypedNameIsCutToFifteenAndUpperCased) {
    HighScoreTable table{};
    enterInTable(table, 1, "abcdefghijklmnopqrst", 1, 10);
    enterInTable(table, 1, "aB-c9z", 1, 20);
    EXPECT_EQ(table[1].name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(table[0].name, "AB-C9Z");
}

// ---- the end-of-game screen ----

TEST(EndOfGameScreen, CongratulatesAQualifyingGameAndShowsTheTable) {
    HeadlessRun h;
    h.run.highScores = tableOf({{"ANN", 40, 5000}, {"BOB", 30, 4000}});
    h.run.playerName = "abc";
    h.run.game.rows = 12;
    h.run.game.score = 3450;
    // Text from the game on a row the scores screen does not use: it must be gone afterwards,
    // which shows that the whole screen is cleared first.
    h.console.locate(22, 10);
    h.console.write("left over from play");
    h.console.pushIdle(15);
    EXPECT_THROW(showHighScores(h.run), KeyScriptExhausted);  // still at the question
    const MemoryConsole& screen = h.console;

    // 28 blanks, 20 letters and 32 blanks fill the 80 columns, so the title stands in columns 29
    // to 48 and nothing else is on its row.
    EXPECT_EQ(screen.textAt(1, 1, 80), blanks(28) + "Trelk Top 10 Scorers" + blanks(32));
    EXPECT_TRUE(allInColour(screen, 1, 29, 20, 15));
    EXPECT_EQ(screen.textAt(5, 5, 66), "Rank   Name" + blanks(34) + "Rows" + blanks(12) + "Score");
    EXPECT_TRUE(allInColour(screen, 5, 5, 4, 14));
    EXPECT_TRUE(allInColour(screen, 5, 12, 4, 14));
    EXPECT_TRUE(allInColour(screen, 5, 50, 4, 14));
    EXPECT_TRUE(allInColour(screen, 5, 66, 5, 14));

    // Counted from column 5: the name starts at column 12, the rows fill columns 49 to 52 and the
    // score columns 65 to 74, both set to the right. The colour checks further down use the same
    // columns.
    EXPECT_EQ(screen.textAt(6, 5, 70), " 1     ANN" + blanks(34) + "  40" + blanks(12) + "     5,000");
    EXPECT_EQ(screen.textAt(7, 5, 70), " 2     BOB" + blanks(34) + "  30" + blanks(12) + "     4,000");
    EXPECT_EQ(screen.textAt(8, 5, 70), " 3     ABC" + blanks(34) + "  12" + blanks(12) + "     3,450");
    EXPECT_EQ(screen.textAt(9, 1, 80), blanks(4) + " 4     <Empty>" + blanks(62));
    EXPECT_EQ(screen.textAt(15, 5, 14), " 10    <Empty>");
    EXPECT_TRUE(allInColour(screen, 6, 5, 3, 7));
    // Only the name in first place is bright. The game just entered, ABC in place 3, gets no
    // colour of its own.
    EXPECT_TRUE(allInColour(screen, 6, 12, 3, 15));
    EXPECT_TRUE(allInColour(screen, 7, 12, 3, 7));
    EXPECT_TRUE(allInColour(screen, 8, 12, 3, 7));
    EXPECT_TRUE(allInColour(screen, 6, 49, 4, 7));
    EXPECT_TRUE(allInColour(screen, 6, 65, 10, 7));

    EXPECT_EQ(screen.textAt(18, 1, 80), blanks(4) + "Congratulations on capturing the #3 position!" + blanks(31));
    EXPECT_TRUE(allInColour(screen, 18, 5, 45, 7));
    EXPECT_EQ(screen.textAt(20, 1, 80), blanks(4) + "Play again  (Y/N)?" + blanks(58));
    EXPECT_TRUE(allInColour(screen, 20, 5, 18, 7));
    EXPECT_EQ(screen.textAt(22, 10, 19), blanks(19));
    EXPECT_TRUE(h.run.tableChanged);
    EXPECT_TRUE(h.run.gameQualified);
}

// A number too wide for its field is printed in full with a percent sign before it, not cut. The
// game has a score that would take place 2, but no rows, so the table must stay as it was.
TEST(EndOfGameScreen, ShowsHowANonQualifyingGameFaredAndMarksTooWideNumbers) {
    HeadlessRun h;
    h.run.highScores = tableOf({{"HUGE", 12345, 100000000}});
    h.run.playerName = "abc";
    h.run.game.rows = 0;
    h.run.game.score = 1000000;
    EXPECT_THROW(showHighScores(h.run), KeyScriptExhausted);

    // The rows overflow by two characters, so the gap shrinks from 12 blanks to 10: the score
    // still starts at column 65 instead of being pushed to the right.
    EXPECT_EQ(h.console.textAt(6, 49, 28), "%12345" + blanks(10) + "%100,000,000");
    // This line has its own layout: the rows start at column 50, not 49, and a score of one
    // million, nine characters with its commas, is already too wide.
    EXPECT_EQ(h.console.textAt(18, 1, 80),
              blanks(4) + "How you fared this game" + blanks(22) + "  0" + blanks(12) + "%1,000,000" + blanks(6));
    EXPECT_TRUE(allInColour(h.console, 18, 5, 23, 7));
    EXPECT_TRUE(allInColour(h.console, 18, 50, 3, 7));
    EXPECT_TRUE(allInColour(h.console, 18, 65, 10, 7));
    EXPECT_EQ(h.run.highScores, tableOf({{"HUGE", 12345, 100000000}}));
    EXPECT_FALSE(h.run.tableChanged);
    EXPECT_FALSE(h.run.gameQualified);
}

// HUGE is dropped when the file is parsed, so WIDE moves up to place 1. WIDE shows 9999998976
// because that is the float nearest to 9.999999E+09; floats of this size lie 1024 apart. Even at
// this width both numbers must end before column 80, or the rows below would move.
TEST(EndOfGameScreen, NumbersFromAFileStayOnTheirRows) {
    HeadlessRun h;
    h.run.highScores = parseHighScores(place("HUGE", " 1E+30 ", " 3.4E+38 ") +
                                       place("WIDE", " 9.999999E+09 ", " 9.999999E+09 ") + place("NEXT", " 1 ", " 1 "));
    h.run.game.rows = 0;
    EXPECT_THROW(showHighScores(h.run), KeyScriptExhausted);
    EXPECT_EQ(h.console.textAt(6, 1, 80),
              blanks(4) + " 1 " + blanks(4) + "WIDE" + blanks(33) + "%9999998976" + blanks(5) + "%9,999,998,976  ");
    EXPECT_EQ(h.console.textAt(7, 1, 15), blanks(4) + " 2 " + blanks(4) + "NEXT");
    EXPECT_EQ(h.console.textAt(8, 1, 80), blanks(4) + " 3 " + blanks(4) + "<Empty>" + blanks(62));
}

// ROWS has rows but a score of 0, and SCORE a score but no rows. One missing value is enough to
// leave out both numbers, while the name is still shown.
TEST(EndOfGameScreen, AnEntryWithNoRowsOrNoScoreShowsNoNumbers) {
    HeadlessRun h;
    h.run.highScores = tableOf({{"ROWS", 7, 0}, {"SCORE", 0, -40}});
    h.run.game.rows = 0;
    EXPECT_THROW(showHighScores(h.run), KeyScriptExhausted);
    EXPECT_EQ(h.console.textAt(6, 12, 69), "ROWS" + blanks(65));
    EXPECT_EQ(h.console.textAt(7, 12, 69), "SCORE" + blanks(64));
}

// As many as the terminal's type-ahead holds, past the 15 of a PC's keyboard.
TEST(EndOfGameScreen, NoKeyStillWaitingFromTheGameAnswers) {
    HeadlessRun h;
    h.run.game.rows = 2;
    h.run.game.score = 90;
    // Both spellings of N alternate, so any leftover key taken for the answer would end in
    // Farewell and a save. The test expects the y that comes after the first empty read.
    for (int i = 0; i < 32; ++i) h.console.pushKey(Key::plain(i % 2 ? 'n' : 'N'));
    // Once the waiting keys are gone, an extended key, a wrong letter and a further empty read
    // leave the question standing until y comes.
    h.console.pushKeys({Key::none(), Key::extended(21), Key::plain('x'), Key::none(), Key::plain('y')});
    EXPECT_EQ(showHighScores(h.run), Step::ReturningPlayerMenu);
    EXPECT_EQ(h.console.keysLeft(), 0u);
}

// Goes through two steps, since the answer Y and the new game are not one: HighScores returns to
// the menu step, which goes on to PlayGame by itself because menuChoice still holds P. Scores,
// level and Well must be empty by then, while the settings and the sound switch are kept.
TEST(EndOfGameScreen, YesKeepsTheTableAndStartsTheNextGameAtOnceWithTheSameSettings) {
    HeadlessRun h;
    h.run.playerName = "ab";
    h.run.menuChoice = Key::plain('P');
    h.run.configuration.wellSize = WellSize::Narrow;
    h.run.configuration.gameSpeed = GameSpeed::Slow;
    h.run.configuration.skillLevel = SkillLevel::Low;
    h.run.configuration.selected.fill(1);
    Game& game = h.run.game;
    game.wellSize = WellSize::Narrow;
    game.gameSpeed = GameSpeed::Slow;
    game.skillLevel = SkillLevel::Low;
    game.selection = h.run.configuration.selected;
    game.rows = 4;
    game.score = 777;
    game.level = 3;
    game.soundOn = false;
    // Cells in a corner, in the middle and in the opposite corner, so a reset of only part of the
    // Well would be seen.
    game.well.at(1, 1) = 5;
    game.well.at(14, 22) = 9;
    game.well.at(20, 24) = 3;
    pushAnswer(h.console, Key::plain('y'));

    ASSERT_EQ(perform(Step::HighScores, h.run), Step::ReturningPlayerMenu);
    ASSERT_EQ(perform(Step::ReturningPlayerMenu, h.run), Step::PlayGame);  // no menu, no key
    EXPECT_EQ(h.console.keysLeft(), 0u);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.rows, 0);
    EXPECT_EQ(game.level, 0);
    // All 20 by 24 cells are checked, although the game is set to the narrow Well: nothing may
    // stay behind outside the part in play.
    for (int x = 1; x <= 20; ++x)
        for (int y = 1; y <= 24; ++y) ASSERT_EQ(game.well.at(x, y), 0) << x << "," << y;
    EXPECT_EQ(game.wellSize, WellSize::Narrow);
    EXPECT_EQ(game.gameSpeed, GameSpeed::Slow);
    EXPECT_EQ(game.skillLevel, SkillLevel::Low);
    EXPECT_EQ(game.selection, h.run.configuration.selected);
    EXPECT_FALSE(game.soundOn) << "the sound switch lives for the run";
    // The entry holds the rows and score from before the reset, so the game must be entered in the
    // table before its numbers are cleared.
    EXPECT_EQ(h.run.highScores[0], (HighScoreEntry{"AB", 4, 777}));
    EXPECT_TRUE(h.run.tableChanged);
    EXPECT_EQ(h.files.contents("trelk.HIS"), std::nullopt) << "nothing is written before the final N";
}

TEST(EndOfGameScreen, AfterYesTheNextGameSeesTheEntryJustMade) {
    HeadlessRun h;
    h.run.playerName = "ab";
    h.run.game.rows = 4;
    h.run.game.score = 777;
    pushAnswer(h.console, Key::plain('y'));
    ASSERT_EQ(showHighScores(h.run), Step::ReturningPlayerMenu);

    // The second game is set up by hand. Its 50 points lie below the 777 just entered, so it takes
    // place 2, and place 1 must still show the first game.
    h.run.game.rows = 1;
    h.run.game.score = 50;
    EXPECT_THROW(showHighScores(h.run), KeyScriptExhausted);
    EXPECT_EQ(h.console.textAt(6, 5, 70), " 1     AB" + blanks(35) + "   4" + blanks(12) + "       777");
    EXPECT_EQ(h.console.textAt(7, 5, 9), " 2     AB");
    EXPECT_EQ(h.console.textAt(18, 5, 45), "Congratulations on capturing the #2 position!");
}

// ---- saving ----

TEST(SavingScores, NoWritesTheTableByteForByte) {
    HeadlessRun h;
    // The file is put under one spelling and read back under another; the store finds a name
    // whatever its case, so the save must not add a second file.
    h.files.put("trelk.his", "");
    h.run.playerName = "abc";
    h.run.game.rows = 12;
    h.run.game.score = 3450;
    pushAnswer(h.console, Key::plain('N'));
    EXPECT_EQ(showHighScores(h.run), Step::Farewell);
    EXPECT_EQ(h.files.contents("trelk.HIS"), testData("scores_one_game.his"));
    EXPECT_EQ(h.console.textAt(20, 5, 18), blanks(18)) << "the screen is cleared for the farewell";
    // The farewell's first words take the colour in force, so the step has to leave light grey
    // behind after it clears the screen.
    EXPECT_EQ(h.console.colour(), 7);
    EXPECT_EQ(h.run.exitStatus, 0);
}

// Two entries and eight empty places make ten, three lines each. In a negative number the minus
// sign takes the place of the leading blank: "-5 ", not " -5 ".
TEST(SavingScores, TheFileHoldsThirtyLinesInTheDefaultNumberForm) {
    const std::string text = highScoresFileText(tableOf({{"ABC", 12, 3450}, {"NEG", 1, -5}}));
    EXPECT_EQ(text, place("ABC", " 12 ", " 3450 ") + place("NEG", " 1 ", "-5 ") + emptyPlaces(8));
}

// A score is written with at most seven digits, so 12345678 becomes 1.234568E+07 and reads back as
// 12345680. The loss happens once: writing the table that was read gives the same text, so saving
// again and again does not change a score further.
TEST(SavingScores, TenMillionAndMoreGoesInTheExponentFormAndComesBackAsShown) {
    const HighScoreTable table = tableOf({{"BIG", 2000, 12345678}, {"TEN", 900, 10000000}});
    const std::string text = highScoresFileText(table);
    EXPECT_EQ(text, place("BIG", " 2000 ", " 1.234568E+07 ") + place("TEN", " 900 ", " 1E+07 ") + emptyPlaces(8));
    const HighScoreTable back = parseHighScores(text);
    EXPECT_EQ(back[0].score, 12345680.0f);
    EXPECT_EQ(back[1].score, 10000000.0f);
    EXPECT_EQ(highScoresFileText(back), text);
}

TEST(SavingScores, NoWithoutANewEntryLeavesTheFileUntouched) {
    HeadlessRun h;
    // Not the form the game writes: any rewrite would show.
    const std::string old = "ANN\n 40 \n 5000\nBOB\n 30 \n 4000\n";
    h.files.put("TRELK.HIS", old);
    h.console.pushKey(Key::plain('x'));
    // The title step loads the file into the run, as at a real start, so the save that is skipped
    // would have had a proper table to write.
    ASSERT_EQ(perform(Step::TitleScreen, h.run), Step::AskInitials);
    // 9000 would be the best score, but a game without rows never enters, so the table has not
    // changed and N must not write.
    h.run.game.rows = 0;
    h.run.game.score = 9000;
    pushAnswer(h.console, Key::plain('n'));
    EXPECT_EQ(showHighScores(h.run), Step::Farewell);
    EXPECT_EQ(h.files.contents("trelk.his"), old);
}

// A save that fails keeps what the file held, still says farewell, and ends
// with a failure that says what was lost: the old scores are mentioned only
// where there were some.
struct FailedSaveCase {
    const char* name;
    // Whether scores were on file before the run; the last part of the message depends on it.
    bool oldTable;
    const char* message;
};

class FailedSave : public ::testing::TestWithParam<FailedSaveCase> {};

TEST_P(FailedSave, KeepsTheFileShowsTheFarewellAndEndsWithAFailure) {
    const FailedSaveCase& row = GetParam();
    HeadlessRun h;
    const std::string old = place("ANN", " 40 ", " 5000 ") + emptyPlaces(9);
    // The table is put into the run directly, since this test starts at HighScores and does not
    // pass the title step that would load it.
    if (row.oldTable) {
        h.files.put("trelk.HIS", old);
        h.run.highScores = parseHighScores(old);
    }
    h.files.failWrites("No space left on device");
    h.run.playerName = "abc";
    h.run.game.rows = 3;
    h.run.game.score = 300;
    pushAnswer(h.console, Key::plain('n'));
    h.console.pushKey(Key::plain('x'));  // the farewell's key

    // Runs on from the scores through the farewell to the exit, so the failed save has to travel
    // in the run from one step to the next.
    runProgram(h.run, Step::HighScores);
    EXPECT_EQ(h.console.keysLeft(), 0u);
    EXPECT_EQ(h.console.textAt(1, 1, 29), "Thank you for playing Trelk. ");
    EXPECT_EQ(h.files.contents("trelk.HIS"), row.oldTable ? old : "");  // none is left behind empty
    EXPECT_EQ(h.run.exitStatus, 1);
    EXPECT_EQ(h.run.exitMessage, row.message);
    // Told while the player still looks: the farewell's last row.
    EXPECT_EQ(h.console.textAt(25, 1, 41), "Scores not saved: No space left on device");
}

INSTANTIATE_TEST_SUITE_P(
    SavingScores, FailedSave,
    ::testing::Values(FailedSaveCase{"OverOldScores", true,
                                     "trelk: the scores file trelk.HIS could not be written (No space left on "
                                     "device); this run's scores were not saved, the old ones are kept"},
                      FailedSaveCase{"WithNoFileBefore", false,
                                     "trelk: the scores file trelk.HIS could not be written (No space left on "
                                     "device); this run's scores were not saved"}),
    test::rowName);

// The memory store, whose lock another run may hold; the console's clock
// goes on by a second at each attempt, as the terminal's goes on while the
// save waits. What the last row showed at each attempt is kept.
class WaitingFiles final : public FileStore {
public:
    // Keeps a reference, so the console has to outlive the store.
    explicit WaitingFiles(MemoryConsole& console) : console(console) {}
    Found look(std::string_view name) override { return files.look(name); }
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override {
        return files.read(name, maxBytes);
    }
    std::optional<std::vector<std::string>> readLines(std::string_view name, LineLimits limits) override {
        return files.readLines(name, limits);
    }
    WriteResult replace(std::string_view name, std::string_view bytes) override {
        // Noted at the moment of writing: after the save the lock is released, and the test could
        // no longer tell whether it had been held.
        savedUnderLock = files.locked();
        return files.replace(name, bytes);
    }
    std::unique_ptr<Lock> tryLockForSaving(std::string_view name) override {
        // The row is read before the try, so the first element shows the screen before any waiting
        // text, and each later one what the player saw while waiting for that try.
        lastRow.push_back(console.textAt(25, 1, 67));
        std::unique_ptr<Lock> lock = files.tryLockForSaving(name);
        // The clock counts the seconds of a day and starts again at 86400, so 86399 is followed by
        // 0.
        console.setClock(std::fmod(console.clock() + 1, 86400.0f));
        return lock;
    }

    MemoryConsole& console;
    MemoryFileStore files;
    std::vector<std::string> lastRow;
    bool savedUnderLock = false;
};

struct LockWaitCase {
    const char* name;
    int busyAttempts;        // another run holds the lock for so many attempts
    // What the lock does once the busy attempts are used up: Held means that this run gets it,
    // Unavailable that it cannot be had at all.
    LockState then;
    const char* reason;      // of an Unavailable lock
    float clockAtStart;
    bool escDuringTheWait;
    // Counts the try that ends the wait as well: after three busy attempts the fourth succeeds, so
    // it is 4.
    int attempts;            // the lock attempts made in all
    // Apart from underLock, because a save can also go through without the lock.
    bool saved;
    bool underLock;
    int exitStatus;
    const char* farewellRow; // what the farewell's last row says
    const char* message;     // the line for standard error
    // Lets the test framework print a case by its name in a failure message, and not as the raw
    // bytes of the struct.
    friend void PrintTo(const LockWaitCase& c, std::ostream* os) { *os << c.name; }
};

class LockWait : public ::testing::TestWithParam<LockWaitCase> {};

// The wait for another run's lock shows in the last row and ends when the
// lock is let go, at Esc, or by itself after 10 s (the clock's midnight
// counts for no jump); a lock that cannot be had at all lets the save go
// on. Saved or not, the farewell and the line after the game say which.
TEST_P(LockWait, ShowsTheWaitAndEndsItWithinTheBound) {
    const LockWaitCase& row = GetParam();
    // The store refers to the console and the run to all three, so they are made in this order and
    // destroyed in the reverse one.
    MemoryConsole console;
    SeededRandom random{1};
    WaitingFiles files(console);
    trelk::Run run{console, random, files};
    const std::string old = place("ANN", " 40 ", " 5000 ") + emptyPlaces(9);
    // Goes to the inner store, so that setting up the file passes by the recording calls.
    files.files.put("trelk.HIS", old);
    run.highScores = parseHighScores(old);
    files.files.holdLockElsewhere(row.busyAttempts, row.then, row.reason);
    console.setClock(row.clockAtStart);
    run.playerName = "abc";
    run.game.rows = 3;
    run.game.score = 300;
    pushAnswer(console, Key::plain('n'));
    // Between two tries of the lock one key is read: keys other than Esc
    // are dropped and the wait goes on.
    for (int attempt = 1; attempt < row.attempts; ++attempt) console.pushKey(Key::plain('z'));
    if (row.escDuringTheWait) console.pushKey(keys::esc);
    console.pushKey(Key::plain('x'));  // the farewell's key

    runProgram(run, Step::HighScores);
    EXPECT_EQ(console.textAt(1, 1, 29), "Thank you for playing Trelk. ");
    EXPECT_EQ(files.files.lockAttempts(), row.attempts);
    // Must hold before the loop, which would pass without checking a thing if no try had been
    // recorded.
    ASSERT_FALSE(files.lastRow.empty());
    // Starts at 1, because the row at the first try was recorded before there was anything to wait
    // for.
    for (std::size_t i = 1; i < files.lastRow.size(); ++i)
        EXPECT_EQ(files.lastRow[i], "Waiting for another game to finish saving the table... Esc gives up") << i;
    const std::string mine = highScoresFileText(tableOf({{"ANN", 40, 5000}, {"ABC", 3, 300}}));
    EXPECT_EQ(files.files.contents("trelk.HIS"), row.saved ? mine : old);
    if (row.saved) {
        // Only looked at after a save: without a write the flag keeps its starting value and says
        // nothing.
        EXPECT_EQ(files.savedUnderLock, row.underLock);
    }
    // Holds for every ending of the wait, so a lock taken for the save is never kept into the
    // farewell.
    EXPECT_FALSE(files.files.locked());
    EXPECT_EQ(run.exitStatus, row.exitStatus);
    EXPECT_EQ(run.exitMessage, row.message);
    // The expected text is filled up with blanks to 79 columns, so the rest of a longer waiting
    // message would be noticed. Where nothing is to be said, the whole row must be blank.
    EXPECT_EQ(console.textAt(25, 1, 79), (std::string(row.farewellRow) + std::string(79, ' ')).substr(0, 79));
}

// The clock moves one second with each try, so ten seconds lie between the end of the first and
// the end of the eleventh, where the wait gives up. Across midnight it goes from 86395 to 0 after
// five tries and to 6 after eleven, and a plain subtraction would come out negative; the count of
// tries has to stay 11. Only Esc gives exit status 1, as nothing was saved then. A save without
// the lock ends with 0 but still leaves a message.
INSTANTIATE_TEST_SUITE_P(
    SavingScores, LockWait,
    ::testing::Values(
        LockWaitCase{"FreeAtOnce", 0, LockState::Held, "", 100, false, 1, true, true, 0, "", ""},
        LockWaitCase{"LetGoAfterAWhile", 3, LockState::Held, "", 100, false, 4, true, true, 0, "", ""},
        LockWaitCase{"EscGivesUp", 100, LockState::Held, "", 100, true, 1, false, false, 1,
                     "You gave up waiting for the table: this run's scores were not saved.",
                     "trelk: the wait for another game to finish saving the scores table was given up (Esc); "
                     "this run's scores were not saved"},
        LockWaitCase{"HeldForGood", 1000, LockState::Held, "", 100, false, 11, true, false, 0,
                     "Saved without the table's lock: another game held it for 10 seconds",
                     "trelk: the scores table was saved without its lock (another game held it for 10 seconds); "
                     "a game another run saved at the same moment may be missing from it"},
        LockWaitCase{"HeldForGoodAcrossMidnight", 1000, LockState::Held, "", 86395, false, 11, true, false, 0,
                     "Saved without the table's lock: another game held it for 10 seconds",
                     "trelk: the scores table was saved without its lock (another game held it for 10 seconds); "
                     "a game another run saved at the same moment may be missing from it"},
        LockWaitCase{"CannotBeHad", 0, LockState::Unavailable, "No locks available", 100, false, 1, true, false, 0,
                     "Saved without the table's lock: No locks available",
                     "trelk: the scores table was saved without its lock (No locks available); a game another "
                     "run saved at the same moment may be missing from it"}),
    [](const ::testing::TestParamInfo<LockWaitCase>& info) { return std::string(info.param.name); });

// A scores file of another user that anyone may write is not read, and not
// written over: the farewell and the line after the game say why.
TEST(SavingScores, AnUntrustedFileIsNeitherReadNorWrittenOver) {
    MemoryConsole console;
    SeededRandom random{1};
    // A store that reports the file as untrusted and counts the writes. It gives out its lock
    // freely, so the lock cannot be what holds the save back.
    class UntrustedScores final : public FileStore {
    public:
        Found look(std::string_view) override { return Found::Untrusted; }
        std::optional<std::string> read(std::string_view, std::size_t) override { return std::nullopt; }
        std::optional<std::vector<std::string>> readLines(std::string_view, LineLimits) override {
            return std::nullopt;
        }
        WriteResult replace(std::string_view, std::string_view) override {
            // Counts and reports no error, so a write that should not happen is seen in the count
            // and not hidden behind a failed save.
            ++writes;
            return {};
        }
        std::unique_ptr<Lock> tryLockForSaving(std::string_view) override { return std::make_unique<Lock>(); }
        int writes = 0;
    } files;
    trelk::Run run{console, random, files};
    console.pushKey(Key::plain('x'));
    ASSERT_EQ(perform(Step::TitleScreen, run), Step::AskInitials);
    // The title step records the finding in the run, and the table starts empty although a file is
    // there.
    EXPECT_EQ(run.scoresFile, ScoresFile::Untrusted);
    EXPECT_EQ(run.highScores, emptyHighScoreTable());
    run.playerName = "abc";
    run.game.rows = 3;
    run.game.score = 300;
    pushAnswer(console, Key::plain('n'));
    console.pushKey(Key::plain('x'));
    runProgram(run, Step::HighScores);
    // Covers the title step as well as the save: neither may call replace on this file.
    EXPECT_EQ(files.writes, 0);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.exitMessage.find("belongs to another user and anyone may write it"), std::string::npos);
    EXPECT_EQ(console.textAt(25, 1, 40), "trelk.HIS is another user's, open to all");
}

// Runs start, game and save on a real directory. The title step makes an empty scores file where
// there is none, and the save must put the table into that same file.
TEST(SavingScores, ADirectoryStoreGetsTheFileOnDiskAndKeepsOneFileForBothSpellings) {
    std::string pattern = (std::filesystem::temp_directory_path() / "trelk-flow-XXXXXX").string();
    // mkdtemp writes the final name over the X's in the string it is given, so pattern has to be
    // changeable, and it holds the directory's name only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path directory = pattern;
    {
        // The console, the store and the run live in an inner block, so they are gone before the
        // directory is listed.
        MemoryConsole console;
        SeededRandom random{1};
        DirectoryFileStore files{directory};
        trelk::Run run{console, random, files};
        console.pushKey(Key::plain('x'));
        ASSERT_EQ(perform(Step::TitleScreen, run), Step::AskInitials);
        ASSERT_TRUE(std::filesystem::exists(directory / "trelk.HIS"));
        EXPECT_EQ(std::filesystem::file_size(directory / "trelk.HIS"), 0u);

        run.playerName = "abc";
        run.game.rows = 12;
        run.game.score = 3450;
        pushAnswer(console, Key::plain('n'));
        ASSERT_EQ(showHighScores(run), Step::Farewell);
        EXPECT_EQ(run.exitStatus, 0);
    }
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
    // Exactly one name: neither a second spelling nor a helper file used for locking or writing
    // may be left.
    EXPECT_EQ(names, std::vector<std::filesystem::path>{"trelk.HIS"});
    std::ifstream in(directory / "trelk.HIS", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              testData("scores_one_game.his"));
    std::filesystem::remove_all(directory);
}

// ---- two runs saving in one directory ----

// What the file holds when this run saves, after another run saved between
// this run's start and its N: this run's games go into the table as it now
// stands.
struct MergeCase {
    // The case's name, which also becomes the last part of the test's name.
    const char* name;
    // Takes the place of the file's contents just before the last game is answered, as if another
    // run had saved at that moment.
    HighScoreTable savedMeanwhile;
    std::vector<std::pair<float, float>> games;  // rows and score, in order; Y between them
    HighScoreTable expected;
};

// The full table with games entered in turn, each at the place it takes.
HighScoreTable fullTableWith(std::initializer_list<HighScoreEntry> entered) {
    HighScoreTable table = fullTable();
    // Each place is looked up in the table as it stands after the entries before it, so the order
    // of the list matters. value() throws if an entry does not qualify, so an expected table
    // cannot quietly lack one.
    for (const HighScoreEntry& entry : entered)
        enterInTable(table, placeFor(table, entry.rows, entry.score).value(), entry.name, entry.rows, entry.score);
    return table;
}

std::vector<MergeCase> mergeCases() {
    // The lowest score here, 1200, is above this run's 550, so the game that qualified at the
    // table read at the start finds no place any more.
    const HighScoreTable higher = tableOf({{"Z1", 9, 9000}, {"Z2", 9, 8000}, {"Z3", 9, 7000}, {"Z4", 9, 6000},
                                           {"Z5", 9, 5000}, {"Z6", 9, 4000}, {"Z7", 9, 3000}, {"Z8", 9, 2000},
                                           {"Z9", 9, 1500}, {"Z10", 9, 1200}});
    // In BothEntriesKept, ZZ with 750 goes below P3 and AB with 550 below P6, and P9 and P10 drop
    // out. In EveryGameOfThisRunInItsOrder, 350 takes place 10 and is pushed out again by the
    // third game, whose 550 goes above the equal 550 of the first. Where the other run emptied the
    // file only AB remains: the save enters this run's games and does not bring back the places
    // read at the start.
    return {
        {"BothEntriesKept", fullTableWith({{"ZZ", 2, 750}}), {{3, 550}},
         fullTableWith({{"ZZ", 2, 750}, {"AB", 3, 550}})},
        {"AnEqualScoreGoesAboveTheOtherRuns", fullTableWith({{"ZZ", 2, 550}}), {{3, 550}},
         fullTableWith({{"ZZ", 2, 550}, {"AB", 3, 550}})},
        {"EveryGameOfThisRunInItsOrder", fullTableWith({{"ZZ", 2, 5000}}), {{3, 550}, {1, 350}, {4, 550}},
         fullTableWith({{"ZZ", 2, 5000}, {"AB", 3, 550}, {"AB", 1, 350}, {"AB", 4, 550}})},
        {"PushedOutByTheOtherRun", higher, {{3, 550}}, higher},
        {"TheOtherRunEmptiedTheFile", emptyHighScoreTable(), {{3, 550}}, tableOf({{"AB", 3, 550}})},
    };
}

class TwoRunsSaving : public ::testing::TestWithParam<MergeCase> {};

TEST_P(TwoRunsSaving, KeepWhatTheOtherRunSaved) {
    const MergeCase& c = GetParam();
    HeadlessRun h;
    // This is the table the run loads at the title; from then on it knows nothing of the other run
    // until it saves.
    h.files.put("trelk.HIS", highScoresFileText(fullTable()));
    h.console.pushKey(Key::plain('x'));
    ASSERT_EQ(perform(Step::TitleScreen, h.run), Step::AskInitials);
    h.run.playerName = "ab";
    for (std::size_t i = 0; i < c.games.size(); ++i) {
        h.run.game.rows = c.games[i].first;
        h.run.game.score = c.games[i].second;
        const bool last = i + 1 == c.games.size();
        // Placed before the last question and after all the earlier games, so those were entered
        // in a table without the other run's entry and have to be entered again at the save.
        if (last) h.files.put("trelk.his", highScoresFileText(c.savedMeanwhile));
        pushAnswer(h.console, Key::plain(last ? 'n' : 'y'));
        ASSERT_EQ(showHighScores(h.run), last ? Step::Farewell : Step::ReturningPlayerMenu);
    }
    EXPECT_EQ(h.files.contents("trelk.HIS"), highScoresFileText(c.expected));
    EXPECT_EQ(h.run.exitStatus, 0) << h.run.exitMessage;
    EXPECT_FALSE(h.files.locked());
}

INSTANTIATE_TEST_SUITE_P(SavingScores, TwoRunsSaving, ::testing::ValuesIn(mergeCases()),
                         test::rowName);

// The save reads the file again and writes it under the lock, so no other
// run's save can come between the two.
class LoggingFiles final : public FileStore {
public:
    // Logged as "exists" whatever the answer is; what counts is the order of the calls and whether
    // the lock was held.
    Found look(std::string_view name) override {
        log.push_back(held("exists"));
        return files.look(name);
    }
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override {
        log.push_back(held("read"));
        return files.read(name, maxBytes);
    }
    std::optional<std::vector<std::string>> readLines(std::string_view name, LineLimits limits) override {
        // Both ways of reading leave the same word in the log, so the test does not care which of
        // them the load uses.
        log.push_back(held("read"));
        return files.readLines(name, limits);
    }
    WriteResult replace(std::string_view name, std::string_view bytes) override {
        log.push_back(held("replace"));
        return files.replace(name, bytes);
    }
    // The try itself is not logged; it shows in the word "locked" on the calls that follow.
    std::unique_ptr<Lock> tryLockForSaving(std::string_view name) override { return files.tryLockForSaving(name); }
    // Asks the store at the moment of the call, so each log line tells whether the lock was held
    // just then.
    std::string held(const char* call) const { return files.locked() ? std::string(call) + " locked" : call; }

    MemoryFileStore files;
    std::vector<std::string> log;
};

TEST(SavingScores, RereadsAndWritesUnderTheLock) {
    MemoryConsole console;
    SeededRandom random{1};
    LoggingFiles files;
    files.files.put("trelk.his", highScoresFileText(fullTable()));
    trelk::Run run{console, random, files};
    console.pushKey(Key::plain('x'));
    ASSERT_EQ(perform(Step::TitleScreen, run), Step::AskInitials);
    run.playerName = "ab";
    run.game.rows = 3;
    run.game.score = 550;
    pushAnswer(console, Key::plain('n'));
    ASSERT_EQ(showHighScores(run), Step::Farewell);
    // The first two calls are the title step's load, made without the lock. The other three are
    // the save: if the second look or read came before the lock, another run could write in
    // between and its entry would be lost.
    EXPECT_EQ(files.log, (std::vector<std::string>{"exists", "read", "exists locked", "read locked",
                                                   "replace locked"}));
    EXPECT_FALSE(files.files.locked());
}

// Two stores on one directory, as two processes would have: each run saves
// over what the other saved.
TEST(SavingScores, TwoRunsInOneDirectoryKeepBothEntries) {
    std::string pattern = (std::filesystem::temp_directory_path() / "trelk-flow-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path directory = pattern;
    // One run with everything it needs. The run refers to the members above it, so it has to stay
    // the last one declared. The two objects share only the directory.
    struct DiskRun {
        explicit DiskRun(const std::filesystem::path& directory) : files(directory) {}
        MemoryConsole console;
        SeededRandom random{1};
        DirectoryFileStore files;
        trelk::Run run{console, random, files};
    };
    DiskRun first(directory), second(directory);
    // Both runs pass the title before either has saved, so both start from an empty table and
    // neither knows of the other's game.
    for (DiskRun* r : {&first, &second}) {
        r->console.pushKey(Key::plain('x'));
        ASSERT_EQ(perform(Step::TitleScreen, r->run), Step::AskInitials);
    }
    first.run.playerName = "one";
    first.run.game.rows = 12;
    first.run.game.score = 3450;
    second.run.playerName = "two";
    second.run.game.rows = 5;
    second.run.game.score = 4000;
    for (DiskRun* r : {&first, &second}) pushAnswer(r->console, Key::plain('n'));
    // The second save has to find ONE in the file and place TWO, with the higher score, above it.
    // Writing only its own table would lose the first run's game.
    EXPECT_EQ(showHighScores(first.run), Step::Farewell);
    EXPECT_EQ(showHighScores(second.run), Step::Farewell);

    std::ifstream in(directory / "trelk.HIS", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              highScoresFileText(tableOf({{"TWO", 5, 4000}, {"ONE", 12, 3450}})));
    std::filesystem::remove_all(directory);
}

// A scores file that holds data the store cannot read (on disk: a file
// without read permission for a user who may still replace it).
class UnreadableScores final : public FileStore {
public:
    // Says that there is data while both reads give nothing, which is how a file that exists but
    // cannot be read is told apart from a missing or empty one.
    Found look(std::string_view) override { return Found::Data; }
    std::optional<std::string> read(std::string_view, std::size_t) override { return std::nullopt; }
    std::optional<std::vector<std::string>> readLines(std::string_view, LineLimits) override { return std::nullopt; }
    WriteResult replace(std::string_view, std::string_view) override {
        // Writing would succeed here, so only the caller's own decision can keep the file from
        // being replaced.
        ++writes;
        return {};
    }
    std::unique_ptr<Lock> tryLockForSaving(std::string_view) override { return std::make_unique<Lock>(); }
    int writes = 0;
};

// The table read at the title, as at the start.
void passTheTitle(MemoryConsole& console, trelk::Run& run) {
    console.pushKey(Key::plain('x'));
    // In a helper ASSERT leaves only the helper; the calling test goes on after a failure.
    ASSERT_EQ(perform(Step::TitleScreen, run), Step::AskInitials);
}

// A game of 3 rows and 300 points by ABC that qualifies, then N and the
// farewell's key: the program ends as after any run.
void endAQualifyingGame(MemoryConsole& console, trelk::Run& run) {
    // Any score above 0 with at least one row enters an empty table, so 300 points are enough for
    // there to be something to save.
    run.playerName = "abc";
    run.game.rows = 3;
    run.game.score = 300;
    pushAnswer(console, Key::plain('n'));
    console.pushKey(Key::plain('x'));
    runProgram(run, Step::HighScores);
    // Reaching the farewell is checked here for each caller, since a save that is refused must not
    // keep the program from ending as usual.
    EXPECT_EQ(console.textAt(1, 1, 21), "Thank you for playing");
}

// The read at the title fails, so the table starts empty. Saving that table with one new game
// would wipe out scores nobody has seen, so the run ends with status 1 and a message instead.
TEST(SavingScores, AFileThatCouldNotBeReadIsNeverWrittenOver) {
    MemoryConsole console;
    SeededRandom random{1};
    UnreadableScores files;
    trelk::Run run{console, random, files};
    passTheTitle(console, run);
    EXPECT_EQ(run.highScores, emptyHighScoreTable());
    endAQualifyingGame(console, run);
    EXPECT_EQ(files.writes, 0);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.exitMessage.find("trelk.HIS could not be read"), std::string::npos) << run.exitMessage;
}

// A file with data but not one place of a table is kept as it is: the
// table starts empty, and the save writes nothing over it and says why.
struct NoPlaceCase {
    const char* name;
    std::string text;
    // What the title step must make of the text: Readable allows the later save to replace the
    // file, NoPlace forbids it.
    ScoresFile file;
};

class FileUnderTheTablesName : public ::testing::TestWithParam<NoPlaceCase> {};

TEST_P(FileUnderTheTablesName, IsWrittenOverOnlyWhenItHeldAPlace) {
    const NoPlaceCase& c = GetParam();
    MemoryConsole console;
    SeededRandom random{1};
    MemoryFileStore files;
    files.put("trelk.his", c.text);
    trelk::Run run{console, random, files};
    passTheTitle(console, run);
    EXPECT_EQ(run.scoresFile, c.file);
    endAQualifyingGame(console, run);
    if (c.file == ScoresFile::Readable) {
        EXPECT_EQ(run.exitStatus, 0) << run.exitMessage;
        // Reads the saved file back and looks for the game in any place, since the places already
        // in the file may stand above it.
        const HighScoreTable saved = parseHighScores(*files.contents("trelk.his"));
        EXPECT_NE(std::ranges::find(saved, HighScoreEntry{"ABC", 3, 300}), saved.end());
        return;
    }
    // The game itself took place 1 and place 2 is still empty, so nothing of the text was taken
    // for an entry.
    EXPECT_EQ(run.highScores[1], HighScoreEntry{});
    EXPECT_EQ(files.contents("trelk.his"), c.text);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.exitMessage,
              "trelk: the scores file trelk.HIS held no place of a scores table at start-up, so this run's "
              "scores were not written over it; move it away to keep scores");
}

// One whole place is enough to make a file a table, even with garbage after it. Two lines of three
// are not a place, nor are names whose numbers cannot be read. Ten empty places do count, because
// the game writes such a table itself.
INSTANTIATE_TEST_SUITE_P(SavingScores, FileUnderTheTablesName, ::testing::Values(
    NoPlaceCase{"SomeonesNotes", "Remember: trelk high scores\nare kept here.\n", ScoresFile::NoPlace},
    NoPlaceCase{"NamesWithoutNumbers", place("ANN", " many ", " lots ") + place("BOB", "", ""), ScoresFile::NoPlace},
    NoPlaceCase{"BinaryGarbage", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\r\n\x01\r\n\xff\n"s, ScoresFile::NoPlace},
    NoPlaceCase{"TwoLinesOfATable", "ANN\r\n 40 \r\n", ScoresFile::NoPlace},
    NoPlaceCase{"OnlyEmptyPlaces", highScoresFileText(emptyHighScoreTable()), ScoresFile::Readable},
    NoPlaceCase{"OnePlaceAndGarbage", place("ANN", " 40 ", " 5000 ") + "\xff\xfe garbage\r\n\r\n", ScoresFile::Readable}),
    test::rowName);

// ---- reading what a file holds ----

struct FileCase {
    const char* name;
    std::string text;
    std::vector<HighScoreEntry> head;  // the places from 1 on; the rest are empty
};

class ReadingScores : public ::testing::TestWithParam<FileCase> {};

// Parses each text twice, once from memory and once through a store on disk, and both must give
// the same table. The disk store reads in pieces, so a line end or a long line may fall across two
// of them.
TEST_P(ReadingScores, KeepsWhatTheFileStillHolds) {
    const FileCase& c = GetParam();
    const HighScoreTable table = parseHighScores(c.text);
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Places past the end of head are compared with an empty entry, so an extra place in the
        // result fails as well as a missing one.
        const HighScoreEntry expected = i < c.head.size() ? c.head[i] : HighScoreEntry{};
        EXPECT_EQ(table[i].name, expected.name) << "place " << i + 1;
        EXPECT_EQ(table[i].rows, expected.rows) << "place " << i + 1;
        EXPECT_EQ(table[i].score, expected.score) << "place " << i + 1;
    }

    // The same from the file on disk, read piece by piece.
    std::string pattern = (std::filesystem::temp_directory_path() / "trelk-read-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path directory = pattern;
    // The stream is a temporary and closes at the end of this statement, so all the bytes are in
    // the file before the load. The spelling of the name differs from the game's own on purpose.
    std::ofstream(directory / "TRELK.his", std::ios::binary) << c.text;
    DirectoryFileStore files(directory);
    const LoadedHighScores loaded = loadHighScores(files);
    // Holds for the empty file too: a file without data counts as readable, not as a file without
    // a place.
    EXPECT_EQ(loaded.file, ScoresFile::Readable);
    EXPECT_EQ(loaded.table, table);
    std::filesystem::remove_all(directory);
}

std::string fullFile() {
    std::string text;
    // Writes the entries of fullTable as text, 5 rows each and scores from 1000 down to 100, so
    // AsWritten can compare the two.
    for (int i = 0; i < 10; ++i)
        text += place(std::string("P").append(std::to_string(i + 1)), " 5 ",
                      std::string(" ").append(std::to_string(1000 - 100 * i)).append(" "));
    return text;
}

std::vector<HighScoreEntry> fullEntries() {
    const HighScoreTable table = fullTable();
    return {table.begin(), table.end()};
}

// A place is kept or dropped whole, and the places after it move up. Line ends may be CR LF, LF or
// CR, but LF CR makes two: in MixedLineEnds it puts an empty line where BOB's rows should be, so
// BOB is dropped. In BinaryGarbage the junk makes six lines, two failed places, so the good one
// after it still starts where a place should. Equal scores keep the file's order, unlike a new
// game, which goes above its equal. 9.999999E+09 still fits the table; 1E+10 does not, with either
// sign.
INSTANTIATE_TEST_SUITE_P(Files, ReadingScores, ::testing::Values(
    FileCase{"Empty", "", {}},
    FileCase{"AsWritten", fullFile(), fullEntries()},
    FileCase{"BareLineFeeds", "ANN\n 40 \n 5000 \nBOB\n 30 \n 4000 \n", {{"ANN", 40, 5000}, {"BOB", 30, 4000}}},
    FileCase{"ShortFile", place("ANN", " 40 ", " 5000 ") + "BOB\r\n 30 \r\n", {{"ANN", 40, 5000}}},
    FileCase{"NoLineEndAtTheEnd", place("ANN", " 40 ", " 5000 ") + "BOB\r\n 30 \r\n 4000",
             {{"ANN", 40, 5000}, {"BOB", 30, 4000}}},
    FileCase{"RowsNotANumber",
             place("ANN", " 40 ", " 5000 ") + place("BOB", " many ", " 4000 ") + place("CID", " 20 ", " 3000 "),
             {{"ANN", 40, 5000}, {"CID", 20, 3000}}},
    FileCase{"ScoreNotANumber",
             place("ANN", " 40 ", " 12abc ") + place("BOB", " 30 ", " 4000 "), {{"BOB", 30, 4000}}},
    FileCase{"ScoreMissing", place("ANN", " 40 ", "") + place("BOB", " 30 ", " 4000 "), {{"BOB", 30, 4000}}},
    FileCase{"ScoreNotANumberAtAll", place("ANN", " 40 ", " nan ") + place("BOB", " 30 ", " 4000 "),
             {{"BOB", 30, 4000}}},
    FileCase{"OverlongName", place(std::string(5000, 'A'), " 40 ", " 5000 ") + place("BOB", " 30 ", " 4000 "),
             {{"AAAAAAAAAAAAAAA", 40, 5000}, {"BOB", 30, 4000}}},
    FileCase{"OverlongNumber", place("ANN", std::string(400, '9'), " 5000 ") + place("BOB", " 30 ", " 4000 "),
             {{"BOB", 30, 4000}}},
    FileCase{"CarriageReturnsOnly", "ANN\r 40 \r 5000 \rBOB\r 30 \r 4000 \r", {{"ANN", 40, 5000}, {"BOB", 30, 4000}}},
    FileCase{"MixedLineEnds", "ANN\r\n 40 \r 5000 \nBOB\n\r 4000 \r\n", {{"ANN", 40, 5000}}},
    FileCase{"ALineOverTheLimitCostsOnlyItsPlace",
             place("ANN", std::string(100000, '9'), " 5000 ") + place(std::string(70000, 'B'), " 30 ", " 4000 ") +
                 place("CID", " 20 ", " 3000 "),
             {{"BBBBBBBBBBBBBBB", 30, 4000}, {"CID", 20, 3000}}},
    FileCase{"BinaryGarbage", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\r\n\x01\r\n\xff\n"s + place("A\x07" "B\xe9,C", " 5 ", " 50 "),
             {{"A?B?", 5, 50}}},
    FileCase{"ControlBytesInAName", place("A\x07" "B\xe9\"C", " 5 ", " 50 "), {{"A?B?\?C", 5, 50}}},
    FileCase{"QuotedNameOfBlanksIsNoName", place("\"   \"", " 3 ", " 7 ") + place("BOB", " 30 ", " 4000 "),
             {{"BOB", 30, 4000}}},
    FileCase{"QuotedNameLosesTheBlanksAtItsEnds", place("\"  AB \"", " 3 ", " 7 "), {{"AB", 3, 7}}},
    FileCase{"MoreThanThirtyLines", fullFile() + place("EXTRA", " 99 ", " 99999 "), fullEntries()},
    FileCase{"OutOfOrderIsPutInOrder",
             place("LOW", " 1 ", " 10 ") + place("HIGH", " 3 ", " 30 ") + place("MIDA", " 2 ", " 20 ") +
                 place("MIDB", " 2 ", " 20 "),
             {{"HIGH", 3, 30}, {"MIDA", 2, 20}, {"MIDB", 2, 20}, {"LOW", 1, 10}}},
    FileCase{"ExponentForm", place("BIG", " 2000 ", " 1.234568E+07 "), {{"BIG", 2000, 12345680}}},
    FileCase{"TooWideForTheTable",
             place("HUGE", " 5 ", " 3.4E+38 ") + place("MANY", " 1E+30 ", " 50 ") +
                 place("DEEP", " 5 ", "-1E+10 ") + place("WIDE", " 9.999999E+09 ", " 9.999999E+09 "),
             {{"WIDE", 9999998976.0f, 9999998976.0f}}}),
    test::rowName);

// One MiB of junk must neither fail the load nor put a character into a name that the screen or
// the file could not take.
TEST(ReadingScores, ALongBinaryFileIsReadOnlyAsFarAsTheLimit) {
    HeadlessRun h;
    std::string garbage(1 << 20, '\0');
    // 7919 is odd, so any 256 bytes in a row hold each byte value once: line ends, commas, quotes
    // and zeros all keep coming, and the lines stay short.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) % 256);
    h.files.put("trelk.his", garbage);
    const HighScoreTable table = loadHighScores(h.files).table;
    for (const HighScoreEntry& entry : table) {
        EXPECT_LE(entry.name.size(), kTableNameLength);
        // Bytes outside printable ASCII must have been replaced, and a comma must not get into a
        // name, since it ends the name when a file is read.
        for (const char ch : entry.name) EXPECT_TRUE(ch >= ' ' && ch < 127 && ch != ',') << entry.name;
    }
    EXPECT_EQ(h.files.contents("trelk.his"), garbage) << "reading never writes";
}

}  // namespace
}  // namespace trelk
