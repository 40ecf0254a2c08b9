#pragma once
// Reads rendered speaker output the way a frequency counter would: finds the
// stretches that sound and measures each one's pitch from its sign changes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/sound_synth.h"

namespace trelk::testing {

struct SoundRun {
    std::size_t start = 0;    // first sample
    std::size_t length = 0;   // samples
    double hertz = 0;
    double seconds() const { return static_cast<double>(length) / kSampleRate; }
};

// Stretches of sound split by at least `gap` silent samples; the pitch of
// each is the half-periods between its first and last sign change.
inline std::vector<SoundRun> soundingRuns(const std::vector<std::int16_t>& samples,
                                          std::size_t gap = 48) {
    std::vector<SoundRun> runs;
    std::size_t i = 0;
    while (i < samples.size()) {
        while (i < samples.size() && samples[i] == 0) ++i;
        if (i == samples.size()) break;
        SoundRun run{i};
        std::size_t last = i, zeros = 0;
        for (; i < samples.size() && zeros < gap; ++i) {
            if (samples[i] == 0) { ++zeros; continue; }
            zeros = 0;
            last = i;
        }
        run.length = last - run.start + 1;
        int sign = 0;
        std::size_t first = 0, changes = 0, final = 0;
        for (std::size_t k = run.start; k <= last; ++k) {
            if (samples[k] == 0) continue;
            const int s = samples[k] > 0 ? 1 : -1;
            if (sign != 0 && s != sign) {
                if (changes++ == 0) first = k;
                final = k;
            }
            sign = s;
        }
        if (changes >= 2)
            run.hertz = (changes - 1) / 2.0 / (static_cast<double>(final - first) / kSampleRate);
        runs.push_back(run);
        i = last + 1;
    }
    return runs;
}

// Everything a synthesiser holds, rendered until it runs dry.
inline std::vector<std::int16_t> renderAll(SoundSynth& synth) {
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> buffer(512);
    while (!synth.idle()) {
        synth.render(buffer);
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    return all;
}

}  // namespace trelk::testing
