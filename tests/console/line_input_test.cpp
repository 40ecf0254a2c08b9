/*
 * Drives editLine with scripted keys on an in-memory console and checks both the returned answer
 * and the screen cells left behind. A test places the cursor and queues its keys before the call,
 * because editLine runs until Enter accepts an answer. The starting position decides where the
 * prompt goes, how much room the answer has and where the redo message appears. Some scripts leave
 * out the last Enter: the console then throws KeyScriptExhausted, which freezes the edit midway so
 * that its screen can be inspected.
 */
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "console/memory_console.h"

namespace trelk {
namespace {

const std::string kPrompt = "Enter your initials";
constexpr int kRow = 12;
constexpr int kColumn = 28;
// The prompt has 19 characters and "? " adds two, so the answer starts at column 28 + 21 = 49.
constexpr int kAnswerColumn = kColumn + 21;  // after "Enter your initials? "

// The initials prompt as the start-up flow shows it: white, at row 12,
// column 28, with the keys typed so far.
class LineInput : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no keys or screen contents carry over. The
    // position must be set before ask(), which starts the prompt at the cursor.
    LineInput() {
        console.setColour(15);
        console.locate(kRow, kColumn);
    }
    // Passes the prompt without "? ", which editLine adds itself. Keys must be queued beforehand,
    // with an Enter if the call is to return.
    std::string ask() { return editLine(console, console.screen(), kPrompt); }
    std::string row(int r) const { return console.textAt(r, 1, kScreenColumns); }

    MemoryConsole console;
};

TEST_F(LineInput, WritesThePromptAndEchoesTheAnswer) {
    console.pushText("ab");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "ab");
    EXPECT_EQ(console.textAt(kRow, kColumn, 23), "Enter your initials? ab");
    EXPECT_EQ(console.colourAt(kRow, kColumn), 15);
    EXPECT_EQ(console.colourAt(kRow, kAnswerColumn + 1), 15);
    EXPECT_EQ(console.textAt(kRow + 1, 1, kScreenColumns), std::string(80, ' '));
    EXPECT_FALSE(console.screen().cursorVisible());
    EXPECT_EQ(console.keysLeft(), 0u);  // Enter ends the line, nothing more is read
}

TEST_F(LineInput, ShowsTheCursorWhileTyping) {
    console.pushKey(Key::plain('a'));
    // With no Enter queued, the read after 'a' throws and leaves the screen as it stood during
    // typing. After a normal return the cursor would be hidden again.
    ASSERT_THROW(ask(), KeyScriptExhausted);
    EXPECT_TRUE(console.screen().cursorVisible());
    EXPECT_EQ(console.screen().cursorRow(), kRow);
    EXPECT_EQ(console.screen().cursorColumn(), kAnswerColumn + 1);
}

TEST_F(LineInput, EnterAloneGivesAnEmptyAnswer) {
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "");
}

TEST_F(LineInput, BackspaceTakesTheLastKeyBack) {
    console.pushText("abc");
    console.pushKey(keys::backspace);
    console.pushKey(keys::backspace);
    console.pushText("d");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "ad");
    // Two backspaces reduce "abc" to "a", and "d" takes the second place. The cell that held "c"
    // must be blanked, or the screen would show more than the answer holds.
    EXPECT_EQ(console.textAt(kRow, kAnswerColumn, 4), "ad  ");
}

TEST_F(LineInput, DeleteWorksLikeBackspace) {
    console.pushText("ab");
    // Code 127 is the ASCII delete character, which some terminals send for the backspace key.
    console.pushKey(Key::plain(127));
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "a");
    EXPECT_EQ(console.textAt(kRow, kAnswerColumn, 2), "a ");
}

TEST_F(LineInput, BackspaceOnAnEmptyAnswerLeavesThePromptAlone) {
    console.pushKey(keys::backspace);
    console.pushKey(keys::backspace);
    console.pushText("x");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "x");
    // The surplus backspaces must not step left into the "? " of the prompt.
    EXPECT_EQ(console.textAt(kRow, kColumn, 22), "Enter your initials? x");
}

TEST_F(LineInput, DropsLeadingAndTrailingBlanks) {
    console.pushText("  a b  ");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "a b");  // inner blanks stay: the flow refuses them itself
}

TEST_F(LineInput, OnlyBlanksGiveAnEmptyAnswer) {
    console.pushText("   ");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "");
}

TEST_F(LineInput, TakesNoControlCharactersOrExtendedKeys) {
    // Plain 10 is a line feed: it is ignored and does not end the answer as Enter does. Plain 9, a
    // tab, adds no blanks either.
    console.pushKeys({Key::plain(1), Key::plain(9), keys::esc, Key::plain(10), Key::plain(0), keys::left,
                      keys::up, Key::extended(83)});
    console.pushText("a");
    console.pushKeys({Key::plain(27), keys::right});
    console.pushText("b");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "ab");
    // The ignored keys leave no mark or gap in the echo, so screen and answer stay in step.
    EXPECT_EQ(console.textAt(kRow, kAnswerColumn, 3), "ab ");
}

TEST_F(LineInput, TakesCodePage437Letters) {
    console.pushKey(Key::plain(0x8E));  // Ä
    console.pushKey(keys::enter);
    // Codes above 127 are characters here. The answer holds the single code page byte, not a
    // multi-byte encoding of the letter.
    EXPECT_EQ(ask(), "\x8E");
}

TEST_F(LineInput, WaitsThroughIdlePolls) {
    console.pushIdle(5);
    console.pushText("a");
    console.pushIdle(2);
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "a");
    // One pause for each idle poll, 5 + 2 = 7. Polling without a pause would keep the processor
    // busy while nobody types.
    EXPECT_EQ(console.pausesTaken(Pause::UntilKey), 7u);
}

TEST_F(LineInput, ACommaIsRefusedAndAskedAgainInPlace) {
    // The comma is echoed like other characters and refused once Enter is pressed. The whole
    // answer is dropped, so the second attempt starts empty instead of continuing "a,bcd".
    console.pushText("a,bcd");
    console.pushKey(keys::enter);
    console.pushText("xy");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "xy");
    // The width covers the old answer: 21 columns of prompt plus the five of "a,bcd". The new
    // answer fills two and the other three must be blank.
    EXPECT_EQ(console.textAt(kRow, kColumn, 26), "Enter your initials? xy   ");  // no ",bcd" left
    EXPECT_EQ(console.screen().cursorRow(), kRow);                               // nothing scrolled
    EXPECT_EQ(console.keysLeft(), 0u);
}

TEST_F(LineInput, RedoFromStartShowsOnTheRowBelow) {
    console.pushText("a,b");
    console.pushKey(keys::enter);
    console.pushText("q");
    // Stopping before the second Enter matters, since an accepted answer wipes the message row.
    EXPECT_THROW(ask(), KeyScriptExhausted);  // stopped during the second attempt
    EXPECT_EQ(console.textAt(kRow + 1, kColumn, 15), "Redo from start");
    EXPECT_EQ(console.colourAt(kRow + 1, kColumn), 15);
    EXPECT_EQ(console.textAt(kRow, kColumn, 24), "Enter your initials? q  ");
    EXPECT_EQ(console.screen().cursorRow(), kRow);
    EXPECT_EQ(console.screen().cursorColumn(), kAnswerColumn + 1);
}

TEST_F(LineInput, AnAcceptedAnswerClearsTheRedoMessage) {
    console.pushText(",");
    console.pushKey(keys::enter);
    // A second refusal in a row follows the same path, and the message is still cleared after the
    // accepted answer.
    console.pushText(",,");
    console.pushKey(keys::enter);
    console.pushText("ok");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), "ok");
    EXPECT_EQ(console.textAt(kRow + 1, 1, kScreenColumns), std::string(80, ' '));
    EXPECT_EQ(console.textAt(kRow, kColumn, 24), "Enter your initials? ok ");
}

TEST_F(LineInput, TheAnswerStopsAtTheLongestAnswer) {
    // Keys beyond kLongestAnswer are dropped without ending the line; the Enter after them is
    // still needed and still works.
    console.pushText(std::string(40, 'x'));
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), std::string(kLongestAnswer, 'x'));
    EXPECT_EQ(console.textAt(kRow, kAnswerColumn, kLongestAnswer + 1), std::string(kLongestAnswer, 'x') + " ");
    EXPECT_EQ(console.screen().cursorRow(), kRow);
}

TEST_F(LineInput, TheAnswerStopsAtTheRowsEnd) {
    constexpr int column = 50;                       // the answer starts at 71
    // Columns 71 to 80 inclusive give 80 - 71 + 1 = 10 places. The row's end is the tighter limit
    // here, and an eleventh character would wrap onto the next row.
    const int capacity = kScreenColumns - (column + 21) + 1;  // 10
    console.locate(kRow, column);
    console.pushText(std::string(40, 'x'));
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), std::string(capacity, 'x'));
    EXPECT_EQ(console.textAt(kRow, column + 21, capacity), std::string(capacity, 'x'));
    EXPECT_EQ(console.textAt(kRow + 1, 1, kScreenColumns), std::string(80, ' '));  // no wrap
    EXPECT_EQ(console.screen().cursorRow(), kRow);
}

TEST_F(LineInput, AFullRowStillTakesBackspace) {
    console.locate(kRow, 50);  // ten places from column 71 to the row's end
    console.pushText(std::string(10, 'x'));
    console.pushKey(keys::backspace);
    // The backspace frees one place: "y" takes it and "z" finds the row full again, which leaves
    // nine x and a y.
    console.pushText("yz");
    console.pushKey(keys::enter);
    EXPECT_EQ(ask(), std::string(9, 'x') + "y");
}

TEST(LineInputPlaces, APromptThatEndsTheRowTakesNoAnswer) {
    MemoryConsole console;
    console.locate(5, 1);
    console.pushText("abc");
    console.pushKey(keys::enter);
    // 78 characters and "? " fill all 80 columns, so the answer has no room. The letters are
    // dropped, and Enter still returns instead of waiting forever.
    EXPECT_EQ(editLine(console, console.screen(), std::string(78, 'p')), "");
    EXPECT_EQ(console.textAt(5, 79, 2), "? ");
    EXPECT_EQ(console.textAt(6, 1, 3), "   ");
}

TEST(LineInputPlaces, ACommaOnTheLastRowIsAskedAgainWithoutAMessage) {
    MemoryConsole console;
    // Row 25 is the last, so the message has no row below it. Writing one would scroll the prompt
    // up, so the retry happens without it.
    console.locate(25, 1);
    console.pushText("a,b");
    console.pushKey(keys::enter);
    console.pushText("c");
    console.pushKey(keys::enter);
    EXPECT_EQ(editLine(console, console.screen(), "Name"), "c");
    EXPECT_EQ(console.textAt(25, 1, 10), "Name? c   ");
    EXPECT_EQ(console.textAt(24, 1, 10), "          ");  // nothing scrolled up
}

TEST(LineInputPlaces, TheRedoMessageNeverWrapsPastTheRowsEnd) {
    MemoryConsole console;
    // Makes row 24 the last row of the viewport, so a message wrapping past its end would scroll
    // the prompt or reach row 25.
    console.setTextViewport(1, 24);
    console.locate(23, 70);
    console.pushText(",");
    console.pushKey(keys::enter);
    console.pushText("ab");
    EXPECT_THROW(editLine(console, console.screen(), "Go"), KeyScriptExhausted);
    // The message starts under the prompt at column 70, and columns 70 to 80 hold 11 of its 15
    // characters.
    EXPECT_EQ(console.textAt(24, 70, 11), "Redo from s");
    EXPECT_EQ(console.textAt(23, 70, 6), "Go? ab");
    EXPECT_EQ(console.textAt(25, 1, 10), "          ");
}

TEST(LineInputPlaces, AWrappedPromptTakesTheAnswerOnItsLastRow) {
    MemoryConsole console;
    console.locate(3, 70);
    console.pushText("ab");
    console.pushKey(keys::enter);
    EXPECT_EQ(editLine(console, console.screen(), "A longer prompt"), "ab");
    EXPECT_EQ(console.textAt(3, 70, 11), "A longer pr");
    // "A longer prompt? " has 17 characters: 11 fit on row 3 from column 70 and six go to row 4.
    // The answer's room is therefore counted from column 7 of row 4, not from where the prompt
    // began.
    EXPECT_EQ(console.textAt(4, 1, 8), "ompt? ab");
}

}  // namespace
}  // namespace trelk
