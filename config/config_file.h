#pragma once
// The player's configuration file "<initials>.cfg": 24 selection flags in the
// default number form, then the Well size, Game speed and Skill level letters,
// 27 lines each ended by CR LF (129 bytes as this game writes it).

#include <string>
#include <string_view>

#include "config/player_configuration.h"
#include "console/files.h"

namespace trelk {

std::string configFileName(std::string_view initials);   // initials + ".cfg"

// The name with the letters a to z in upper case: as the menus greet the
// player, the table keeps the name and the configuration screen shows the
// file's name.
std::string upperCasedName(std::string_view name);

// The bytes of the file for a configuration, and a configuration from the
// bytes of a file. Parsing never fails and takes what a hand-edited file still
// holds: a flag that is missing, not a number, or a number other than 0 or 1
// gets the Default set's flag for that piece, and a selection without a single piece becomes the
// Default set's selection; a setting letter may be in either case, and a
// missing or invalid one gets the Default set's letter. Lines after the 27th
// are ignored.
std::string configurationFileText(const PlayerConfiguration& configuration);
PlayerConfiguration parsePlayerConfiguration(std::string_view fileText);

// False for a missing or empty file; a missing one is left behind empty.
bool hasPlayerConfiguration(FileStore& files, std::string_view initials);
PlayerConfiguration readPlayerConfiguration(FileStore& files, std::string_view initials);
WriteResult writePlayerConfiguration(FileStore& files, std::string_view initials,
                                     const PlayerConfiguration& configuration);

}  // namespace trelk
