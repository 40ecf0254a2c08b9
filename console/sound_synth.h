#pragma once
// The square-wave synthesiser behind the sound card: a queue of timed sounds
// and silences rendered as 48 kHz mono 16-bit samples. It holds no
// lock and knows no device; whoever shares it between threads guards it.

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace trelk {

inline constexpr int kSampleRate = 48000;

// One stretch of the speaker's output: a square wave of `hertz`, or silence
// when hertz is 0 (or outside what anyone hears), for `seconds`.
struct SoundEvent {
    float hertz = 0;
    double seconds = 0;
    bool operator==(const SoundEvent&) const = default;
};

// Frequencies outside this band are kept as silences of the same length: a
// square wave above it would only alias, and the old trick of a 32767 Hz
// "tone" as an inaudible wait keeps working.
inline constexpr float kLowestAudibleHertz = 20.0f;
inline constexpr float kHighestAudibleHertz = 20000.0f;

class SoundSynth {
public:
    // Sounds that would take the queue beyond its longest are dropped; the
    // backlog is what waits elsewhere already (in the device's own queue)
    // and counts towards it.
    void enqueue(std::span<const SoundEvent> events, long backlog = 0);
    void clear();                        // drops the queue and the sound now playing
    bool idle() const { return queue_.empty(); }
    long queuedSamples() const { return queued_; }
    // Fills `out` with the next samples; silence once the queue runs dry.
    void render(std::span<std::int16_t> out);

    // A quarter of full scale: clearly heard, never harsh.
    static constexpr int kAmplitude = 8192;
    // 1.5 ms of fade at both ends of a sound, so no note starts or ends in a click.
    static constexpr long kRampSamples = 72;
    // Background music queued faster than it plays would lag ever further
    // behind the game; beyond a minute of it, further sounds are dropped.
    static constexpr long kLongestQueueSamples = 60L * kSampleRate;

private:
    struct Segment {
        float hertz;
        long samples;
    };
    std::deque<Segment> queue_;
    long queued_ = 0;      // samples still to render, over the whole queue
    long played_ = 0;      // samples of the front segment already rendered
    double phase_ = 0;     // of the front segment's wave, in cycles, 0 to 1
};

}  // namespace trelk
