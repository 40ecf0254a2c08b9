/*
 * Events become segments measured in samples, and render() consumes them from the front, keeping
 * its place in played_ and phase_ so that a sound can span several calls. queued_ rises in
 * enqueue() and falls by one per rendered sample, so the length check needs no walk over the
 * queue.
 */
#include "console/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace trelk {

void SoundSynth::enqueue(std::span<const SoundEvent> events, long backlog) {
    for (const SoundEvent& event : events) {
        // Written as a negation so that NaN is skipped too.
        if (!(event.seconds > 0) || !std::isfinite(event.seconds)) continue;
        const long samples = std::lround(event.seconds * kSampleRate);
        // Just this event is skipped; a shorter one after it may still fit.
        if (samples <= 0 || backlog + queued_ + samples > kLongestQueueSamples) continue;
        queued_ += samples;
        const bool audible = event.hertz >= kLowestAudibleHertz && event.hertz <= kHighestAudibleHertz;
        // Back-to-back silences merge, which keeps a long stretch of rests short in memory.
        if (!audible && !queue_.empty() && queue_.back().hertz == 0) {
            queue_.back().samples += samples;
            continue;
        }
        queue_.push_back({audible ? event.hertz : 0.0f, samples});
    }
}

void SoundSynth::clear() {
    queue_.clear();
    queued_ = 0;
    played_ = 0;
    phase_ = 0;
}

void SoundSynth::render(std::span<std::int16_t> out) {
    std::size_t i = 0;
    while (i < out.size() && !queue_.empty()) {
        const Segment& segment = queue_.front();
        // A sound shorter than 144 samples fades over half its length at each end; a single sample
        // gets a ramp of 0, which takes the full-volume branch below and so avoids a division by
        // zero.
        const long ramp = std::min(kRampSamples, segment.samples / 2);
        const double step = segment.hertz / kSampleRate;
        for (; i < out.size() && played_ < segment.samples; ++i, ++played_, --queued_) {
            if (segment.hertz == 0) {
                out[i] = 0;
                continue;
            }
            const long fromEdge = std::min(played_, segment.samples - 1 - played_);
            // Half a step in from each end keeps the edge samples small but not
            // zero, so the sound fills exactly the samples it was given.
            const double envelope = fromEdge < ramp ? (fromEdge + 0.5) / static_cast<double>(ramp) : 1.0;
            // The first half of each cycle is high, the second low: at 480 Hz a step is 0.01,
            // about 50 samples each way.
            const double wave = phase_ < 0.5 ? 1.0 : -1.0;
            out[i] = static_cast<std::int16_t>(std::lround(kAmplitude * envelope * wave));
            phase_ += step;
            phase_ -= std::floor(phase_);
        }
        if (played_ >= segment.samples) {
            queue_.pop_front();
            played_ = 0;
            phase_ = 0;
        }
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.end(), std::int16_t{0});
}

}  // namespace trelk
