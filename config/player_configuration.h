#pragma once
// A player's configuration: which catalogue pieces are dealt and the three
// setting letters. It lives in the file "<initials>.cfg" (config/config_file.h).

#include "game/catalogue.h"
#include "game/settings.h"

namespace trelk {

struct PlayerConfiguration {
    PieceSelection selected = defaultSelection();
    WellSize wellSize = WellSize::Standard;
    GameSpeed gameSpeed = GameSpeed::Medium;
    SkillLevel skillLevel = SkillLevel::Medium;
    bool operator==(const PlayerConfiguration&) const = default;
};

// The Default set: the nine default pieces, Standard, Medium, Medium.
inline PlayerConfiguration defaultPlayerConfiguration() { return {}; }

}  // namespace trelk
