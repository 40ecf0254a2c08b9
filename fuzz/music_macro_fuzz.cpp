// The music-macro interpreter on any string and any state left by an earlier
// tune: it never fails, leaves the state in range, and plans only sounds of
// a sane pitch and length.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "console/music_macro.h"
#include "fuzz_support.h"

using namespace trelk;

namespace {

void checkState(const MusicState& state) {
    fuzz::require(state.tempo >= 32 && state.tempo <= 255, "tempo out of range");
    fuzz::require(state.octave >= 0 && state.octave <= 6, "octave out of range");
    fuzz::require(state.length >= 1 && state.length <= 64, "length out of range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input's halves as two tunes in a row, the second in the state the
    // first left.
    const std::string_view text = fuzz::textOf(data, size);
    MusicState state;
    for (const std::string_view macro : {text.substr(0, size / 2), text.substr(size / 2)}) {
        const TunePlan plan = interpretMacro(macro, state);
        checkState(state);
        double total = 0;
        for (const SoundEvent& event : plan.events) {
            fuzz::require(std::isfinite(event.hertz) && event.hertz >= 0, "a pitch that is not a pitch");
            fuzz::require(std::isfinite(event.seconds) && event.seconds >= 0, "a sound of negative length");
            total += event.seconds;
        }
        fuzz::require(std::isfinite(plan.foregroundSeconds) && plan.foregroundSeconds >= 0 &&
                          plan.foregroundSeconds <= total + 1e-9,
                      "a foreground wait longer than the tune");
    }
    return 0;
}
