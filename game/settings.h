#pragma once
// The three setting letters of a player's configuration and what they make
// of the game: the Well's width and place on screen, the fall rate and the
// rows per level.

#include <array>
#include <optional>

namespace trelk {

enum class WellSize { Narrow, Standard, Wide };
enum class GameSpeed { Slow, Medium, Fast };
enum class SkillLevel { Low, Medium, High };

struct WellGeometry {
    WellSize size;
    char letter;
    float wellWidth;     // the right wall's well column; interior 1 to width - 1
    float screenOffset;  // 2 x width - 20: the right wall always stands at 46
};
inline constexpr std::array kWellGeometries{
    WellGeometry{WellSize::Narrow, 'N', 10, 0},
    WellGeometry{WellSize::Standard, 'S', 12, 4},
    WellGeometry{WellSize::Wide, 'W', 15, 10},
};

struct SpeedSetting {
    GameSpeed speed;
    char letter;
    float speedFactor;
};
inline constexpr std::array kSpeedSettings{
    SpeedSetting{GameSpeed::Slow, 'S', 1.5f},
    SpeedSetting{GameSpeed::Medium, 'M', 1.25f},
    SpeedSetting{GameSpeed::Fast, 'F', 1.0f},
};

struct SkillSetting {
    SkillLevel skill;
    char letter;
    float rowsPerLevel;
};
inline constexpr std::array kSkillSettings{
    SkillSetting{SkillLevel::Low, 'L', 15},
    SkillSetting{SkillLevel::Medium, 'M', 10},
    SkillSetting{SkillLevel::High, 'H', 5},
};

// The letter as a setting; nullopt for a letter outside the table (only a
// hand-edited file can hold one). Letters are taken in upper case only, as the
// game writes them.
std::optional<WellSize> wellSizeFromLetter(char letter);
std::optional<GameSpeed> gameSpeedFromLetter(char letter);
std::optional<SkillLevel> skillLevelFromLetter(char letter);
char letterOf(WellSize size);
char letterOf(GameSpeed speed);
char letterOf(SkillLevel skill);

// The numbers a game runs on, derived anew for each game from the letters.
struct GameSettings {
    float wellWidth = 12;
    float screenOffset = 4;
    float speedFactor = 1.25f;
    float rowsPerLevel = 10;
};
GameSettings settingsFor(WellSize size, GameSpeed speed, SkillLevel skill);

// The screen column at which well column x begins: 2x + 26 - screen offset.
constexpr int wellScreenColumn(const GameSettings& settings, int x) {
    return 2 * x + 26 - static_cast<int>(settings.screenOffset);
}

}  // namespace trelk
