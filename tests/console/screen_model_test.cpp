/*
 * Drives a text screen of 25 rows and 80 columns through cursor moves, colour changes and writes,
 * then reads back the text, the cells, the cursor and the mask of dirty rows. Rows and columns
 * count from 1, while bit 0 of the mask stands for row 1. The tests go from the blank start
 * through plain writes and the delayed wrap at column 80 to scrolling, first of the whole screen
 * and then inside a text viewport. Taking the dirty rows also clears them, so a test that wants
 * the rows touched by one action empties the mask first.
 */
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace trelk {
namespace {

const std::string kBlankRow(kScreenColumns, ' ');

// Writes "row N" at the start of every row so that scrolling shows.
void labelRows(ScreenModel& screen) {
    for (int r = 1; r <= kScreenRows; ++r) {
        // The last label ends well short of column 80, so labelling row 25 does not scroll the
        // rows already labelled.
        screen.locate(r, 1, false);
        screen.write("row " + std::to_string(r));
    }
}

TEST(ScreenModel, StartsBlankWithTheCursorHome) {
    ScreenModel screen;
    for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(screen.text(r, 1, kScreenColumns), kBlankRow);
    // A blank cell is a space in colour 0, not in the current colour, which starts at 7.
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 0}));
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.colour(), 7);
    // One set bit per row: a new model reports all of them dirty, and the second take finds none
    // because the first cleared the mask.
    EXPECT_EQ(screen.takeDirtyRows(), (1u << kScreenRows) - 1);
    EXPECT_EQ(screen.takeDirtyRows(), 0u);
}

TEST(ScreenModel, WritesAtTheCursorInTheCurrentColour) {
    ScreenModel screen;
    // Every row starts dirty; without this the last check would see all of them instead of row 4
    // alone.
    screen.takeDirtyRows();
    screen.locate(4, 50, false);
    screen.setColour(4);
    screen.write("Score:");
    screen.setColour(7);
    screen.write(" 0 ");
    EXPECT_EQ(screen.text(4, 50, 9), "Score: 0 ");
    // "Score:" fills columns 50 to 55 in colour 4 and " 0 " fills 56 to 58 in colour 7, so 59 is
    // the first column left alone.
    EXPECT_EQ(screen.cell(4, 50).colour, 4);
    EXPECT_EQ(screen.cell(4, 55).colour, 4);
    EXPECT_EQ(screen.cell(4, 56).colour, 7);
    EXPECT_EQ(screen.cell(4, 59), (Cell{' ', 0}));  // untouched
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 59);
    // Row r is bit r - 1, so row 4 gives 1 << 3; moving the cursor there from row 1 must not mark
    // row 1.
    EXPECT_EQ(screen.takeDirtyRows(), 1u << 3);
}

TEST(ScreenModel, KeepsCodePage437Codes) {
    ScreenModel screen;
    screen.locate(1, 1, false);
    screen.write("\xDB\xDB\xB0\xFB");
    // Plain char may be signed, so 0xDB has to be stored as the unsigned code 219 and not as -37.
    EXPECT_EQ(screen.cell(1, 1).code, 219);
    EXPECT_EQ(screen.cell(1, 3).code, 176);
    EXPECT_EQ(screen.cell(1, 4).code, 251);
}

TEST(ScreenModel, LocateSetsTheCursorFlag) {
    ScreenModel screen;
    screen.locate(12, 28, true);
    EXPECT_TRUE(screen.cursorVisible());
    screen.locate(12, 28, false);
    EXPECT_FALSE(screen.cursorVisible());
}

TEST(ScreenModel, TheLastColumnIsWrittenWithoutWrapping) {
    ScreenModel screen;
    screen.locate(3, 79, false);
    screen.write("ab");
    EXPECT_EQ(screen.text(3, 79, 2), "ab");
    EXPECT_EQ(screen.cursorRow(), 3);  // the wrap waits for the next character
    EXPECT_EQ(screen.text(4, 1, 1), " ");
    screen.write("c");
    EXPECT_EQ(screen.text(4, 1, 1), "c");
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST(ScreenModel, WriteLineGoesToTheNextRow) {
    ScreenModel screen;
    screen.locate(2, 10, false);
    screen.writeLine("one");
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorColumn(), 1);
    // The 80th character leaves a wrap pending, and the line end must use it up rather than add to
    // it, or the cursor would land on row 5.
    screen.writeLine(std::string(80, 'x'));  // a full row: still one row down
    EXPECT_EQ(screen.cursorRow(), 4);
    EXPECT_EQ(screen.cursorColumn(), 1);
    screen.writeLine("");
    EXPECT_EQ(screen.cursorRow(), 5);
    EXPECT_EQ(screen.text(2, 10, 3), "one");
}

TEST(ScreenModel, WriteLineOnTheLastRowScrollsTheWholeScreen) {
    ScreenModel screen;
    labelRows(screen);
    screen.locate(25, 1, false);
    screen.writeLine("");
    // Six characters are read so that the trailing space tells row 2 from rows 20 to 25.
    EXPECT_EQ(screen.text(1, 1, 6), "row 2 ");
    EXPECT_EQ(screen.text(24, 1, 6), "row 25");
    EXPECT_EQ(screen.text(25, 1, kScreenColumns), kBlankRow);
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, ScrollingStaysInsideTheViewport) {
    ScreenModel screen;
    labelRows(screen);
    screen.setTextViewport(2, 10);
    screen.setColour(9);
    screen.locate(10, 1, false);
    // Labelling marked the rows dirty; emptying the mask here leaves only what the scroll marks.
    screen.takeDirtyRows();
    screen.writeLine("last");
    EXPECT_EQ(screen.text(1, 1, 6), "row 1 ");   // above: untouched
    EXPECT_EQ(screen.text(2, 1, 6), "row 3 ");
    EXPECT_EQ(screen.text(9, 1, 6), "last10");   // "last" over "row 10", moved up
    EXPECT_EQ(screen.cell(9, 1).colour, 9);
    EXPECT_EQ(screen.text(10, 1, kScreenColumns), kBlankRow);
    EXPECT_EQ(screen.text(11, 1, 6), "row 11");  // below: untouched
    EXPECT_EQ(screen.cursorRow(), 10);
    EXPECT_EQ(screen.takeDirtyRows(), 0x3FEu);   // rows 2 to 10
}

TEST(ScreenModel, WrappingOnTheViewportsLastRowScrolls) {
    ScreenModel screen;
    screen.setTextViewport(2, 3);
    screen.locate(3, 79, false);
    // The a and b fill columns 79 and 80 of row 3. The c then wraps, and as row 3 ends the
    // viewport, "ab" moves up to row 2 and the c starts a fresh row 3.
    screen.write("abc");
    EXPECT_EQ(screen.text(2, 79, 2), "ab");
    EXPECT_EQ(screen.text(3, 1, 2), "c ");
    EXPECT_EQ(screen.cursorRow(), 3);
}

TEST(ScreenModel, BelowTheViewportTheCursorMovesWithoutScrolling) {
    ScreenModel screen;
    labelRows(screen);
    screen.setTextViewport(2, 10);
    screen.locate(20, 1, false);
    screen.writeLine("x");
    EXPECT_EQ(screen.cursorRow(), 21);
    screen.locate(25, 1, false);
    // Row 25 has no row below it and lies outside the viewport, so the cursor stays put. Labels
    // still in place on rows 2 and 24 show that neither the viewport nor the whole screen
    // scrolled.
    screen.writeLine("y");
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.text(2, 1, 6), "row 2 ");
    EXPECT_EQ(screen.text(24, 1, 6), "row 24");
}

TEST(ScreenModel, SetTextViewportPutsTheCursorOnItsFirstRow) {
    ScreenModel screen;
    // The cursor starts inside the coming viewport, so its move to row 2 cannot come from merely
    // being pushed back into range.
    screen.locate(20, 20, false);
    screen.setTextViewport(2, 24);
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, ClearTextViewportBlanksOnlyItsRows) {
    ScreenModel screen;
    labelRows(screen);
    screen.setTextViewport(2, 24);
    screen.locate(12, 5, false);
    screen.clearTextViewport();
    // The cursor checks below come after this reset, so it must leave the cursor at row 2, column
    // 1, where the clear put it.
    screen.resetTextViewport();
    EXPECT_EQ(screen.text(1, 1, 6), "row 1 ");
    for (int r = 2; r <= 24; ++r) EXPECT_EQ(screen.text(r, 1, kScreenColumns), kBlankRow) << r;
    EXPECT_EQ(screen.text(25, 1, 6), "row 25");
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenModel, ResetTextViewportScrollsTheWholeScreenAgain) {
    ScreenModel screen;
    labelRows(screen);
    screen.setTextViewport(2, 10);
    screen.resetTextViewport();
    screen.locate(10, 1, false);
    screen.writeLine("");
    EXPECT_EQ(screen.text(10, 1, 6), "row 10");  // no scroll at row 10 now
    EXPECT_EQ(screen.cursorRow(), 11);
    screen.locate(25, 1, false);
    screen.writeLine("");
    EXPECT_EQ(screen.text(1, 1, 6), "row 2 ");
}

TEST(ScreenModel, ClearScreenBlanksEverythingAndKeepsTheColour) {
    ScreenModel screen;
    labelRows(screen);
    screen.setColour(14);
    screen.locate(7, 7, false);
    screen.clearScreen();
    for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(screen.text(r, 1, kScreenColumns), kBlankRow) << r;
    // The blanked cell gets colour 0 even though the current colour, 14, survives the clear.
    EXPECT_EQ(screen.cell(7, 7), (Cell{' ', 0}));
    EXPECT_EQ(screen.cursorRow(), 1);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.colour(), 14);
}

TEST(ScreenModel, TextStopsAtTheRowsEnd) {
    ScreenModel screen;
    screen.locate(5, 78, false);
    screen.write("xyzw");
    // Ten columns are asked for, but only 78 to 80 remain, so three characters come back; the w
    // has wrapped to row 6.
    EXPECT_EQ(screen.text(5, 78, 10), "xyz");
}

}  // namespace
}  // namespace trelk
