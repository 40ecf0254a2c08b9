#include "console/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace trelk {
namespace {

std::vector<float> draws(RandomSource& random, int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(random.random());
    return out;
}

TEST(SeededRandom, StaysInsideZeroToOne) {
    SeededRandom random(7);
    float lowest = 1, highest = 0;
    for (int i = 0; i < 1000000; ++i) {
        const float r = random.random();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_LT(lowest, 0.0001f);
    EXPECT_GT(highest, 0.9999f);
}

// The largest value random() can give is 1 - 2^-24; a dealt number
// floor(random() * n) + 1 computed in single precision then never exceeds n.
TEST(SeededRandom, TheLargestValueNeverDealsPastN) {
    const float largest = 1.0f - 0x1p-24f;
    EXPECT_LT(largest, 1.0f);
    for (int n = 1; n <= 100000; ++n) ASSERT_LT(std::floor(largest * static_cast<float>(n)), n) << n;
}

// Chi-square over 100 equal bins with a fixed seed: the same numbers every
// run, so the check is exact and never flaky. 99 degrees of freedom: the
// statistic's mean is 99; 150 is beyond the 0.1 % tail.
TEST(SeededRandom, IsRoughlyUniform) {
    SeededRandom random(12345);
    constexpr int kBins = 100;
    constexpr int kDraws = 200000;
    std::array<int, kBins> counts{};
    for (int i = 0; i < kDraws; ++i) ++counts[static_cast<int>(random.random() * kBins)];
    const double expected = static_cast<double>(kDraws) / kBins;
    double chiSquare = 0;
    for (const int count : counts) chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 150.0);
    EXPECT_GT(chiSquare, 50.0);  // not suspiciously even either
}

// The game deals pieces 1..24 and colours 1..15 this way: every value comes.
TEST(SeededRandom, DealsEveryNumberOfARange) {
    SeededRandom random(99);
    std::array<int, 25> seen{};
    for (int i = 0; i < 10000; ++i) ++seen[static_cast<int>(std::floor(random.random() * 24.0f)) + 1];
    EXPECT_EQ(seen[0], 0);
    for (int n = 1; n <= 24; ++n) EXPECT_GT(seen[n], 300) << n;
}

TEST(SeededRandom, TheSameClockGivesTheSameSequence) {
    SeededRandom first, second;
    first.seed(45296.78f);
    second.seed(45296.78f);
    EXPECT_EQ(draws(first, 100), draws(second, 100));

    SeededRandom third;
    third.seed(45296.79f);  // a hundredth later
    first.seed(45296.78f);
    EXPECT_NE(draws(first, 100), draws(third, 100));
}

TEST(SeededRandom, ReseedingStartsTheSequenceAgain) {
    SeededRandom random;
    random.seed(0.0f);
    const std::vector<float> once = draws(random, 50);
    random.seed(0.0f);
    EXPECT_EQ(draws(random, 50), once);
}

TEST(SeededRandom, TheSameConstructorSeedGivesTheSameSequence) {
    SeededRandom first(5), second(5), other(6);
    const std::vector<float> a = draws(first, 20);
    EXPECT_EQ(a, draws(second, 20));
    EXPECT_NE(a, draws(other, 20));
}

TEST(SeededRandom, OddClocksStillSeed) {
    SeededRandom random;
    for (const float clock : {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), 1e30f, 86399.99f}) {
        random.seed(clock);
        const float r = random.random();
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
}

}  // namespace
}  // namespace trelk
