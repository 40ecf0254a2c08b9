#include "console/idle_passes.h"

#include <gtest/gtest.h>

#include "rows.h"

#include <string>

namespace trelk {
namespace {

using test::PrintTo;

using std::chrono::microseconds;
using std::chrono::nanoseconds;

// The pass a key came in: a key at the very start still took the first
// pass, one exactly at a pass's end belongs to that pass, and one after the
// run's end (a late wake-up) counts the run's passes only.
struct KeyCase {
    const char* name;
    nanoseconds elapsed;
    int passes;
    int passed;
};

class KeyCame : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyCame, CountsThePassItCameIn) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(passesWhenKeyCame(c.elapsed, c.passes), c.passed);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyCame, ::testing::Values(
    KeyCase{"AtOnce", nanoseconds{0}, 494, 1},
    KeyCase{"InTheFirstPass", microseconds{1999}, 494, 1},
    KeyCase{"AtTheFirstPassEnd", microseconds{2000}, 494, 1},
    KeyCase{"JustIntoTheSecond", microseconds{2001}, 494, 2},
    KeyCase{"InTheLastPass", microseconds{987'001}, 494, 494},
    KeyCase{"AfterTheRun", microseconds{5'000'000}, 494, 494},
    KeyCase{"HeldLongerThanItTook", microseconds{-300}, 10, 1}),
    test::rowName);

// A run that ran out is followed on from its deadline, plus what was held,
// as long as the next run is asked for within a pass of it.
struct ScheduleCase {
    const char* name;
    bool lastRanOut;
    microseconds held;
    microseconds askedAfterDeadline;  // when the next run is asked for
    bool followsOn;
};

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, FollowsOnFromARunThatRanOutWithinAPass) {
    const ScheduleCase& c = GetParam();
    IdleSchedule schedule;
    const nanoseconds first = schedule.start(microseconds{1'000'000});
    EXPECT_EQ(first, microseconds{1'000'000}) << "the first run starts when it is asked for";
    if (c.lastRanOut) schedule.ranOut(first, 10, c.held);
    const nanoseconds deadline = first + 10 * kIdlePass + c.held;
    const nanoseconds asked = deadline + c.askedAfterDeadline;
    EXPECT_EQ(schedule.start(asked), c.followsOn ? deadline : asked);
    // Taken once: the run after that one starts anew.
    EXPECT_EQ(schedule.start(asked), asked);
}

INSTANTIATE_TEST_SUITE_P(Runs, Schedule, ::testing::Values(
    ScheduleCase{"RightAway", true, microseconds{0}, microseconds{40}, true},
    ScheduleCase{"AfterHolding", true, microseconds{7000}, microseconds{40}, true},
    ScheduleCase{"JustWithinAPass", true, microseconds{0}, microseconds{1999}, true},
    ScheduleCase{"APassLate", true, microseconds{0}, microseconds{2000}, false},
    ScheduleCase{"EndedByAKey", false, microseconds{0}, microseconds{40}, false}),
    test::rowName);

}  // namespace
}  // namespace trelk
