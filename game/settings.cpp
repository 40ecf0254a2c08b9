/*
 * Turns the setting letters of a configuration into enum values and back, and the three enum
 * values into the numbers a game runs on. Each conversion is one linear search, through findBy, of
 * a constant table in the header.
 */
#include "game/settings.h"

#include <algorithm>

namespace trelk {
namespace {

// The member pointer picks the column to search, so one template serves lookups by letter and by
// enum value. No match gives table.end().
template <typename Table, typename Value>
auto findBy(const Table& table, Value Table::value_type::*field, Value value) {
    return std::find_if(table.begin(), table.end(), [&](const auto& row) { return row.*field == value; });
}

}  // namespace

std::optional<WellSize> wellSizeFromLetter(char letter) {
    const auto row = findBy(kWellGeometries, &WellGeometry::letter, letter);
    if (row == kWellGeometries.end()) return std::nullopt;
    return row->size;
}

std::optional<GameSpeed> gameSpeedFromLetter(char letter) {
    const auto row = findBy(kSpeedSettings, &SpeedSetting::letter, letter);
    if (row == kSpeedSettings.end()) return std::nullopt;
    return row->speed;
}

std::optional<SkillLevel> skillLevelFromLetter(char letter) {
    const auto row = findBy(kSkillSettings, &SkillSetting::letter, letter);
    if (row == kSkillSettings.end()) return std::nullopt;
    return row->skill;
}

// Dereferenced with no test for end(): each enumerator has its table row, and a new one needs a
// row first.
char letterOf(WellSize size) { return findBy(kWellGeometries, &WellGeometry::size, size)->letter; }
char letterOf(GameSpeed speed) { return findBy(kSpeedSettings, &SpeedSetting::speed, speed)->letter; }
char letterOf(SkillLevel skill) { return findBy(kSkillSettings, &SkillSetting::skill, skill)->letter; }

// Wide, Fast and High give width 15, offset 10, factor 1.0 and 5 rows per level.
GameSettings settingsFor(WellSize size, GameSpeed speed, SkillLevel skill) {
    const WellGeometry& geometry = *findBy(kWellGeometries, &WellGeometry::size, size);
    return GameSettings{geometry.wellWidth, geometry.screenOffset,
                        findBy(kSpeedSettings, &SpeedSetting::speed, speed)->speedFactor,
                        findBy(kSkillSettings, &SkillSetting::skill, skill)->rowsPerLevel};
}

}  // namespace trelk
