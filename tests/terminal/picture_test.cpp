/*
 * Runs Picture against a terminal model and checks that the model ends up showing the screen
 * model, that output stays short, and that unusable descriptions are refused. The drawing tests
 * share one path: take a description, let clearAll write to a string, mark all rows dirty, then
 * let render append what the dirty rows need. That string is fed to the terminal model, searched
 * for erase sequences or measured. The first render needs clearAll and markAllDirty before it,
 * since only then do both sides start from a known state; later renders get just the rows changed
 * since.
 */
#include "console/terminal/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/terminal/capabilities.h"
#include "tests/terminal/picture_helpers.h"

namespace trelk {
namespace {

using testing::Expectation;
using testing::VtModel;

// A description as installed, or with a few capabilities changed.
struct PictureCase {
    // Also seeds the random changes, so renaming a case gives it a different sequence.
    std::string name;
    std::string terminal;
    std::string changes;
    bool utf8;
    Expectation expectation;
};

// The codes the game's screens draw with, and a few more.
constexpr unsigned char kCodes[] = {219, 219, 219, 176, 'A', 'z', '0', ':', ' ', ' ', 0, 255, 205, 186, 201, 188,
                                    24,  25,  26,  27,  7,   254, 130, 196, 179, 218, 17, 16, 250, 251};

// Random changes of the screen model, as the game's screens make them:
// runs of text in a colour, blocks, clearing, a scrolling viewport.
void change(ScreenModel& screen, std::mt19937& random) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Of twenty equally likely kinds, one clears, one fills the screen, one scrolls a viewport,
    // and the other seventeen write a short text.
    const int kind = pick(0, 19);
    if (kind == 0) {
        screen.clearScreen();
    } else if (kind == 1) {
        // A new screen: most cells drawn at once.
        screen.setColour(pick(1, 15));
        for (int row = 1; row <= kScreenRows; ++row) {
            screen.locate(row, 1, false);
            // Only the first ten codes are used, so a row is cubes three times in ten and spaces
            // twice in ten. Rows shorter than the screen leave their old right end in place.
            screen.write(std::string(static_cast<std::size_t>(pick(40, kScreenColumns)), static_cast<char>(kCodes[pick(0, 9)])));
        }
    } else if (kind == 2) {
        // The top is at most 10 and the bottom at least 15, so the viewport has six rows or more
        // and its bounds cannot cross.
        screen.setTextViewport(pick(1, 10), pick(15, kScreenRows));
        screen.setColour(pick(0, 15));
        for (int line = pick(1, 4); line > 0; --line) screen.writeLine("a line that scrolls");
        screen.resetTextViewport();
    } else {
        // Colour 0 is included on purpose of coverage: its text has to come out as blanks on the
        // terminal.
        screen.setColour(pick(0, 15));
        screen.locate(pick(1, kScreenRows), pick(1, kScreenColumns), pick(0, 3) == 0);
        std::string text;
        for (int length = pick(1, 12); length > 0; --length)
            text.push_back(static_cast<char>(kCodes[pick(0, static_cast<int>(std::size(kCodes)) - 1)]));
        // One text in four becomes a run of spaces, which takes away what was drawn there and so
        // brings erasing into play.
        if (pick(0, 3) == 0) text = std::string(static_cast<std::size_t>(pick(1, 30)), ' ');
        screen.write(text);
    }
    // After a change of whatever kind, one time in five the cursor is placed anew, so it also
    // moves without text following it.
    if (pick(0, 4) == 0) screen.locate(pick(1, kScreenRows), pick(1, kScreenColumns), pick(0, 1) == 0);
}

class PictureOnTerminal : public ::testing::TestWithParam<PictureCase> {};

// Whatever the screen model goes through, the terminal shows it, on
// terminals of every kind and at sizes where the picture fills the
// terminal or sits in its middle.
TEST_P(PictureOnTerminal, ShowsExactlyTheScreenModel) {
    const PictureCase& c = GetParam();
    const std::optional<TerminalDescription> description = testing::describedTerminal(c.terminal, c.changes);
    ASSERT_TRUE(description) << c.terminal << " with " << c.changes;
    ASSERT_EQ(pictureRefusal(*description, c.utf8), std::nullopt);
    // A fixed seed repeats the same changes on each run. The generator carries on from one size to
    // the next, so a failure at a later size depends on the sizes before it having run.
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(c.name)));
    // The sizes are an exact fit, one line too few for the picture, wide margins, and a single
    // spare line and column.
    for (const auto& [lines, columns] : {std::pair{25, 80}, std::pair{24, 80}, std::pair{30, 100}, std::pair{26, 81}}) {
        Picture picture(*description, c.utf8);
        VtModel terminal(lines, columns, testing::behaviourOf(*description, c.utf8));
        ScreenModel screen;
        const Placement placement = placementFor(lines, columns);
        std::string out;
        picture.clearAll(out, lines, columns);
        screen.markAllDirty();
        // The check comes before the changes, so update 0 shows the untouched screen and update n
        // the result of n rounds.
        for (int update = 0; update < 60; ++update) {
            picture.render(out, screen, screen.takeDirtyRows(), placement);
            terminal.feed(out);
            out.clear();
            testing::expectShows(terminal, screen, placement, *description, c.utf8, c.expectation,
                                 std::to_string(lines) + "x" + std::to_string(columns) + " update " +
                                     std::to_string(update));
            // expectShows cannot end the test by itself, and a cell left wrong would be reported
            // again at each later update.
            if (HasFailure()) return;
            // Up to six changes are gathered before the next render, so it has to cope with
            // overlapping writes and several dirty rows at once.
            for (int changes = std::uniform_int_distribution<int>(1, 6)(random); changes > 0; --changes)
                change(screen, random);
        }
    }
}

std::vector<PictureCase> pictureCases() {
    struct Terminal {
        const char* name;
        int colours;           // as installed
        bool sixteenPossible;  // its setaf draws colours 8 to 15
        bool bold;
        bool bce;
        bool civis;
    };
    // These are the expectations for each terminal, written out by hand rather than read from its
    // description. A wrong entry makes its cases fail or picks the wrong variants.
    constexpr Terminal kTerminals[] = {
        {"xterm-256color", 16, true, true, true, true},  {"xterm", 8, false, true, true, true},
        {"tmux-256color", 16, true, true, false, true},  {"screen", 8, false, true, false, true},
        {"linux", 8, false, true, true, true},           {"vt100", 0, false, true, false, false},
        {"vt220", 0, false, true, false, true},          {"xterm-mono", 0, false, true, false, false},
        {"ansi", 8, false, true, false, false},          {"rxvt-unicode-256color", 16, true, true, true, true},
    };
    std::vector<PictureCase> cases;
    for (const Terminal& t : kTerminals) {
        std::string stem;
        for (const char ch : std::string(t.name)) stem += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        for (const bool utf8 : {true, false}) {
            const std::string locale = utf8 ? "_Utf8" : "_C";
            const Expectation asIs{t.colours, t.bold};
            cases.push_back({stem + locale, t.name, "", utf8, asIs});
            // Flips the flag whichever way it stands, so each terminal is tested both with and
            // without it. The terminal model takes its behaviour from the changed description, so
            // both sides follow the flip.
            cases.push_back({stem + locale + (t.bce ? "_NoBce" : "_Bce"), t.name, t.bce ? "bce@," : "bce,", utf8, asIs});
            if (t.civis) cases.push_back({stem + locale + "_NoCivis", t.name, "civis@,", utf8, asIs});
            // With colors#8 the bright colours must turn into bold ones, and with colors#16 they
            // keep inks of their own. In all, xterm-256color yields six cases for each locale and
            // vt100 two.
            if (t.sixteenPossible) {
                cases.push_back({stem + locale + "_EightColours", t.name, "colors#8,", utf8, {8, true}});
                cases.push_back({stem + locale + "_SixteenColours", t.name, "colors#16,", utf8, {16, true}});
            }
            if (t.colours > 0 && t.bce)
                cases.push_back({stem + locale + "_WrapsAtOnce", t.name, "xenl@,", utf8, asIs});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Terminals, PictureOnTerminal, ::testing::ValuesIn(pictureCases()),
                         [](const auto& info) { return info.param.name; });

// A screen drawn and taken away again, as a game's cubes go when its table
// comes.
struct Drawn {
    // Holds only what the second render wrote; the first drawing goes to a string that is dropped.
    std::string out;
    int clears = 0;
    int erasesToEnd = 0;
};

// Plain function pointers accept the lambdas below only because these capture nothing.
Drawn drawThenChange(const char* terminal, void (*first)(ScreenModel&), void (*then)(ScreenModel&)) {
    const std::optional<TerminalDescription> description = testing::describedTerminal(terminal);
    // An ASSERT is not possible here, as it returns without a value and this function has one to
    // return.
    EXPECT_TRUE(description);
    Picture picture(*description, true);
    ScreenModel screen;
    const Placement placement = placementFor(25, 80);
    std::string out;
    picture.clearAll(out, 25, 80);
    first(screen);
    screen.markAllDirty();
    picture.render(out, screen, screen.takeDirtyRows(), placement);
    Drawn drawn;
    // Nothing is marked dirty by hand this time, so the render gets only the rows that the change
    // itself touched.
    then(screen);
    picture.render(drawn.out, screen, screen.takeDirtyRows(), placement);
    const auto count = [&](const std::string& what) {
        int found = 0;
        for (std::size_t at = drawn.out.find(what); at != std::string::npos; at = drawn.out.find(what, at + 1)) ++found;
        return found;
    };
    drawn.clears = count(*capabilities::usable(*description, "clear"));
    drawn.erasesToEnd = count(*capabilities::usable(*description, "el"));
    return drawn;
}

// Draws 21 rows of 22 cubes in columns 26 to 47, and a score on row 3 from column 60. Rows 20 to
// 22 hold nothing to the right of the cubes, which the erase test relies on.
void wellOfCubes(ScreenModel& screen) {
    screen.setColour(10);
    for (int row = 2; row <= 22; ++row) {
        screen.locate(row, 26, false);
        screen.write(std::string(22, '\xDB'));
    }
    screen.setColour(7);
    screen.locate(3, 60, false);
    screen.write("Score: 1200");
}

TEST(PictureErases, ANewScreenIsClearedAndDrawnWhole) {
    const Drawn drawn = drawThenChange("xterm-256color", wellOfCubes, [](ScreenModel& screen) {
        screen.clearScreen();
        screen.setColour(15);
        screen.locate(5, 30, false);
        screen.write("High Scores");
    });
    EXPECT_EQ(drawn.clears, 1);
}

TEST(PictureErases, BlanksToTheEndOfARowGoOutAsAnErase) {
    // The cubes of the rows go and the rows end blank: each is erased to its
    // end, which repaints every pixel a cube glyph left in a cell beside it.
    const Drawn drawn = drawThenChange("xterm-256color", wellOfCubes, [](ScreenModel& screen) {
        screen.setColour(0);
        for (int row = 20; row <= 22; ++row) {
            screen.locate(row, 26, false);
            screen.write(std::string(22, ' '));
        }
    });
    EXPECT_EQ(drawn.clears, 0);
    // One erase for each of rows 20, 21 and 22.
    EXPECT_EQ(drawn.erasesToEnd, 3);
}

TEST(PictureErases, AFewChangesAreWrittenInPlace) {
    const Drawn drawn = drawThenChange("xterm-256color", wellOfCubes, [](ScreenModel& screen) {
        screen.setColour(7);
        // "Score: " takes columns 60 to 66, so the number starts at 67. Writing 1300 over 1200
        // alters only column 68.
        screen.locate(3, 67, false);
        screen.write("1300");
    });
    EXPECT_EQ(drawn.clears, 0);
    EXPECT_EQ(drawn.erasesToEnd, 0);
    // A move such as \E[3;68H takes 7 bytes, a colour such as \E[37m takes 5 and the digit 1,
    // which makes 13.
    EXPECT_LE(drawn.out.size(), 13u) << "one move, a colour and the digit that changed: " << ::testing::PrintToString(drawn.out);
}

// Whatever size the terminal reports, the bytes of a picture stay within a
// small multiple of what the 80x25 picture itself takes.
struct SizeCase {
    const char* name;
    const char* terminal;
    int lines, columns;
};

class PictureAtAnySize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureAtAnySize, WritesNoMoreThanThePictureNeeds) {
    const SizeCase& c = GetParam();
    const std::optional<TerminalDescription> description = testing::describedTerminal(c.terminal);
    ASSERT_TRUE(description);
    // Adds up a whole session in one string: clearing, a full drawing, a new screen, and leaving.
    // The last line is lines - 1, as lines count from 0 there.
    const auto bytesAt = [&](int lines, int columns) {
        Picture picture(*description, true);
        ScreenModel screen;
        std::string out;
        picture.clearAll(out, lines, columns);
        wellOfCubes(screen);
        screen.markAllDirty();
        picture.render(out, screen, screen.takeDirtyRows(), placementFor(lines, columns));
        screen.clearScreen();
        screen.write("a new screen");
        picture.render(out, screen, screen.takeDirtyRows(), placementFor(lines, columns));
        picture.leaveCursorAt(out, lines - 1);
        picture.finish(out);
        return out.size();
    };
    // The limit is measured on the same terminal, so long or short control sequences do not
    // matter. Filling a 10000x10000 terminal with spaces would take 100 million bytes and break it
    // at once.
    const std::size_t atItsOwnSize = bytesAt(25, 80);
    // Only the numbers of the cursor moves grow, by a few digits each.
    EXPECT_LE(bytesAt(c.lines, c.columns), 2 * atItsOwnSize) << "at 80x25: " << atItsOwnSize;
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureAtAnySize, ::testing::Values(
    SizeCase{"Huge", "tmux-256color", 10000, 10000},
    SizeCase{"Largest", "tmux-256color", 65535, 65535},
    SizeCase{"LargestWithBce", "xterm-256color", 65535, 65535},
    SizeCase{"LargestMonochrome", "vt100", 65535, 65535}),
    [](const auto& info) { return std::string(info.param.name); });

// A description is outside input: what it cannot be used for is refused in
// one line, or the capability is left unused.
struct RefusalCase {
    const char* name;
    const char* terminal;
    const char* changes;
    const char* refusal;  // nullptr: drawn
};

class DescriptionRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DescriptionRefused, OnlyWhereThePictureCannotBeDrawn) {
    const RefusalCase& c = GetParam();
    const std::optional<TerminalDescription> description = testing::describedTerminal(c.terminal, c.changes);
    ASSERT_TRUE(description);
    const std::optional<std::string> refusal = pictureRefusal(*description, true);
    if (c.refusal != nullptr) {
        ASSERT_TRUE(refusal);
        // Looks for a part of the message, so the words around it may change without touching the
        // table.
        EXPECT_NE(refusal->find(c.refusal), std::string::npos) << *refusal;
        return;
    }
    ASSERT_EQ(refusal, std::nullopt);
    // Drawn right, without the capability it could not use.
    Picture picture(*description, true);
    VtModel terminal(25, 80, testing::behaviourOf(*description, true));
    ScreenModel screen;
    wellOfCubes(screen);
    std::string out;
    picture.clearAll(out, 25, 80);
    screen.markAllDirty();
    picture.render(out, screen, screen.takeDirtyRows(), placementFor(25, 80));
    terminal.feed(out);
    testing::expectShows(terminal, screen, placementFor(25, 80), *description, true,
                         Expectation{picture.colourful() ? 16 : 0, true}, c.name);
    // The cases that reach this point all spoil setaf, so the picture has to do without colour:
    // the cubes in colour 10 are then expected in bold with no ink.
    EXPECT_FALSE(picture.colourful());
}

// The parameters of cup and setaf are numbers, while %s and %l take a string, so a number would be
// used as an address. An empty cup and a cancelled one are separate cases, since the first is
// present but moves nothing. NoWayToClear cancels both clear and ed.
INSTANTIATE_TEST_SUITE_P(Descriptions, DescriptionRefused, ::testing::Values(
    RefusalCase{"CursorMoveTakingAString", "xterm-256color", "cup=\\E[%p1%s;%p2%dH,", "cannot place the cursor"},
    RefusalCase{"CursorMoveWithAFormattedString", "xterm-256color", "cup=\\E[%p1%:-3s;%p2%dH,", "cannot place the cursor"},
    RefusalCase{"EmptyCursorMove", "xterm-256color", "cup=,", "cannot place the cursor"},
    RefusalCase{"NoCursorMove", "xterm-256color", "cup@,", "cannot place the cursor"},
    RefusalCase{"Printing", "xterm-256color", "hc,", "printing terminal"},
    RefusalCase{"NoWayToClear", "vt100", "clear@, ed@,", "cannot clear"},
    RefusalCase{"InkTakingAString", "xterm-256color", "setaf=\\E[38;5;%p1%sm,", nullptr},
    RefusalCase{"InkOfTheStringLength", "xterm-256color", "setaf=\\E[38;5;%p1%l%dm,", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelk
