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

// The bytes of the file for a configuration, and a configuration from the
// bytes of a file. Parsing never fails: a missing or invalid letter gets the
// Default set's letter; flags are taken as they stand.
std::string configurationFileText(const PlayerConfiguration& configuration);
PlayerConfiguration parsePlayerConfiguration(std::string_view fileText);

// False for a missing or empty file; a missing one is left behind empty.
bool hasPlayerConfiguration(FileStore& files, std::string_view initials);
PlayerConfiguration readPlayerConfiguration(FileStore& files, std::string_view initials);
WriteResult writePlayerConfiguration(FileStore& files, std::string_view initials,
                                     const PlayerConfiguration& configuration);

}  // namespace trelk
