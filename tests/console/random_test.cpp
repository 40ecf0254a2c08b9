#include "console/random.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace trelk {
namespace {

using test::PrintTo;

// ---- the [0, 1) mapping ----

struct UnitCase {
    const char* name;
    std::uint32_t bits;
    float value;
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class UnitFromBits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitFromBits, TakesTheTopTwentyFourBits) { EXPECT_EQ(unitFromBits(GetParam().bits), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Edges, UnitFromBits, ::testing::Values(
    UnitCase{"Zero",              0x00000000u, 0.0f},
    UnitCase{"LowBitsDropped",    0x000000FFu, 0.0f},
    UnitCase{"SmallestStep",      0x00000100u, 0x1p-24f},
    UnitCase{"Half",              0x80000000u, 0.5f},
    UnitCase{"JustBelowHalf",     0x7FFFFFFFu, 0.5f - 0x1p-24f},
    UnitCase{"AllBitsNeverOne",   0xFFFFFFFFu, 1.0f - 0x1p-24f},
    UnitCase{"TopBitsOnly",       0xFFFFFF00u, 1.0f - 0x1p-24f}),
    test::rowName);

// The largest value is below 1 by a whole step, so a number dealt as
// floor(random() * n) + 1 in single precision never exceeds n.
TEST(UnitFromBits, TheLargestValueNeverDealsPastN) {
    const float largest = unitFromBits(0xFFFFFFFFu);
    for (int n = 1; n <= 100000; ++n) ASSERT_LT(std::floor(largest * static_cast<float>(n)), n) << n;
}

// ---- seeding from the clock ----

struct ClockCase {
    const char* name;
    float clockSeconds;
    std::uint32_t seed;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class SeedFromClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(SeedFromClock, IsTheHundredthsSinceMidnight) {
    EXPECT_EQ(seedFromClock(GetParam().clockSeconds), GetParam().seed);
}

INSTANTIATE_TEST_SUITE_P(Clocks, SeedFromClock, ::testing::Values(
    ClockCase{"Midnight",          0.0f,       0},
    ClockCase{"AfternoonTime",     45296.78f,  4529678},
    ClockCase{"AHundredthLater",   45296.79f,  4529679},
    ClockCase{"RoundsToNearest",   12.345f,    1235},   // the single is 12.3450003
    ClockCase{"LastHundredth",     86399.99f,  8639999},
    ClockCase{"Negative",          -1.0f,      0},
    ClockCase{"NotANumber",        std::numeric_limits<float>::quiet_NaN(), 0},
    ClockCase{"Infinite",          std::numeric_limits<float>::infinity(), 0},
    ClockCase{"WrapsAtTwoTo32",    50000000.0f, 705032704}),  // 5000000000 hundredths
    test::rowName);

// ---- the draw order ----

// A seeded source gives one engine output per value, in the engine's order,
// from the clock's seed: the same clock deals the same game.
TEST(SeededRandom, DrawsOneEngineOutputPerValueInOrder) {
    for (const float clock : {0.0f, 45296.78f, 86399.99f}) {
        SCOPED_TRACE(clock);
        SeededRandom random(99);
        random.seed(clock);
        std::mt19937 engine(seedFromClock(clock));
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(random.random(), unitFromBits(static_cast<std::uint32_t>(engine())));
    }
}

}  // namespace
}  // namespace trelk
