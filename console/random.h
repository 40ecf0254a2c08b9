#pragma once
// The game's random numbers: uniform singles in [0, 1), seeded from the clock.

#include <cstdint>
#include <random>

namespace trelk {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float random() = 0;            // uniform in [0, 1), never 1
    virtual void seed(float clockSeconds) = 0;
};

// One engine output as a value in [0, 1): its top 24 bits fill a single's
// mantissa exactly.
float unitFromBits(std::uint32_t engineOutput);
// The seed a clock reading gives: its hundredths since midnight.
std::uint32_t seedFromClock(float clockSeconds);

class SeededRandom final : public RandomSource {
public:
    explicit SeededRandom(std::uint32_t seed = 1) : engine_(seed) {}
    float random() override;
    void seed(float clockSeconds) override;

private:
    std::mt19937 engine_;
};

}  // namespace trelk
