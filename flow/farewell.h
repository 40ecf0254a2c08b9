#pragma once
// The way out: the quit path and the farewell screen every run ends on.

#include <string_view>

#include "flow/run.h"

namespace trelk {

// Esc in a menu, at the level prompt or during play: clear, white, farewell.
Step quitGame(Run& run);

// Thanks the player in the colour in force on entry and waits for a key.
Step showFarewell(Run& run);

inline constexpr std::string_view kAddressLines[] = {
    "The Trelk Team",
    "P.O. Box 0000",
    "Nowhere Falls, Imaginaria 00000",
};

}  // namespace trelk
