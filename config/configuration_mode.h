#pragma once
// The configuration screen: the 24 pieces in a grid with a blinking
// selector, Space to toggle, Enter to end; then the Game speed, Skill level
// and Well size questions, and the player's file is saved.

#include <string_view>

#include "config/player_configuration.h"
#include "console/console.h"
#include "console/files.h"

namespace trelk {

enum class ConfigurationOutcome {
    Saved,  // the configuration is updated (saved, or kept in memory when the
            // file could not be written) and a key was pressed: play on
    Quit,   // Esc: nothing is saved; the farewell screen follows
};

// Changes the configuration in place and sets selectedCount to the number of
// pieces selected when the player ended the selection.
ConfigurationOutcome configurationMode(Console& console, FileStore& files,
                                       PlayerConfiguration& configuration,
                                       std::string_view initials, int& selectedCount);

}  // namespace trelk
