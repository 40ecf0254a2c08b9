/*
 * Exercises a console that takes its keys from a script and draws to a screen held in memory, so
 * that key handling can be tested without a terminal or real waiting. Keys come either from a
 * queue, where an idle entry stands for a poll that found nothing, or from a schedule tied to the
 * console's own clock. Waits advance that clock or use up idle entries, and counters for reads,
 * pauses and passes let a test see how the code under test waited. Positions are given as row,
 * then column.
 */
#include "console/memory_console.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace trelk {
namespace {

using test::PrintTo;

TEST(MemoryConsole, ReadsTheScriptInOrderThenThrows) {
    MemoryConsole console{Key::plain('a'), Key::none(), keys::up};
    console.pushKeys({keys::esc});
    console.pushText("Yn");
    console.pushIdle(2);
    // Three entries from the constructor, one from pushKeys, two from pushText and two idle ones
    // make 8. Idle entries count as keys here and in keysRead.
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
    // A read past the script throws rather than returning no key, since a loop waiting for a key
    // would otherwise never end.
    EXPECT_THROW(console.readKey(), KeyScriptExhausted);
}

TEST(MemoryConsole, AnArrowIsNeverAPlainKey) {
    // 72 is the character code of 'H' and also the scan code of the up arrow, so the kind of key
    // has to take part in the comparison.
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
    // 0xDB has to come back as 219, not as the negative number a signed char would give. The text
    // starts at column 57 and is five characters long, which puts the cursor at 62.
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
    // The cleared viewport left the cursor on its top row, 2, so the line goes there and the
    // cursor moves to row 3.
    EXPECT_EQ(console.screen().cursorRow(), 3);
    console.clearScreen();
    EXPECT_EQ(console.textAt(1, 1, 5), "     ");
}

TEST(MemoryConsole, IdlePassesTakeTheScriptedIdleEntriesUpToAKey) {
    MemoryConsole console;
    console.pushIdle(5);
    console.pushKey(keys::left);
    console.pushIdle(2);
    ASSERT_TRUE(console.readKey().isNone());
    // A wait of n passes polls between passes but not after the last, so it takes n - 1 idle
    // entries: here 2, leaving 2 of the first 5.
    EXPECT_EQ(console.idlePasses(3), 3);  // two more entries: the wait ran its course
    ASSERT_TRUE(console.readKey().isNone());
    // One idle entry is left after the read above: pass 1 uses it, and pass 2 meets the key. The
    // key stays in the script for the next readKey.
    EXPECT_EQ(console.idlePasses(10), 2);  // the key ends the wait in its pass
    EXPECT_EQ(console.readKey(), keys::left);
    ASSERT_TRUE(console.readKey().isNone());
    EXPECT_EQ(console.idlePasses(10), 2);  // the script ran dry
    EXPECT_EQ(console.keysLeft(), 0u);
    EXPECT_EQ(console.idleWaits(), 3u);
    // 3 + 2 + 2 passes. They are accounted for by idlePasses alone, so no KeyboardPass pause is
    // counted.
    EXPECT_EQ(console.idlePassesAccounted(), 7u);
    EXPECT_EQ(console.pausesTaken(Pause::KeyboardPass), 0u);
}

// One wait for up to `passes` passes, and the same passes slept one at a
// time as the keyboard loop once did, on the same key schedule: both must
// count the same passes and leave the clock at the same time.
struct TimedWaitCase {
    const char* name;
    long keyAtMicroseconds;  // -1: no key
    int passes;
    int passed;
    // Measured from the start of the wait, as is the key's time. A key ends the wait at its own
    // moment, not at the end of its pass.
    long endsAtMicroseconds;
};

class TimedWait : public ::testing::TestWithParam<TimedWaitCase> {};

TEST_P(TimedWait, CountsThePassesAsPassByPassWaitsWould) {
    const TimedWaitCase& c = GetParam();
    using std::chrono::microseconds;
    MemoryConsole oneWait;
    MemoryConsole passByPass;
    const microseconds start{10'000};
    for (MemoryConsole* console : {&oneWait, &passByPass}) {
        // UntilKey moves the clock to the scheduled key, so both consoles begin at the same time
        // once that key is read.
        console->scheduleKey(start, Key::plain('0'));  // puts the clock at the start
        console->pause(Pause::UntilKey);
        ASSERT_EQ(console->readKey(), Key::plain('0'));
        if (c.keyAtMicroseconds >= 0) console->scheduleKey(start + microseconds{c.keyAtMicroseconds}, keys::up);
        ASSERT_TRUE(console->readKey().isNone());
    }
    EXPECT_EQ(oneWait.idlePasses(c.passes), c.passed);

    int counted = 0;
    for (;;) {
        ++counted;
        passByPass.pause(Pause::KeyboardPass);
        // The count is tested first, so the last pass is not followed by a poll.
        if (counted == c.passes || !passByPass.readKey().isNone()) break;
    }
    EXPECT_EQ(counted, c.passed);
    EXPECT_EQ(oneWait.now(), passByPass.now());
    EXPECT_EQ(oneWait.now() - start, microseconds{c.endsAtMicroseconds});
}

// A pass is 2000 microseconds, so 494 passes last 988,000. A key at 500,999 is past 250 full
// passes (500,000) and counts as pass 251; one at exactly 2000 still belongs to pass 1.
INSTANTIATE_TEST_SUITE_P(
    Schedules, TimedWait,
    ::testing::Values(TimedWaitCase{"NoKey", -1, 494, 494, 988'000},
                      TimedWaitCase{"OnePassNoKey", -1, 1, 1, 2000},
                      TimedWaitCase{"KeyInTheFirstPass", 1, 494, 1, 1},
                      TimedWaitCase{"KeyAsTheFirstPassEnds", 2000, 494, 1, 2000},
                      TimedWaitCase{"KeyJustIntoTheSecondPass", 2001, 494, 2, 2001},
                      TimedWaitCase{"KeyMidway", 500'999, 494, 251, 500'999},
                      TimedWaitCase{"KeyAsTheLastPassEnds", 988'000, 494, 494, 988'000},
                      TimedWaitCase{"KeyAfterTheLastPass", 988'001, 494, 494, 988'000}),
    test::rowName);

TEST(WaitForKey, PassesOverIdlePollsAndPausesBetweenThem) {
    MemoryConsole console;
    console.pushIdle(3);
    console.pushKey(keys::space);
    console.pushKey(Key::plain('q'));
    EXPECT_EQ(waitForKey(console), keys::space);
    // One pause for each empty poll, and none once a key is there. The 'q' is left unread.
    EXPECT_EQ(console.pausesTaken(Pause::UntilKey), 3u);
    EXPECT_EQ(console.keysLeft(), 1u);
}

TEST(WaitForKey, ThrowsWhenTheScriptRunsDry) {
    MemoryConsole console;
    console.pushIdle(2);
    // The exception passes through waitForKey, so a script that is too short fails the test
    // instead of hanging it.
    EXPECT_THROW(waitForKey(console), KeyScriptExhausted);
}

TEST(MemoryConsole, InputLineReadsAnEditedLine) {
    MemoryConsole console;
    console.locate(12, 28);
    console.pushText("ab");
    console.pushKey(keys::enter);
    EXPECT_EQ(console.inputLine("Enter your initials"), "ab");
    // inputLine adds "? " to the prompt, giving 19 + 2 + 2 = 23 characters with the echoed text.
    EXPECT_EQ(console.textAt(12, 28, 23), "Enter your initials? ab");
}

}  // namespace
}  // namespace trelk
