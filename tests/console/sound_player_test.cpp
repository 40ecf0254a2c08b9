#include "console/sound_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/sound_analysis.h"

namespace trelk {
namespace {

using testing::soundingRuns;

// A device whose queue the test plays out by hand.
class FakeDevice final : public SoundDevice {
public:
    long queuedSamples() const override { return static_cast<long>(samples.size()); }
    void queue(std::span<const std::int16_t> more) override { samples.insert(samples.end(), more.begin(), more.end()); }
    void clear() override {
        samples.clear();
        ++clears;
    }
    void sound() override {
        EXPECT_FALSE(running) << "started twice";
        running = true;
    }
    void hush() override {
        EXPECT_TRUE(running) << "paused twice";
        running = false;
    }
    std::vector<std::int16_t> playOut() { return std::exchange(samples, {}); }

    std::vector<std::int16_t> samples;
    bool running = false;
    int clears = 0;
};

SoundMessage tone(float hertz, double seconds) { return {SoundCommand::Tone, {hertz, seconds}}; }
const SoundMessage kStop{SoundCommand::Stop, {}};

// The device runs only while there is something to hear: paused from the
// start, sounding with the first sound, paused again once it has played out;
// the answer says when to look again.
TEST(SoundPlayer, SoundsOnlyWhileItsQueueHoldsSound) {
    FakeDevice device;
    SoundPlayer player(device);
    EXPECT_EQ(player.play({}), std::nullopt);
    EXPECT_FALSE(device.running);

    const std::vector<SoundMessage> row = {tone(100, 0.5)};
    const std::optional<std::chrono::nanoseconds> wait = player.play(row);
    EXPECT_TRUE(device.running);
    EXPECT_EQ(device.queuedSamples(), kSampleRate / 2);
    ASSERT_TRUE(wait);
    // Half a second of sound, and a buffer for the device to get it out.
    EXPECT_NEAR(std::chrono::duration<double>(*wait).count(), 0.5 + 512.0 / kSampleRate, 1e-6);

    const std::vector<std::int16_t> played = device.playOut();
    const auto runs = soundingRuns(played);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].hertz, 100, 1);
    EXPECT_EQ(player.play({}), std::nullopt);
    EXPECT_FALSE(device.running) << "the device ran on after its queue played out";

    player.play(row);
    EXPECT_EQ(player.resumes(), 2);
}

// A stop drops what the device holds and what came before it in the same
// read; what comes after it plays.
TEST(SoundPlayer, StopDropsEverythingBeforeIt) {
    FakeDevice device;
    SoundPlayer player(device);
    const std::vector<SoundMessage> tune = {tone(262, 20), tone(0, 0.1), tone(349, 20)};
    player.play(tune);
    EXPECT_GT(device.queuedSamples(), 40L * kSampleRate);

    const std::vector<SoundMessage> stopped = {tone(100, 5), kStop, tone(600, 0.25)};
    player.play(stopped);
    EXPECT_EQ(device.clears, 1);
    const auto runs = soundingRuns(device.playOut());
    ASSERT_EQ(runs.size(), 1u) << "the tune or the tone before the stop was kept";
    EXPECT_NEAR(runs[0].hertz, 600, 2);
    EXPECT_NEAR(runs[0].seconds(), 0.25, 0.01);

    const std::vector<SoundMessage> onlyStop = {kStop};
    EXPECT_EQ(player.play(onlyStop), std::nullopt);
    EXPECT_FALSE(device.running);
}

// Music sent faster than it plays is bounded by the synthesiser's longest
// queue, counting what the device still holds.
TEST(SoundPlayer, TheBacklogOnTheDeviceCountsTowardsTheLongestQueue) {
    FakeDevice device;
    SoundPlayer player(device);
    const std::vector<SoundMessage> fiftySeconds = {tone(440, 50)};
    player.play(fiftySeconds);
    player.play(fiftySeconds);
    EXPECT_EQ(device.queuedSamples(), 50L * kSampleRate) << "more than a minute was queued";
}

}  // namespace
}  // namespace trelk
