/*
 * Renders planned sounds to samples and measures pitch, length, start and level in them, so the
 * checks hold for what is heard and not only for the plan. SoundPlanner turns a tone or a tune
 * string into events and a wait; SoundSynth queues the events, renderAll plays the queue out, and
 * soundingRuns finds the stretches of sound in the samples. A speaker carries background mode from
 * one call to the next, so the order of its calls matters. The waits are checked from the returned
 * milliseconds alone.
 */
#include "console/sound_synth.h"
#include "console/speaker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/sound_analysis.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using std::chrono::milliseconds;
using testing::renderAll;
using testing::SoundRun;
using testing::soundingRuns;

// Plays the plan on a synth of its own, so no earlier sound shifts the positions measured. The
// plan's wait plays no part here.
std::vector<std::int16_t> renderPlan(const SoundPlanner::Plan& plan) {
    SoundSynth synth;
    synth.enqueue(plan.events);
    return renderAll(synth);
}

// Seconds in one tick, about 0.0549; the waits further down round it to 55 ms, and two ticks to
// 110 ms.
constexpr double kTick = 1 / 18.2;

// ---- Rendering ------------------------------------------------------------

struct ToneCase {
    const char* name;
    float hertz;
    float ticks;
};

class SynthTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SynthTone, SoundsItsPitchForItsTicks) {
    SoundPlanner planner;
    const ToneCase& c = GetParam();
    const std::vector<SoundRun> runs = soundingRuns(renderPlan(planner.tone(c.hertz, c.ticks)));
    // A break inside the tone would split it into two runs, so this must hold before runs[0] can
    // speak for the whole tone.
    ASSERT_EQ(runs.size(), 1u);
    // A short low tone has few half-periods to count, so allow 0.5 % of the pitch.
    EXPECT_NEAR(runs[0].hertz, c.hertz, std::max(0.5, c.hertz * 0.005));
    EXPECT_NEAR(runs[0].seconds(), c.ticks * kTick, 1.0 / kSampleRate);
}

// The pitch tolerance is 0.5 Hz up to 100 Hz and grows from there: about 7 Hz at 1397 and 100 Hz
// at 20000. The 20 Hz tone lasts 36.4 ticks, two seconds, which gives about 40 cycles to count.
INSTANTIATE_TEST_SUITE_P(Tones, SynthTone, ::testing::Values(
    ToneCase{"RowToneOneTick", 100, 1},
    ToneCase{"LevelToneOneTick", 600, 1},
    ToneCase{"LongHighToneOneSecond", 1397, 18.2f},
    ToneCase{"LowestAudible", 20, 36.4f},
    ToneCase{"HighestAudible", 20000, 1}),
    test::rowName);

TEST(SynthEdges, ModerateLevelAndSoftEdges) {
    SoundPlanner planner;
    const std::vector<std::int16_t> samples = renderPlan(planner.tone(440, 4));
    const auto loudest = *std::max_element(samples.begin(), samples.end(),
                                           [](int a, int b) { return std::abs(a) < std::abs(b); });
    EXPECT_EQ(std::abs(loudest), SoundSynth::kAmplitude);
    EXPECT_LE(SoundSynth::kAmplitude, 32767 / 3);
    // No sample jumps from silence to full level: both ends ramp over 1.5 ms.
    const long ramp = SoundSynth::kRampSamples;
    EXPECT_GE(ramp, kSampleRate / 1000);
    EXPECT_LE(ramp, kSampleRate / 500);
    // The division rounds down, so one is added to keep the bound above the true slope. Sample i
    // may then lie at most i + 1 steps from silence, counted from the nearer end.
    const long maxStep = SoundSynth::kAmplitude / ramp + 1;
    for (long i = 0; i < ramp; ++i) {
        EXPECT_LE(std::abs(samples[i]), maxStep * (i + 1)) << i;
        EXPECT_LE(std::abs(samples[samples.size() - 1 - i]), maxStep * (i + 1)) << i;
    }
}

TEST(SynthEdges, InaudiblePitchIsASilenceOfTheSameLength) {
    SoundPlanner planner;
    SoundSynth synth;
    synth.enqueue(planner.tone(32767, 1).events);
    synth.enqueue(planner.tone(100, 1).events);
    const std::vector<std::int16_t> samples = renderAll(synth);
    const std::vector<SoundRun> runs = soundingRuns(samples);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].start, kTick * kSampleRate, 1);
    EXPECT_NEAR(runs[0].hertz, 100, 0.5);
}

TEST(SynthQueue, RendersSilenceWhenDryAndDropsEverythingOnClear) {
    SoundPlanner planner;
    SoundSynth synth;
    // Filled with ones, so that the check proves render writes silence and does not just leave the
    // buffer alone.
    std::vector<std::int16_t> buffer(256, 1);
    synth.render(buffer);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int s) { return s == 0; }));

    synth.enqueue(planner.tone(500, 10).events);
    synth.render(buffer);
    EXPECT_FALSE(synth.idle());
    synth.clear();
    EXPECT_TRUE(synth.idle());
    synth.render(buffer);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](int s) { return s == 0; }));
}

TEST(SynthQueue, HoldsAtMostAMinuteOfSound) {
    SoundPlanner planner;
    SoundSynth synth;
    planner.tune("mb");
    // A tune is six notes of 60/244 s, and 244 such notes fill one minute: 40 tunes take 240 of
    // them, which leaves room for four.
    for (int i = 0; i < 45; ++i) synth.enqueue(planner.tune("t500o4cfcdce").events);   // 66 s
    const std::vector<SoundRun> runs = soundingRuns(renderAll(synth));
    // 40 whole tunes make 59 s; four notes of the next one still fit.
    EXPECT_EQ(runs.size(), 40u * 6 + 4);
    // Once the queue has played, sounds are taken again.
    synth.enqueue(planner.tone(100, 1).events);
    EXPECT_EQ(soundingRuns(renderAll(synth)).size(), 1u);
}

// ---- Notes and the tune ---------------------------------------------------

TEST(SynthTune, QuarterNoteAtT500SoundsSevenEighthsOf60Over244Seconds) {
    SoundPlanner planner;
    const SoundPlanner::Plan plan = planner.tune("t500o4c");
    // 60/244 s is 245.9 ms, rounded to whole milliseconds. The wait covers the full note, its
    // silent last eighth included.
    EXPECT_EQ(plan.wait, milliseconds{246});
    const std::vector<std::int16_t> samples = renderPlan(plan);
    const double quarter = 60.0 / 244.0;
    EXPECT_NEAR(static_cast<double>(samples.size()) / kSampleRate, quarter, 512.0 / kSampleRate);
    const std::vector<SoundRun> runs = soundingRuns(samples);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0].seconds(), quarter * 7 / 8, 2.0 / kSampleRate);
    EXPECT_NEAR(runs[0].hertz, 1047, 1);
}

TEST(SynthTune, TripleBonusTunePlaysCFCDCEInAboutOneAndAHalfSeconds) {
    SoundPlanner planner;
    const SoundPlanner::Plan plan = planner.tune("mbt500o4cfcdce");
    EXPECT_EQ(plan.wait, milliseconds{0});
    SoundSynth synth;
    synth.enqueue(plan.events);
    std::vector<std::int16_t> samples = renderAll(synth);
    const std::vector<SoundRun> runs = soundingRuns(samples);
    const double want[] = {1047, 1397, 1047, 1175, 1047, 1319};
    ASSERT_EQ(runs.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(runs[i].hertz, want[i], 1) << "note " << i;
        EXPECT_NEAR(runs[i].seconds(), 60.0 / 244 * 7 / 8, 2.0 / kSampleRate) << "note " << i;
        // Starts follow the full note length, not the sounding 7/8: note 5 begins at 5 * 60/244,
        // about 1.23 s.
        EXPECT_NEAR(runs[i].start, i * 60.0 / 244 * kSampleRate, 4) << "note " << i;
    }
    const double whole = 6 * 60.0 / 244;   // 1.475 s
    EXPECT_NEAR(static_cast<double>(samples.size()) / kSampleRate, whole, 512.0 / kSampleRate);
}

// ---- The caller's waits ---------------------------------------------------

TEST(SpeakerWait, ForegroundToneHoldsTheCallerUntilBackgroundMusicIsOn) {
    SilentSpeaker speaker;
    EXPECT_EQ(speaker.tone(100, 1), milliseconds{55});
    EXPECT_EQ(speaker.tone(600, 2), milliseconds{110});
    EXPECT_EQ(speaker.playTune("mbt500o4cfcdce"), milliseconds{0});
    // Background music is on for good: the row tones no longer hold play up.
    EXPECT_EQ(speaker.tone(100, 1), milliseconds{0});
    EXPECT_EQ(speaker.playTune("mbt500o4cfcdce"), milliseconds{0});
    // This string has no mb of its own; its zero wait comes from the mode an earlier tune set.
    EXPECT_EQ(speaker.playTune("c"), milliseconds{0});
}

TEST(SpeakerWait, MalformedTonesNeitherSoundNorWait) {
    SoundPlanner planner;
    // NAN makes every ordered comparison false, so a plain test for ticks at or below zero would
    // let it through.
    for (float ticks : {0.0f, -1.0f, NAN}) {
        const SoundPlanner::Plan plan = planner.tone(100, ticks);
        EXPECT_TRUE(plan.events.empty());
        EXPECT_EQ(plan.wait, milliseconds{0});
    }
    for (float hertz : {0.0f, -100.0f, NAN, INFINITY})
        EXPECT_EQ(planner.tone(hertz, 1).wait, milliseconds{0});
    // The PC speaker's longest tone, about an hour, bounds a huge request.
    EXPECT_EQ(planner.tone(100, 1e9f).wait, milliseconds{std::lround(65535 / 18.2 * 1000)});
}

}  // namespace
}  // namespace trelk
