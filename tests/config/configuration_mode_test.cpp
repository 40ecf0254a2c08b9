/*
 * Plays the configuration screen from scripted keys against a console and a file store in memory,
 * then examines the screen cells, the configuration and the saved file. The keys are queued before
 * the run starts, and a script that stops short throws KeyScriptExhausted, which some tests use to
 * look at the screen in the middle of a run. Where the blinking itself matters, BlinkRecorder
 * stands between the screen code and the memory console and takes a sample at every blink pause.
 * The tests follow the course of the screen: grid, message, questions, save, and then Esc and a
 * failed save.
 */
#include "config/configuration_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "console/memory_console.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

// The codes as the screen cells hold them; 251 is the byte \xFB that the key panel shows for a
// valid piece.
constexpr unsigned char kCheck = 251;
constexpr unsigned char kShade = 176;

// The mark cells of the grid: rows 2, 8, 14, 20 and columns 2, 12, ..., 52.
struct Place {
    int row;
    int column;
};
// Six pieces to a row, numbered from 1: piece 14 gives 13 / 6 = 2 and 13 % 6 = 1, so row 14,
// column 12. The number must lie in 1 to 24, as the tables hold four rows and six columns.
Place markCell(int piece) {
    constexpr int rows[] = {2, 8, 14, 20};
    constexpr int columns[] = {2, 12, 22, 32, 42, 52};
    return {rows[(piece - 1) / 6], columns[(piece - 1) % 6]};
}

Key letter(char ch) { return Key::plain(static_cast<unsigned char>(ch)); }

// A console that notes, at every blink pause, what the grid's mark cells show.
struct BlinkFrame {
    int selectorPiece = 0;    // the piece whose mark cell shows the selector, or 0
    unsigned char code = 0;   // the watched piece's mark cell
    int colour = 0;
};

// Forwards each console call to the memory console and adds nothing but the samples taken in
// pause, so a recorded run draws and reads keys like an unrecorded one. It holds the console by
// reference, so the console must outlive it.
class BlinkRecorder final : public Console {
public:
    BlinkRecorder(MemoryConsole& screen, int watchedPiece) : screen_(screen), watched_(watchedPiece) {}
    const std::vector<BlinkFrame>& frames() const { return frames_; }

    void locate(int row, int column, bool cursorVisible) override { screen_.locate(row, column, cursorVisible); }
    void setColour(int colour) override { screen_.setColour(colour); }
    int colour() const override { return screen_.colour(); }
    void write(std::string_view text) override { screen_.write(text); }
    void writeLine(std::string_view text) override { screen_.writeLine(text); }
    void clearScreen() override { screen_.clearScreen(); }
    void setTextViewport(int top, int bottom) override { screen_.setTextViewport(top, bottom); }
    void clearTextViewport() override { screen_.clearTextViewport(); }
    void resetTextViewport() override { screen_.resetTextViewport(); }
    Key readKey() override { return screen_.readKey(); }
    std::string inputLine(std::string_view prompt) override { return screen_.inputLine(prompt); }
    void tone(float hertz, float ticks) override { screen_.tone(hertz, ticks); }
    void playTune(std::string_view macro) override { screen_.playTune(macro); }
    float clock() override { return screen_.clock(); }
    int idlePasses(int passes) override { return screen_.idlePasses(passes); }

    // A frame is what the player sees while the screen stands still. Pauses of other kinds leave
    // no frame, so the number of frames is the number of blink pauses.
    void pause(Pause kind) override {
        screen_.pause(kind);
        if (kind != Pause::Blink) return;
        BlinkFrame frame;
        // Scans the whole grid and not just the watched cell, so that a test can follow the
        // selector as it moves. selectorPiece stays 0 when no mark cell shows the selector.
        for (int piece = 1; piece <= kCataloguePieces; ++piece)
            if (screen_.codeAt(markCell(piece).row, markCell(piece).column) == kShade) frame.selectorPiece = piece;
        frame.code = screen_.codeAt(markCell(watched_).row, markCell(watched_).column);
        frame.colour = screen_.colourAt(markCell(watched_).row, markCell(watched_).column);
        frames_.push_back(frame);
    }

private:
    MemoryConsole& screen_;
    int watched_;
    std::vector<BlinkFrame> frames_;
};

struct ModeRun {
    MemoryConsole console;
    MemoryFileStore files;
    PlayerConfiguration configuration = defaultPlayerConfiguration();
    // A count that no selection can give, so a test that finds 8, 9 or 10 here knows that the run
    // set it.
    int selectedCount = -1;

    ConfigurationOutcome run(std::string_view initials = "ab") {
        return configurationMode(console, files, configuration, initials, selectedCount);
    }
};

PieceSelection selectionWithout(std::initializer_list<int> cleared,
                                std::initializer_list<int> set = {}) {
    PieceSelection selection = defaultSelection();
    // Clears before it sets: a piece named in both lists ends up selected.
    for (int n : cleared) selection[n] = 0;
    for (int n : set) selection[n] = 1;
    return selection;
}

TEST(ConfigurationScreen, ShowsTheTitleKeyPanelAndTheWholeGrid) {
    ModeRun mode;
    // Esc ends the run and leaves the grid on the screen, where it can still be read afterwards.
    mode.console.pushKey(keys::esc);
    EXPECT_EQ(mode.run(), ConfigurationOutcome::Quit);
    const MemoryConsole& screen = mode.console;

    EXPECT_EQ(screen.textAt(1, 1, 80), "Trelk - Configuration Mode" + std::string(54, ' '));
    EXPECT_EQ(screen.colourAt(1, 1), 7);

    struct PanelLine {
        int row, column, colour;
        std::string text;
    };
    const PanelLine panel[] = {
        {3, 62, 13, "Configuration Key"},   {4, 70, 15, "\xFB"},
        {5, 62, 7, "valid puzzle piece"},   {6, 67, 15, "<Enter>"},
        {7, 62, 7, "End configuration"},    {8, 65, 15, "<Space Bar>"},
        {9, 64, 7, "toggle pieces"},        {10, 66, 15, "Arrow keys"},
        {11, 64, 7, "Move selector"},       {18, 62, 15, "Point Values are"},
        {19, 62, 15, "Bonus points for"},   {20, 60, 15, "each of those pieces"},
        {21, 60, 15, "dispensed and placed."},
    };
    for (const PanelLine& line : panel) {
        EXPECT_EQ(screen.textAt(line.row, line.column, static_cast<int>(line.text.size())), line.text)
            << "row " << line.row;
        for (std::size_t i = 0; i < line.text.size(); ++i)
            EXPECT_EQ(screen.colourAt(line.row, line.column + static_cast<int>(i)), line.colour)
                << "row " << line.row;
    }

    // Marks: the Default set selects 2-5 and 7-11.
    for (int piece = 1; piece <= kCataloguePieces; ++piece) {
        const Place mark = markCell(piece);
        EXPECT_EQ(screen.codeAt(mark.row, mark.column), defaultSelection()[piece] == 1 ? kCheck : ' ')
            << "piece " << piece;
        EXPECT_EQ(screen.colourAt(mark.row, mark.column), 9) << "piece " << piece;
    }

    // Piece 1: one cube at row 4, columns 4-5; the rest of its box blank.
    EXPECT_EQ(screen.textAt(3, 2, 6), "      ");
    // A box is three cubes wide and a cube takes two columns, so six characters from column 2
    // cover it; its rows are the three below the mark row.
    EXPECT_EQ(screen.textAt(4, 2, 6), "  \xDB\xDB  ");
    EXPECT_EQ(screen.textAt(5, 2, 6), "      ");
    EXPECT_EQ(screen.colourAt(4, 4), 2);
    EXPECT_EQ(screen.colourAt(4, 5), 2);
    // Piece 12, the full block, at rows 9-11, columns 52-57.
    for (int row = 9; row <= 11; ++row) EXPECT_EQ(screen.textAt(row, 52, 6), std::string(6, '\xDB'));
    // Piece 17, the X, at rows 15-17, columns 42-47.
    EXPECT_EQ(screen.textAt(15, 42, 6), "\xDB\xDB  \xDB\xDB");
    EXPECT_EQ(screen.textAt(16, 42, 6), "  \xDB\xDB  ");
    EXPECT_EQ(screen.textAt(17, 42, 6), "\xDB\xDB  \xDB\xDB");
    // Piece 24, bottom right: its last box row holds one cube at its right.
    EXPECT_EQ(screen.textAt(23, 52, 6), "    \xDB\xDB");
    EXPECT_EQ(screen.colourAt(23, 56), 2);

    // Values: seven characters in colour 7 below each box.
    EXPECT_EQ(screen.textAt(6, 1, 7), "  5 pts");
    // A value stands four rows below its mark cell and starts one column to the left: piece 17 has
    // its mark at row 14, column 42 and its value at row 18, column 41.
    EXPECT_EQ(screen.textAt(18, 41, 7), " 85 pts");
    EXPECT_EQ(screen.textAt(24, 51, 7), " 45 pts");
    EXPECT_EQ(screen.textAt(12, 1, 10), " 20 pts   ");  // piece 7
    for (int column = 41; column <= 47; ++column) EXPECT_EQ(screen.colourAt(18, column), 7);

    EXPECT_EQ(screen.textAt(25, 1, 80), std::string(80, ' '));
}

TEST(ConfigurationScreen, TheSelectorBlinksMarkSelectorMarkWhileNoKeyIsPressed) {
    ModeRun mode;
    mode.configuration.selected[1] = 1;  // so the mark is a check, not a blank
    mode.console.pushIdle(2);
    mode.console.pushKey(keys::esc);
    // The recorder must be the console that the screen code draws on, so the test calls
    // configurationMode directly; mode.run() would pass the bare memory console.
    BlinkRecorder recorder(mode.console, 1);
    EXPECT_EQ(configurationMode(recorder, mode.files, mode.configuration, "ab", mode.selectedCount),
              ConfigurationOutcome::Quit);

    const std::vector<BlinkFrame>& frames = recorder.frames();
    // Stops here on any other count, because the loop below uses the frame number as an index into
    // tables of six.
    ASSERT_EQ(frames.size(), 6u);  // three for each idle pass; Esc is answered at once
    const unsigned char codes[] = {kCheck, kShade, kCheck, kCheck, kShade, kCheck};
    const int colours[] = {9, 14, 9, 9, 14, 9};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].code, codes[i]) << "pause " << i;
        EXPECT_EQ(frames[i].colour, colours[i]) << "pause " << i;
    }
    EXPECT_EQ(mode.console.codeAt(2, 2), kCheck);  // Esc leaves the mark showing
    EXPECT_EQ(mode.console.colour(), 9);           // the farewell starts in light blue
}

TEST(ConfigurationScreen, AnArrowIsAnsweredAtOnceWithTheSelectorWhereItWent) {
    ModeRun mode;
    mode.console.pushKeys({keys::right, Key::none(), Key::none(), keys::esc});
    BlinkRecorder recorder(mode.console, 1);
    configurationMode(recorder, mode.files, mode.configuration, "ab", mode.selectedCount);

    // The Right pass does not pause, and the idle pass after it shows the
    // selector on piece 2 first; the next idle pass blinks there as usual.
    std::vector<int> selectorPieces;
    for (const BlinkFrame& frame : recorder.frames()) selectorPieces.push_back(frame.selectorPiece);
    // Five frames: the first idle pass gives 2, 0 and the second 0, 2, 0. A pause on the Right
    // pass, or a first idle pass that began with the mark, would add a frame.
    EXPECT_EQ(selectorPieces, (std::vector<int>{2, 0, 0, 2, 0}));
    // The cell the selector left shows its mark again.
    EXPECT_EQ(mode.console.codeAt(2, 2), ' ');
    EXPECT_EQ(mode.console.colourAt(2, 2), 9);
}

struct SelectorPath {
    const char* name;
    std::vector<Key> keys;  // then Space and Esc
    int piece;              // the piece the Space toggles
};

class SelectorMoves : public ::testing::TestWithParam<SelectorPath> {};

// The run does not report where the selector is, so Space is used to reveal it: exactly one flag
// must have flipped, that of the piece the selector stands on.
TEST_P(SelectorMoves, StopsAtTheEdgesWithoutWrapping) {
    ModeRun mode;
    for (Key key : GetParam().keys) mode.console.pushKey(key);
    mode.console.pushKeys({keys::space, keys::esc});
    EXPECT_EQ(mode.run(), ConfigurationOutcome::Quit);

    PieceSelection expected = defaultSelection();
    expected[GetParam().piece] = expected[GetParam().piece] == 1 ? 0 : 1;
    EXPECT_EQ(mode.configuration.selected, expected);
}

std::vector<Key> times(int count, Key key) { return std::vector<Key>(count, key); }
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The counts go beyond the grid's six columns and four rows, so that wrapping would end elsewhere:
// seven Rights from piece 1 would then reach piece 2 instead of 6, and five Downs piece 7 instead
// of 19. The last row shows that a plain S means nothing on the grid, although it answers a
// question later.
INSTANTIATE_TEST_SUITE_P(
    ConfigurationScreen, SelectorMoves,
    ::testing::Values(
        SelectorPath{"UpAndLeftAtTheTopLeft", {keys::up, keys::left}, 1},
        SelectorPath{"OneRightOneDown", {keys::right, keys::down}, 8},
        SelectorPath{"RightStopsAtColumnSix", times(7, keys::right), 6},
        SelectorPath{"DownStopsAtRowFour", times(5, keys::down), 19},
        SelectorPath{"BottomRightCorner", times(9, keys::right) + times(9, keys::down), 24},
        SelectorPath{"BackToTheTopLeft",
                     times(6, keys::right) + times(4, keys::down) + times(7, keys::left) + times(5, keys::up), 1},
        SelectorPath{"OtherKeysDoNothing", {letter('x'), letter('S'), Key::extended(71)}, 1}),
    test::rowName);

TEST(ConfigurationScreen, SpaceTogglesOncePerKeyAndShowsTheMarkAtOnce) {
    ModeRun mode;
    // Piece 1 (unselected) three times, then piece 2 (selected) once.
    mode.console.pushKeys({keys::space, keys::space, keys::space, keys::right, keys::space, keys::esc});
    BlinkRecorder recorder(mode.console, 1);
    configurationMode(recorder, mode.files, mode.configuration, "ab", mode.selectedCount);

    EXPECT_EQ(mode.configuration.selected, selectionWithout({2}, {1}));
    EXPECT_EQ(mode.console.codeAt(2, 2), kCheck);
    EXPECT_EQ(mode.console.codeAt(2, 12), ' ');

    // A Space that selects pauses on the selector and on the new check mark,
    // as an idle pass ends; one that clears does not pause at all.
    std::vector<unsigned char> piece1;
    for (const BlinkFrame& frame : recorder.frames()) piece1.push_back(frame.code);
    // The first and third Space select piece 1 and give two frames each. The second Space clears
    // it and the one on piece 2 clears that piece, both without a frame.
    EXPECT_EQ(piece1, (std::vector<unsigned char>{kShade, kCheck, kShade, kCheck}));
}

TEST(ConfigurationScreen, AFlagOtherThanZeroOrOneShowsBlankAndSpaceSelectsIt) {
    ModeRun mode;
    // Anything but 1 counts as not selected, both for the mark and for the toggle, so Space turns
    // a 2 into 1 and not into 0.
    mode.configuration.selected[1] = 2;
    mode.console.pushKey(keys::esc);
    mode.run();
    EXPECT_EQ(mode.console.codeAt(2, 2), ' ');

    ModeRun toggled;
    toggled.configuration.selected[1] = 2;
    toggled.console.pushKeys({keys::space, keys::esc});
    toggled.run();
    EXPECT_EQ(toggled.configuration.selected[1], 1);
}

TEST(ConfigurationScreen, EightPiecesBringTheMessageAndThenTheGridBackWithTheMarksKept) {
    ModeRun mode;
    // The Default set has nine pieces; clearing piece 2 leaves eight, one under the minimum.
    mode.console.pushKeys({keys::right, keys::space, keys::enter});
    EXPECT_THROW(mode.run(), KeyScriptExhausted);  // waiting for the key after the message
    const MemoryConsole& screen = mode.console;
    // The count is handed out even when it is too small to go on.
    EXPECT_EQ(mode.selectedCount, 8);

    EXPECT_EQ(screen.textAt(1, 1, 26), "Trelk - Configuration Mode");
    EXPECT_EQ(screen.textAt(2, 1, 33), "You have only selected 8 pieces. ");
    EXPECT_EQ(screen.colourAt(2, 1), 7);
    // The 8 stands in column 24 and has a colour of its own; column 26, the start of the next
    // word, is back in the colour of the sentence.
    EXPECT_EQ(screen.colourAt(2, 24), 14);
    EXPECT_EQ(screen.colourAt(2, 26), 7);
    EXPECT_EQ(screen.textAt(3, 1, 42), "You must select at least 9 pieces in order");
    EXPECT_EQ(screen.colourAt(3, 26), 15);
    EXPECT_EQ(screen.colourAt(3, 28), 7);
    EXPECT_EQ(screen.textAt(4, 1, 15), "to play Trelk. ");
    EXPECT_EQ(screen.textAt(5, 1, 17), "Press any key... ");
    // The grid and the key panel are gone until then.
    for (int row = 6; row <= 24; ++row) EXPECT_EQ(screen.textAt(row, 1, 80), std::string(80, ' ')) << row;
    // The loop above begins below the message, so the place of the panel's heading on row 3 is
    // checked by itself.
    EXPECT_EQ(screen.textAt(3, 62, 17), std::string(17, ' '));
}

TEST(ConfigurationScreen, AfterTheMessageTheSelectorStartsOnPieceOne) {
    ModeRun mode;
    mode.console.pushKeys({keys::right, keys::space, keys::enter, letter('q'), keys::space, keys::esc});
    EXPECT_EQ(mode.run(), ConfigurationOutcome::Quit);
    // The q is used up by the message and toggles nothing. Space then selects piece 1; had the
    // selector stayed on piece 2, it would have selected that one again.
    EXPECT_EQ(mode.configuration.selected, selectionWithout({2}, {1}));
    const MemoryConsole& screen = mode.console;
    // Column 2 has the new check of piece 1, and the blanks after it cover both the cleared mark
    // of piece 2 and the place of the old message.
    EXPECT_EQ(screen.textAt(2, 1, 20), " \xFB" + std::string(18, ' '));
    EXPECT_EQ(screen.textAt(3, 1, 40).find("You"), std::string::npos);
    EXPECT_EQ(screen.textAt(5, 1, 16), std::string(16, ' '));
    EXPECT_EQ(screen.codeAt(2, 12), ' ');   // piece 2 still cleared
    EXPECT_EQ(screen.codeAt(2, 22), kCheck);
    EXPECT_EQ(screen.textAt(3, 62, 17), "Configuration Key");
    EXPECT_EQ(screen.textAt(6, 1, 7), "  5 pts");
    EXPECT_EQ(screen.textAt(1, 1, 26), "Trelk - Configuration Mode");
}

TEST(ConfigurationScreen, NinePiecesGoOnToTheQuestions) {
    ModeRun mode;
    // Nine pieces are enough: the minimum itself is allowed. The letters f and h answer the first
    // two questions, and the script ends at the third.
    mode.console.pushKeys({keys::enter, letter('f'), letter('h')});
    EXPECT_THROW(mode.run(), KeyScriptExhausted);  // the Well size question waits
    const MemoryConsole& screen = mode.console;
    EXPECT_EQ(mode.selectedCount, 9);
    EXPECT_EQ(mode.configuration.selected, defaultSelection());

    EXPECT_EQ(screen.textAt(1, 1, 26), "Trelk - Configuration Mode");
    EXPECT_EQ(screen.textAt(2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(screen.textAt(3, 1, 20), " 9 pieces selected. ");
    EXPECT_EQ(screen.colourAt(3, 2), 15);
    EXPECT_EQ(screen.colourAt(3, 4), 7);

    struct Row {
        int row;
        std::string text;
        std::vector<int> letterColumns;  // in colour 15; the rest in 7
    };
    const Row rows[] = {
        {6, "Slow, Medium, or Fast.", {1, 7, 18}},
        {9, "Low, Medium, or High.", {1, 6, 17}},
        {12, "Narrow, Standard, or Wide.", {1, 9, 22}},
    };
    for (const Row& row : rows) {
        // Reads one column beyond the text, so a remnant of the grid right after it would show.
        EXPECT_EQ(screen.textAt(row.row, 1, static_cast<int>(row.text.size()) + 1), row.text + " ");
        for (int column = 1; column <= static_cast<int>(row.text.size()); ++column) {
            const bool isLetter = std::find(row.letterColumns.begin(), row.letterColumns.end(), column) !=
                                  row.letterColumns.end();
            EXPECT_EQ(screen.colourAt(row.row, column), isLetter ? 15 : 7) << row.row << "," << column;
        }
    }
    for (auto [row, heading] : {std::pair{5, "Game Speed"}, {8, "Skill Level"}, {11, "Well Size"}}) {
        EXPECT_EQ(screen.textAt(row, 1, 12), std::string(heading) + std::string(12 - strlen(heading), ' '));
        EXPECT_EQ(screen.colourAt(row, 1), 2);
    }
    // Rows 13 and 20 later take the result of the save and the last prompt; before the Well size
    // is answered they must be empty.
    EXPECT_EQ(screen.textAt(13, 1, 80), std::string(80, ' '));
    EXPECT_EQ(screen.textAt(20, 1, 80), std::string(80, ' '));
}

struct Answers {
    const char* name;
    std::vector<Key> keys;  // after Enter, before the key that ends the screen
    GameSpeed speed;
    SkillLevel skill;
    WellSize size;
};

class Questions : public ::testing::TestWithParam<Answers> {};

TEST_P(Questions, TakeTheirLettersInEitherCaseAndIgnoreOtherKeys) {
    ModeRun mode;
    mode.console.pushKey(keys::enter);
    for (Key key : GetParam().keys) mode.console.pushKey(key);
    // Answers the prompt that follows the save; without it the run would throw instead of
    // returning Saved.
    mode.console.pushKey(keys::space);
    EXPECT_EQ(mode.run(), ConfigurationOutcome::Saved);
    EXPECT_EQ(mode.configuration.gameSpeed, GetParam().speed);
    EXPECT_EQ(mode.configuration.skillLevel, GetParam().skill);
    EXPECT_EQ(mode.configuration.wellSize, GetParam().size);
    EXPECT_EQ(mode.files.contents("ab.cfg"), configurationFileText(mode.configuration));
}

// In the last row the Game Speed question drops an idle pass, n, W, Enter, Space and Up before it
// takes s. Skill Level drops the second s, an idle pass and f before H, and Well Size drops x and
// an idle pass before n.
INSTANTIATE_TEST_SUITE_P(
    ConfigurationScreen, Questions,
    ::testing::Values(
        Answers{"LowerSlowLowNarrow", {letter('s'), letter('l'), letter('n')},
                GameSpeed::Slow, SkillLevel::Low, WellSize::Narrow},
        Answers{"LowerMediumMediumStandard", {letter('m'), letter('m'), letter('s')},
                GameSpeed::Medium, SkillLevel::Medium, WellSize::Standard},
        Answers{"LowerFastHighWide", {letter('f'), letter('h'), letter('w')},
                GameSpeed::Fast, SkillLevel::High, WellSize::Wide},
        Answers{"UpperCase", {letter('F'), letter('L'), letter('W')},
                GameSpeed::Fast, SkillLevel::Low, WellSize::Wide},
        // Letters of the other questions, arrows, Space, Enter and idle
        // passes are all dropped; a Slow answer does not carry over to the
        // Well size question, whose letters include S.
        Answers{"OtherKeysIgnored",
                {Key::none(), letter('n'), letter('W'), keys::enter, keys::space, keys::up, letter('s'),
                 letter('s'), Key::none(), letter('f'), letter('H'), letter('x'), Key::none(), letter('n')},
                GameSpeed::Slow, SkillLevel::High, WellSize::Narrow}),
    test::rowName);

TEST(ConfigurationScreen, SavesAndSaysWhere) {
    ModeRun mode;
    // Two Downs from piece 2 add 2 x 6, so the third Space selects piece 14 and the count goes
    // from 9 to 10.
    mode.console.pushKeys({keys::right, keys::space, keys::space,  // piece 2 off and on again
                           keys::down, keys::down, keys::space,    // piece 14 on
                           keys::enter, letter('f'), letter('h'), letter('w')});
    // Idle passes at the last prompt must each cost a wait and not end it; the z does.
    mode.console.pushIdle(3);
    mode.console.pushKey(letter('z'));
    EXPECT_EQ(mode.run(), ConfigurationOutcome::Saved);
    EXPECT_EQ(mode.console.keysLeft(), 0u);
    EXPECT_GE(mode.console.pausesTaken(Pause::UntilKey), 3u);  // it waited at the last prompt
    EXPECT_EQ(mode.selectedCount, 10);

    const MemoryConsole& screen = mode.console;
    EXPECT_EQ(screen.textAt(12, 1, 29), "Saving configuration for ab. ");
    EXPECT_EQ(screen.textAt(13, 1, 30), "Configuration saved to AB.CFG ");
    EXPECT_EQ(screen.textAt(20, 1, 28), "Press a key to continue.... ");
    EXPECT_EQ(screen.colourAt(12, 1), 7);
    EXPECT_EQ(screen.colourAt(13, 1), 7);
    EXPECT_EQ(screen.colourAt(20, 1), 7);
    // The save message takes the place of the choices on row 12, while the heading above them
    // stays.
    EXPECT_EQ(screen.textAt(11, 1, 9), "Well Size");

    PlayerConfiguration expected;
    expected.selected = selectionWithout({}, {14});
    expected.wellSize = WellSize::Wide;
    expected.gameSpeed = GameSpeed::Fast;
    expected.skillLevel = SkillLevel::High;
    EXPECT_EQ(mode.configuration, expected);
    std::string file;
    for (int n = 1; n <= kCataloguePieces; ++n) file += expected.selected[n] == 1 ? " 1 \r\n" : " 0 \r\n";
    EXPECT_EQ(mode.files.contents("ab.cfg"), file + "W\r\nF\r\nH\r\n");
}

TEST(ConfigurationScreen, ReturnsOnlyAfterAKeyFollowsTheSave) {
    ModeRun mode;
    mode.console.pushKeys({keys::enter, letter('s'), letter('l'), letter('n')});
    // The script ends right after the Well size, so the throw comes from the last prompt; the file
    // must already be written by then.
    EXPECT_THROW(mode.run(), KeyScriptExhausted);
    EXPECT_EQ(mode.console.textAt(20, 1, 27), "Press a key to continue....");
    EXPECT_TRUE(mode.files.contents("ab.cfg").has_value());
}

TEST(ConfigurationScreen, LongInitialsNameTheFileUpperCased) {
    ModeRun mode;
    mode.console.pushKeys({keys::enter, letter('s'), letter('l'), letter('n'), keys::enter});
    EXPECT_EQ(mode.run("AbCdEfGh"), ConfigurationOutcome::Saved);
    EXPECT_EQ(mode.console.textAt(12, 1, 34), "Saving configuration for AbCdEfGh.");
    EXPECT_EQ(mode.console.textAt(13, 1, 35), "Configuration saved to ABCDEFGH.CFG");
    // Looked up in lower case although the initials were given in mixed case, so the name has to
    // match without regard to case.
    EXPECT_TRUE(mode.files.contents("abcdefgh.cfg").has_value());
}

struct EscapeCase {
    const char* name;
    std::vector<Key> keys;  // ending in Esc
    int colour;             // in force for the farewell
};

class EscapeWritesNothing : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeWritesNothing, QuitsAtOnce) {
    ModeRun mode;
    const std::string oldFile = configurationFileText(defaultPlayerConfiguration());
    mode.files.put("ab.cfg", oldFile);
    for (Key key : GetParam().keys) mode.console.pushKey(key);
    EXPECT_EQ(mode.run(), ConfigurationOutcome::Quit);
    EXPECT_EQ(mode.console.keysLeft(), 0u);
    EXPECT_EQ(mode.files.contents("ab.cfg"), oldFile);
    EXPECT_EQ(mode.console.colour(), GetParam().colour);
    // In the Game Speed row nothing has been changed yet, and a save would write the same bytes as
    // the old file. There it is the absence of the message that shows no save took place.
    for (int row = 1; row <= kScreenRows; ++row)
        EXPECT_EQ(mode.console.textAt(row, 1, 80).find("Saving"), std::string::npos) << row;
}

// 9 is the colour of the marks on the grid and 7 that of the questions' plain text; the run leaves
// the one last in use set for the farewell.
INSTANTIATE_TEST_SUITE_P(
    ConfigurationScreen, EscapeWritesNothing,
    ::testing::Values(EscapeCase{"OnTheGrid", {keys::right, keys::space, keys::esc}, 9},
                      EscapeCase{"AtGameSpeed", {keys::enter, keys::esc}, 7},
                      EscapeCase{"AtSkillLevel", {keys::enter, letter('f'), keys::esc}, 7},
                      EscapeCase{"AtWellSize", {keys::enter, letter('f'), letter('h'), keys::esc}, 7}),
    test::rowName);

TEST(ConfigurationScreen, AFailedSaveSaysWhyKeepsTheOldFileAndPlaysOn) {
    ModeRun mode;
    const std::string oldFile = configurationFileText(defaultPlayerConfiguration());
    mode.files.put("ab.cfg", oldFile);
    mode.files.failWrites("Read-only file system");
    mode.console.pushKeys({keys::enter, letter('f'), letter('h'), letter('w'), keys::enter});
    // Saved means here that the screen was gone through to its end, not that the file was written.
    EXPECT_EQ(mode.run(), ConfigurationOutcome::Saved);

    const MemoryConsole& screen = mode.console;
    EXPECT_EQ(screen.textAt(12, 1, 28), "Saving configuration for ab.");
    EXPECT_EQ(screen.textAt(13, 1, 43), "Could not save the configuration to AB.CFG.");
    EXPECT_EQ(screen.textAt(14, 1, 22), "Read-only file system ");
    EXPECT_EQ(screen.textAt(20, 1, 27), "Press a key to continue....");
    for (int row = 12; row <= 24; ++row)
        EXPECT_EQ(screen.textAt(row, 1, 80).find("Configuration saved"), std::string::npos) << row;
    EXPECT_EQ(mode.files.contents("ab.cfg"), oldFile);
    // The new answers stay in the configuration in memory, although the file still holds the old
    // ones.
    EXPECT_EQ(mode.configuration.wellSize, WellSize::Wide);
    EXPECT_EQ(mode.configuration.gameSpeed, GameSpeed::Fast);
    EXPECT_EQ(mode.configuration.skillLevel, SkillLevel::High);
}

}  // namespace
}  // namespace trelk
