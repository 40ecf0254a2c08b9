#include "console/speaker.h"

#include <cctype>
#include <cmath>

namespace trelk {

std::chrono::milliseconds SilentSpeaker::tone(float, float ticks) {
    if (background_ || !(ticks > 0)) return std::chrono::milliseconds{0};
    return std::chrono::milliseconds{static_cast<long>(std::lround(ticks * 1000.0f / 18.2f))};
}

// Placeholder until the macro interpreter: a tune that starts with "MB"
// switches background music on for good and so never holds up the caller.
std::chrono::milliseconds SilentSpeaker::playTune(std::string_view macro) {
    if (macro.size() >= 2 && std::toupper(static_cast<unsigned char>(macro[0])) == 'M' &&
        std::toupper(static_cast<unsigned char>(macro[1])) == 'B')
        background_ = true;
    return std::chrono::milliseconds{0};
}

}  // namespace trelk
