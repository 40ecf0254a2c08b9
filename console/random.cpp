#include "console/random.h"

#include <cmath>

namespace trelk {

// The top 24 bits of the engine's output fill a single's mantissa exactly, so
// every value is a multiple of 2^-24 from 0 to 1 - 2^-24 and none rounds up
// to 1 (std::generate_canonical<float> can return 1).
float unitFromBits(std::uint32_t engineOutput) { return static_cast<float>(engineOutput >> 8) * 0x1p-24f; }

// The clock's hundredths since midnight are the seed, so one clock value
// always deals the same game and two runs a hundredth apart differ.
std::uint32_t seedFromClock(float clockSeconds) {
    const double hundredths = std::round(static_cast<double>(clockSeconds) * 100.0);
    if (!std::isfinite(hundredths) || hundredths < 0) return 0;  // no clock gives these; they still seed
    // The remainder by 2^32, exactly: a whole number divided by a power of
    // two, its whole part and that times the power again are all exact.
    constexpr double kTwoTo32 = 4294967296.0;
    return static_cast<std::uint32_t>(hundredths - kTwoTo32 * std::floor(hundredths / kTwoTo32));
}

float SeededRandom::random() { return unitFromBits(static_cast<std::uint32_t>(engine_())); }

void SeededRandom::seed(float clockSeconds) { engine_.seed(seedFromClock(clockSeconds)); }

}  // namespace trelk
