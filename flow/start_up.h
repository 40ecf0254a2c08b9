#pragma once
// The way into a game: the title screen, the initials prompt, the player's
// configuration and the two menus. Each step function returns the next step.

#include <string_view>

#include "flow/run.h"

namespace trelk {

Step showTitle(Run& run);           // then loads the scores table
Step askInitials(Run& run);
Step checkConfiguration(Run& run);
Step returningPlayerMenu(Run& run);
Step newPlayerMenu(Run& run);
Step reconfigure(Run& run);         // configuration mode on the player's own set
Step configureNew(Run& run);        // configuration mode from the default pieces

// Copies the configuration in force into the game and hands over to the play
// screen; from now on the returning-player menu starts a game at once.
Step startGame(Run& run);

// An answer at the initials prompt is taken only when it can name the
// player's file as it stands and cannot break the scores file: printable
// ASCII without blanks, without the characters / \ : * ? " < > | and the
// comma, and not starting with a dot (".", ".." and hidden files).
bool isUsableName(std::string_view answer);

// The five lines of the title logo, each at most 35 columns wide.
inline constexpr std::string_view kLogo[] = {
    "\xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB   \xDB\xDB\xDB\xDB\xDB  \xDB      \xDB   \xDB",
    "  \xDB    \xDB   \xDB  \xDB      \xDB      \xDB  \xDB",
    "  \xDB    \xDB\xDB\xDB\xDB   \xDB\xDB\xDB\xDB   \xDB      \xDB\xDB\xDB",
    "  \xDB    \xDB  \xDB   \xDB      \xDB      \xDB  \xDB",
    "  \xDB    \xDB   \xDB  \xDB\xDB\xDB\xDB\xDB  \xDB\xDB\xDB\xDB\xDB  \xDB   \xDB",
};

}  // namespace trelk
