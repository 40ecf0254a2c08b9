/*
 * Runs the start-up steps against an in-memory console and file store, then checks the returned
 * Step, the screen cells, the Run's fields and the stored files. Keys have to be queued before a
 * step that waits for input, because the scripted console throws KeyScriptExhausted once they run
 * out. The Run carries state from step to step: askInitials fills playerName and initials,
 * checkConfiguration uses initials to find the file and load the configuration, and the menus copy
 * that into game. Tests that begin at a later step set those fields by hand.
 */
#include "flow/start_up.h"

#include <gtest/gtest.h>

#include <vector>

#include "config/config_file.h"
#include "flow/high_scores.h"
#include "flow_fixture.h"
#include "game/texts.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using testing::allInColour;
using testing::blanks;
using testing::colourRuns;
using testing::coloursAt;
using testing::HeadlessRun;

// Records every seed, so the tests can see when the flow seeds.
class RecordingRandom final : public RandomSource {
public:
    // A constant is enough, since the test that uses this class looks only at the recorded seeds.
    float random() override { return 0.5f; }
    void seed(float clockSeconds) override { seeds.push_back(clockSeconds); }
    std::vector<float> seeds;
};

// Well size, speed and skill all differ from what the Default set gives (Standard, Medium,
// Medium), so a value that leaks or gets lost shows up in a comparison. The fill has to come
// before slot 0 is cleared, or that slot would end as 1.
PlayerConfiguration allPiecesWideFastHigh() {
    PlayerConfiguration configuration;
    configuration.selected.fill(1);
    configuration.selected[0] = 0;
    configuration.wellSize = WellSize::Wide;
    configuration.gameSpeed = GameSpeed::Fast;
    configuration.skillLevel = SkillLevel::High;
    return configuration;
}

// ---- the title screen ----

TEST(TitleScreen, DrawsTheLogoCreditAndPromptInPlace) {
    HeadlessRun h;
    h.console.pushKey(Key::plain('x'));
    EXPECT_EQ(showTitle(h.run), Step::AskInitials);

    for (int row = 4; row <= 8; ++row) {
        // Counted per row because blank cells are skipped: without the count, an entirely blank
        // row would pass.
        int cubes = 0;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const unsigned char code = h.console.codeAt(row, column);
            if (code == ' ') continue;
            // Stops at the first wrong cell, so a misplaced logo gives one message with its
            // position instead of hundreds.
            ASSERT_EQ(code, 0xDB) << "row " << row << " column " << column;
            EXPECT_GE(column, 22);
            EXPECT_LT(column, 22 + 35);
            EXPECT_EQ(h.console.colourAt(row, column), 2);
            ++cubes;
        }
        EXPECT_GT(cubes, 0) << "row " << row;
    }
    // The loop accepts any column from 22 to 56, so a logo shifted right could still pass; this
    // pins its left edge.
    EXPECT_EQ(h.console.codeAt(4, 22), 0xDB) << "the logo starts at column 22";
    EXPECT_EQ(h.console.textAt(3, 1, 80), blanks(80));
    EXPECT_EQ(h.console.textAt(9, 1, 80), blanks(80));
    EXPECT_EQ(h.console.textAt(10, 26, static_cast<int>(kCreditLine.size())), kCreditLine);
    EXPECT_TRUE(allInColour(h.console, 10, 26, static_cast<int>(kCreditLine.size()), 15));
    EXPECT_EQ(h.console.textAt(12, 28, 24), "-Press Any Key to Begin-");
    EXPECT_TRUE(allInColour(h.console, 12, 28, 24, 15));
    // The colour left behind matters to the next step: the initials prompt is expected in 15 as
    // well.
    EXPECT_EQ(h.console.colour(), 15);
}

TEST(TitleScreen, WaitsForAKeyAndLoadsTheScoresTable) {
    HeadlessRun h;
    // One record with blanks around its numbers. They must read as 3 and 120, and the file ending
    // after one entry must leave the second at its default. The lower-case name must be found too,
    // although the next test looks for trelk.HIS.
    h.files.put("trelk.his", "ZED\r\n 3 \r\n 120 \r\n");
    // Each Key::none() is a look at the keyboard that finds nothing, so two of them cost two
    // pauses. The arrow key then shows that a key without a character also ends the wait.
    h.console.pushKeys({Key::none(), Key::none(), keys::up});
    EXPECT_EQ(showTitle(h.run), Step::AskInitials);
    EXPECT_EQ(h.console.keysLeft(), 0u);
    EXPECT_EQ(h.console.pausesTaken(Pause::UntilKey), 2u);
    EXPECT_EQ(h.run.highScores[0], (HighScoreEntry{"ZED", 3, 120}));
    EXPECT_EQ(h.run.highScores[1], HighScoreEntry{});
}

TEST(TitleScreen, FirstRunLeavesAnEmptyScoresFile) {
    HeadlessRun h;
    h.console.pushKey(Key::plain('x'));
    showTitle(h.run);
    // An empty string means the file exists with nothing in it; a missing file makes contents()
    // test false, as other tests here rely on.
    EXPECT_EQ(h.files.contents("trelk.HIS"), "");
    EXPECT_EQ(h.run.highScores, emptyHighScoreTable());
}

TEST(TitleScreen, TheKeyIsUsedUpAndTheLogoStaysWhileAsking) {
    HeadlessRun h;
    // If the title screen left this key in the queue, the name read below would come out as "qab".
    h.console.pushKey(Key::plain('q'));
    h.console.pushText("ab\r");
    ASSERT_EQ(showTitle(h.run), Step::AskInitials);
    std::vector<std::string> logo;
    for (int row = 4; row <= 10; ++row) logo.push_back(h.console.textAt(row, 1, 80));

    EXPECT_EQ(askInitials(h.run), Step::CheckConfiguration);
    EXPECT_EQ(h.run.playerName, "ab");
    for (int row = 4; row <= 10; ++row) EXPECT_EQ(h.console.textAt(row, 1, 80), logo[row - 4]);
    // The old prompt is 24 characters wide and the new text only 23, so without blanking, the old
    // closing dash would remain in column 51. The seven blanks cover that and the columns after
    // it.
    EXPECT_EQ(h.console.textAt(12, 28, 30), "Enter your initials? ab" + blanks(7));
    EXPECT_EQ(h.console.colourAt(12, 28), 15);
}

// ---- the initials prompt ----

struct InitialsCase {
    const char* name;
    const char* typed;  // the keys of one answer, Enter included
    bool accepted;
};

class InitialsPrompt : public ::testing::TestWithParam<InitialsCase> {};

TEST_P(InitialsPrompt, TakesOnlyNamesThatCanNameAFile) {
    const InitialsCase& c = GetParam();
    HeadlessRun h;
    // Puts the title's prompt where showTitle leaves it, so the step has something to overwrite
    // even though the title screen isn't run.
    h.console.locate(12, 28);
    h.console.write("-Press Any Key to Begin-");
    h.console.pushText(c.typed);
    const Step next = askInitials(h.run);
    EXPECT_EQ(next, c.accepted ? Step::CheckConfiguration : Step::AskInitials);
    // The table holds no expected name, so accepted rows check only the step. A refused answer
    // must also leave the name empty.
    if (!c.accepted) {
        EXPECT_EQ(h.run.playerName, "");
    }
    EXPECT_EQ(h.console.textAt(12, 28, 21), "Enter your initials? ");
}

// A leading dot is refused even with letters after it, while blanks around a name are merely
// dropped. The last row splits its literal because b is a hex digit and would otherwise be read as
// part of the \x81 escape.
INSTANTIATE_TEST_SUITE_P(Answers, InitialsPrompt, ::testing::Values(
    InitialsCase{"TwoLetters",        "ab\r",          true},
    InitialsCase{"BlanksAroundAreDropped", "  ab  \r",  true},
    InitialsCase{"DigitsAndDash",     "j-9\r",         true},
    InitialsCase{"EnterAlone",        "\r",            false},
    InitialsCase{"OnlyBlanks",        "   \r",         false},
    InitialsCase{"BlankInside",       "a b\r",         false},
    InitialsCase{"Slash",             "a/b\r",         false},
    InitialsCase{"ParentDirectory",   "../x\r",        false},
    InitialsCase{"Dot",               ".\r",           false},
    InitialsCase{"DotDot",            "..\r",          false},
    InitialsCase{"HiddenFile",        ".ab\r",         false},
    InitialsCase{"Backslash",         "a\\b\r",        false},
    InitialsCase{"Quote",             "\"ab\r",        false},
    InitialsCase{"Star",              "a*\r",          false},
    InitialsCase{"NonAscii",          "\x81" "b\r",    false}),
    test::rowName);

// Calls isUsableName directly, since typed text would pass through the line input first. The name
// with a NUL needs its explicit length of 3; built from the pointer alone, the view would end at
// the NUL and test just "a".
TEST(InitialsPrompt, RefusesControlAndHostileCharactersWhateverTheConsoleDelivers) {
    // The line input drops control keys itself; a console that passed them
    // on must still not get them into a file name.
    for (const std::string_view name : {std::string_view("a\tb"), std::string_view("a\x01"),
                                        std::string_view("a\x7f"), std::string_view("a\xff"),
                                        std::string_view("a:b"), std::string_view("a<b"),
                                        std::string_view("a>b"), std::string_view("a|b"),
                                        std::string_view("a?"), std::string_view("a,b"),
                                        std::string_view("a\0b", 3)})
        EXPECT_FALSE(isUsableName(name)) << name;
    // A dot is refused only in some positions: here it follows a letter, unlike the ".ab" and ".."
    // rows above.
    EXPECT_TRUE(isUsableName("a.b"));
    EXPECT_TRUE(isUsableName("~AB_1"));
}

TEST(InitialsPrompt, ALongRefusedTryLeavesNothingBehindAndGreetingsFitTheirRow) {
    HeadlessRun h;
    // Cut to twenty characters this is "abcdefghij klmnopqrs", which still holds the blank, so the
    // limit doesn't turn it into a usable name.
    h.console.pushText("abcdefghij klmnopqrstuvwxyz\r");  // refused: a blank inside
    EXPECT_EQ(askInitials(h.run), Step::AskInitials);
    h.console.pushText("abcdefghijklmnopqrstuvwxyz\r");   // only the first twenty are taken
    EXPECT_EQ(askInitials(h.run), Step::CheckConfiguration);
    EXPECT_EQ(h.run.playerName, "abcdefghijklmnopqrst");
    // Compares the whole row, 27 + 21 + 20 + 12 = 80 columns, so leftovers of the refused try
    // would show anywhere on it.
    EXPECT_EQ(h.console.textAt(12, 1, 80), blanks(27) + "Enter your initials? abcdefghijklmnopqrst" + blanks(12));

    h.console.pushKey(keys::esc);
    EXPECT_EQ(newPlayerMenu(h.run), Step::QuitGame);
    // With the longest name the line takes 20 + 39 = 59 columns from column 15 and ends at 73,
    // inside the 80-column row. The returning player's greeting below is longer and ends at 77.
    EXPECT_EQ(h.console.textAt(2, 15, 59), "ABCDEFGHIJKLMNOPQRST doesn't have a configuration file yet.");
    EXPECT_EQ(h.console.textAt(3, 1, 80), blanks(80));  // nothing wrapped

    h.console.pushKey(keys::esc);
    EXPECT_EQ(returningPlayerMenu(h.run), Step::QuitGame);
    EXPECT_EQ(h.console.textAt(2, 15, 63),
              "Alright, ABCDEFGHIJKLMNOPQRST, would you like to Play with your");
    EXPECT_EQ(h.console.textAt(3, 15, 39), "normal set, or Reconfigure another set.");
}

TEST(InitialsPrompt, BlanksThePromptAndSeedsBeforeEveryAttempt) {
    MemoryConsole console;
    RecordingRandom random;
    MemoryFileStore files;
    // Built from its parts because the random source has to be the recording one. The trelk:: is
    // needed: inside a TEST body a plain Run would find the member function of testing::Test.
    trelk::Run run{console, random, files};
    console.pushText("a b\r");
    console.setClock(100.25f);
    EXPECT_EQ(askInitials(run), Step::AskInitials);
    EXPECT_EQ(console.textAt(12, 28, 24), "Enter your initials? a b");

    console.pushText("ab\r");
    console.setClock(200.5f);
    EXPECT_EQ(askInitials(run), Step::CheckConfiguration);
    EXPECT_EQ(console.textAt(12, 28, 30), "Enter your initials? ab" + blanks(7));
    // One seed per attempt, the refused one included, taken from the clock at that moment.
    // Comparing floats exactly works because 100.25 and 200.5 have exact binary forms.
    EXPECT_EQ(random.seeds, (std::vector<float>{100.25f, 200.5f}));
}

TEST(InitialsPrompt, ACommaIsRefusedByTheLineInputItself) {
    HeadlessRun h;
    h.console.pushText("a,b\r");
    // The line input rejects the comma and asks again within the same call, so no Step comes back;
    // the exception only marks that it was waiting for more keys.
    EXPECT_THROW(askInitials(h.run), KeyScriptExhausted);  // still asking
    EXPECT_EQ(h.console.textAt(13, 28, 15), "Redo from start");

    h.console.pushText("ab\r");
    EXPECT_EQ(askInitials(h.run), Step::CheckConfiguration);
    EXPECT_EQ(h.run.playerName, "ab");
}

TEST(InitialsPrompt, TenLettersUseTheFirstEightForTheFileAndAllTenForTheGreeting) {
    HeadlessRun h;
    h.files.put("abcdefgh.cfg", configurationFileText(allPiecesWideFastHigh()));
    h.console.pushText("abcdefghij\r");
    ASSERT_EQ(askInitials(h.run), Step::CheckConfiguration);
    EXPECT_EQ(h.run.playerName, "abcdefghij");
    EXPECT_EQ(h.run.initials, "abcdefgh");

    ASSERT_EQ(checkConfiguration(h.run), Step::ReturningPlayerMenu);
    EXPECT_EQ(h.run.configuration, allPiecesWideFastHigh());
    // checkConfiguration creates an empty file for a player who has none, so a lookup under the
    // full ten letters would have left one here.
    EXPECT_FALSE(h.files.contents("abcdefghij.cfg"));

    h.console.pushKey(Key::plain('p'));
    EXPECT_EQ(returningPlayerMenu(h.run), Step::PlayGame);
    EXPECT_EQ(h.console.textAt(2, 24, 10), "ABCDEFGHIJ");
    EXPECT_TRUE(allInColour(h.console, 2, 24, 10, 14));
}

// ---- the configuration test ----

TEST(CheckConfiguration, NewPlayerLeavesAnEmptyFileAndGetsTheNewPlayerMenu) {
    HeadlessRun h;
    h.run.initials = "ab";
    EXPECT_EQ(checkConfiguration(h.run), Step::NewPlayerMenu);
    EXPECT_EQ(h.files.contents("ab.cfg"), "");
    // The first call has just created the file, so this one proves that existence alone doesn't
    // make a returning player.
    EXPECT_EQ(checkConfiguration(h.run), Step::NewPlayerMenu) << "an empty file counts as none";
}

// ---- the menus ----

TEST(ReturningPlayerMenu, GreetsTheNameInYellowAndHighlightsTheLetters) {
    HeadlessRun h;
    h.run.playerName = "ab";
    h.console.pushKey(Key::plain('P'));
    EXPECT_EQ(returningPlayerMenu(h.run), Step::PlayGame);

    EXPECT_EQ(h.console.textAt(2, 15, 45), "Alright, AB, would you like to Play with your");
    EXPECT_EQ(h.console.textAt(3, 15, 39), "normal set, or Reconfigure another set.");
    EXPECT_EQ(h.console.textAt(2, 60, 21), blanks(21));
    // The runs follow the text: "Alright, " is 9 cells, AB 2, ", would you like to " 20, the P 1
    // and "lay with your" 13, which adds up to 45. A change of wording or name length shifts these
    // counts.
    EXPECT_EQ(coloursAt(h.console, 2, 15, 45), colourRuns({{9, 7}, {2, 14}, {20, 7}, {1, 15}, {13, 7}}));
    EXPECT_EQ(coloursAt(h.console, 3, 15, 39), colourRuns({{15, 7}, {1, 15}, {23, 7}}));
}

TEST(ReturningPlayerMenu, ClearsWhatWasOnScreen) {
    HeadlessRun h;
    h.run.playerName = "ab";
    h.console.locate(12, 28);
    h.console.write("Enter your initials? ab");
    h.console.pushKey(Key::plain('p'));
    returningPlayerMenu(h.run);
    EXPECT_EQ(h.console.textAt(12, 1, 80), blanks(80));
}

TEST(NewPlayerMenu, NamesThePlayerInYellowAndHighlightsTheLetters) {
    HeadlessRun h;
    h.run.playerName = "ab";
    h.console.pushKey(Key::plain('D'));
    EXPECT_EQ(newPlayerMenu(h.run), Step::PlayGame);

    EXPECT_EQ(h.console.textAt(2, 15, 41), "AB doesn't have a configuration file yet.");
    EXPECT_EQ(h.console.textAt(3, 1, 80), blanks(80));
    EXPECT_EQ(h.console.textAt(4, 15, 42), "Would you like to Configure the pieces, or");
    EXPECT_EQ(h.console.textAt(5, 15, 26), "play with the Default set.");
    EXPECT_EQ(coloursAt(h.console, 2, 15, 41), colourRuns({{2, 14}, {39, 7}}));
    EXPECT_EQ(coloursAt(h.console, 4, 15, 42), colourRuns({{18, 7}, {1, 15}, {23, 7}}));
    EXPECT_EQ(coloursAt(h.console, 5, 15, 26), colourRuns({{14, 7}, {1, 15}, {11, 7}}));
}

TEST(NewPlayerMenu, TheDefaultSetPlaysWithoutWritingAFile) {
    HeadlessRun h;
    h.run.initials = "ab";
    h.run.configuration = allPiecesWideFastHigh();  // nothing may leak into the Default set
    h.console.pushKey(Key::plain('d'));
    EXPECT_EQ(newPlayerMenu(h.run), Step::PlayGame);
    EXPECT_EQ(h.run.configuration, defaultPlayerConfiguration());
    EXPECT_EQ(h.run.game.selection, defaultSelection());
    EXPECT_EQ(h.run.game.wellSize, WellSize::Standard);
    EXPECT_EQ(h.run.game.gameSpeed, GameSpeed::Medium);
    EXPECT_EQ(h.run.game.skillLevel, SkillLevel::Medium);
    // The player pressed d, but the choice is stored as P, the same value a saved configuration
    // leaves in the Reconfigure test.
    EXPECT_EQ(h.run.menuChoice, Key::plain('P'));
    // checkConfiguration isn't called here, so a file could only have come from the menu itself.
    EXPECT_FALSE(h.files.contents("ab.cfg"));
}

TEST(ReturningPlayerMenu, PlayStartsTheGameWithThePlayersOwnConfiguration) {
    HeadlessRun h;
    h.run.configuration = allPiecesWideFastHigh();
    // Has to come through unchanged: Play copies the selection, well size, speed and skill into
    // the game, but not this count.
    h.run.game.selectedCount = 17;
    h.console.pushKey(Key::plain('p'));
    EXPECT_EQ(returningPlayerMenu(h.run), Step::PlayGame);
    EXPECT_EQ(h.run.game.selection, allPiecesWideFastHigh().selected);
    EXPECT_EQ(h.run.game.wellSize, WellSize::Wide);
    EXPECT_EQ(h.run.game.gameSpeed, GameSpeed::Fast);
    EXPECT_EQ(h.run.game.skillLevel, SkillLevel::High);
    EXPECT_EQ(h.run.game.selectedCount, 17) << "only configuration mode sets it";
}

TEST(ConfigureNew, StartsFromTheDefaultPieces) {
    HeadlessRun h;
    h.run.configuration = allPiecesWideFastHigh();
    // Esc leaves without any edit, so the selection checked below is the one configureNew put in
    // place before reading keys.
    h.console.pushKey(keys::esc);
    EXPECT_EQ(configureNew(h.run), Step::Farewell);
    EXPECT_EQ(h.run.configuration.selected, defaultSelection());
}

TEST(MenuKeys, EscIsCopiedToTheQuitPathsKey) {
    HeadlessRun h;
    h.console.pushKey(keys::esc);
    EXPECT_EQ(newPlayerMenu(h.run), Step::QuitGame);
    EXPECT_EQ(h.run.game.lastKey, keys::esc);
    EXPECT_EQ(h.run.menuChoice, keys::esc);
}

TEST(MenuKeys, IdlePassesPauseUntilAKeyComes) {
    HeadlessRun h;
    h.console.pushIdle(3);
    h.console.pushKey(Key::plain('p'));
    EXPECT_EQ(returningPlayerMenu(h.run), Step::PlayGame);
    EXPECT_EQ(h.console.pausesTaken(Pause::UntilKey), 3u);
}

}  // namespace
}  // namespace trelk

namespace trelk {
namespace {

using testing::HeadlessRun;

// ---- configuration mode from the menus ----

TEST(Reconfigure, ASavedConfigurationStartsTheGameWithTheAnswers) {
    HeadlessRun h;
    h.run.initials = "ab";
    // Enter leaves the grid as it is. The answers then come in the order speed, skill, well size,
    // which differs from the order of the checks below.
    h.console.pushKeys({keys::enter, Key::plain('f'), Key::plain('h'), Key::plain('w'), Key::plain('x')});
    EXPECT_EQ(reconfigure(h.run), Step::PlayGame);
    EXPECT_EQ(h.run.game.wellSize, WellSize::Wide);
    EXPECT_EQ(h.run.game.gameSpeed, GameSpeed::Fast);
    EXPECT_EQ(h.run.game.skillLevel, SkillLevel::High);
    EXPECT_EQ(h.run.game.selectedCount, 9);
    EXPECT_EQ(h.run.menuChoice, Key::plain('P'));
    // Ties the file to the configuration in memory, so what is saved and what is played can't
    // drift apart.
    EXPECT_EQ(h.files.contents("ab.cfg"), configurationFileText(h.run.configuration));
}

TEST(Reconfigure, EscOnTheGridSaysFarewellInTheGridsLightBlue) {
    HeadlessRun h;
    h.run.initials = "ab";
    h.console.pushKeys({keys::esc, Key::plain('x')});
    // Goes through the program loop because the farewell is drawn by a later step than the one Esc
    // leaves. Colour 9 must survive that change of step.
    runProgram(h.run, Step::Reconfigure);
    EXPECT_EQ(h.console.textAt(1, 1, 21), "Thank you for playing");
    EXPECT_EQ(h.console.colourAt(1, 1), 9);
    EXPECT_FALSE(h.files.contents("ab.cfg")) << "nothing is saved";
}

}  // namespace
}  // namespace trelk
