#include "console/memory_console.h"

#include <gtest/gtest.h>

#include <string>

namespace trelk {
namespace {

TEST(MemoryConsole, ReadsTheScriptInOrderThenThrows) {
    MemoryConsole console{Key::plain('a'), Key::none(), keys::up};
    console.pushKeys({keys::esc});
    console.pushText("Yn");
    console.pushIdle(2);
    EXPECT_EQ(console.keysLeft(), 8u);
    EXPECT_EQ(console.readKey(), Key::plain('a'));
    EXPECT_TRUE(console.readKey().isNone());
    EXPECT_EQ(console.readKey(), keys::up);
    EXPECT_EQ(console.readKey(), keys::esc);
    EXPECT_EQ(console.readKey(), Key::plain('Y'));
    EXPECT_EQ(console.readKey(), Key::plain('n'));
    EXPECT_TRUE(console.readKey().isNone());
    EXPECT_TRUE(console.readKey().isNone());
    EXPECT_EQ(console.keysRead(), 8u);
    EXPECT_EQ(console.keysLeft(), 0u);
    EXPECT_THROW(console.readKey(), KeyScriptExhausted);
}

TEST(MemoryConsole, AnArrowIsNeverAPlainKey) {
    EXPECT_NE(keys::up, Key::plain(72));
    EXPECT_FALSE(keys::up.isPlain(72));
    EXPECT_EQ(upperCased(Key::plain('y')), Key::plain('Y'));
    EXPECT_EQ(upperCased(keys::down), keys::down);
    EXPECT_EQ(upperCased(Key::plain('1')), Key::plain('1'));
}

TEST(MemoryConsole, ShowsWhatWasDrawn) {
    MemoryConsole console;
    console.locate(7, 57);
    console.setColour(7);
    console.write("On ");
    console.setColour(10);
    console.write("\xDB\xDB");
    EXPECT_EQ(console.textAt(7, 57, 3), "On ");
    EXPECT_EQ(console.colourAt(7, 57), 7);
    EXPECT_EQ(console.colourAt(7, 60), 10);
    EXPECT_EQ(console.codeAt(7, 61), 219);
    EXPECT_EQ(console.colour(), 10);
    EXPECT_EQ(console.screen().cursorColumn(), 62);
    EXPECT_FALSE(console.screen().cursorVisible());
}

TEST(MemoryConsole, PassesViewportsAndClearsToTheScreen) {
    MemoryConsole console;
    console.locate(1, 1);
    console.write("title");
    console.locate(5, 1);
    console.write("grid");
    console.setTextViewport(2, 24);
    console.clearTextViewport();
    console.resetTextViewport();
    EXPECT_EQ(console.textAt(1, 1, 5), "title");
    EXPECT_EQ(console.textAt(5, 1, 4), "    ");
    console.writeLine("x");
    EXPECT_EQ(console.screen().cursorRow(), 3);
    console.clearScreen();
    EXPECT_EQ(console.textAt(1, 1, 5), "     ");
}

TEST(MemoryConsole, RecordsSoundsPausesAndTheClock) {
    MemoryConsole console;
    console.tone(100, 1);
    console.tone(600, 1);
    console.playTune("mbt500o4cfcdce");
    console.pause(Pause::Blink);
    console.pause(Pause::Blink);
    console.pause(Pause::TripleBonus);
    console.setClock(45296.78f);
    EXPECT_EQ(console.tonesPlayed(), (std::vector<Tone>{{100, 1}, {600, 1}}));
    EXPECT_EQ(console.tunesPlayed(), std::vector<std::string>{"mbt500o4cfcdce"});
    EXPECT_EQ(console.pausesTaken(Pause::Blink), 2u);
    EXPECT_EQ(console.pausesTaken(Pause::TripleBonus), 1u);
    EXPECT_EQ(console.pausesTaken(Pause::KeyboardPass), 0u);
    EXPECT_EQ(console.pausesTaken(Pause::UntilKey), 0u);
    EXPECT_EQ(console.clock(), 45296.78f);
}

TEST(WaitForKey, PassesOverIdlePollsAndPausesBetweenThem) {
    MemoryConsole console;
    console.pushIdle(3);
    console.pushKey(keys::space);
    console.pushKey(Key::plain('q'));
    EXPECT_EQ(waitForKey(console), keys::space);
    EXPECT_EQ(console.pausesTaken(Pause::UntilKey), 3u);
    EXPECT_EQ(console.keysLeft(), 1u);
}

TEST(WaitForKey, ThrowsWhenTheScriptRunsDry) {
    MemoryConsole console;
    console.pushIdle(2);
    EXPECT_THROW(waitForKey(console), KeyScriptExhausted);
}

TEST(MemoryConsole, InputLineReadsAnEditedLine) {
    MemoryConsole console;
    console.locate(12, 28);
    console.pushText("ab");
    console.pushKey(keys::enter);
    EXPECT_EQ(console.inputLine("Enter your initials"), "ab");
    EXPECT_EQ(console.textAt(12, 28, 23), "Enter your initials? ab");
}

}  // namespace
}  // namespace trelk
