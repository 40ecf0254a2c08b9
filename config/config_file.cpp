#include "config/config_file.h"

#include <optional>
#include <vector>

#include "console/items.h"

namespace trelk {
namespace {

// A configuration file is 27 short lines; the items may stand further apart
// in a hand-edited one (blank lines are passed over), but a line is never
// longer than a few items need, and a bounded read keeps a stray huge file
// from being pulled into memory. A line over the limit keeps its start and
// the lines after it are read on.
constexpr LineLimits kConfigurationLines{1024, 4096};

// The one letter of a setting line. The game writes upper case; a hand-edited
// lower-case letter means the same setting, as the questions take either case.
std::optional<char> settingLetter(const std::optional<std::string>& item) {
    if (!item || item->size() != 1) return std::nullopt;
    char letter = (*item)[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return letter;
}

template <typename Setting>
Setting settingOr(std::optional<char> letter, std::optional<Setting> (*fromLetter)(char),
                  Setting fallback) {
    if (!letter) return fallback;
    return fromLetter(*letter).value_or(fallback);
}

}  // namespace

std::string configFileName(std::string_view initials) {
    std::string name(initials);
    name += ".cfg";
    return name;
}

std::string upperCasedName(std::string_view name) {
    std::string upper(name);
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return upper;
}

std::string configurationFileText(const PlayerConfiguration& configuration) {
    ItemWriter writer;
    for (int n = 1; n <= kCataloguePieces; ++n) writer.writeItem(configuration.selected[n]);
    // Well size comes first in the file, although the screen asks for it last.
    writer.writeItem(std::string(1, letterOf(configuration.wellSize)));
    writer.writeItem(std::string(1, letterOf(configuration.gameSpeed)));
    writer.writeItem(std::string(1, letterOf(configuration.skillLevel)));
    return writer.bytes();
}

PlayerConfiguration parsePlayerConfiguration(std::string_view fileText) {
    const PlayerConfiguration fallback = defaultPlayerConfiguration();
    PlayerConfiguration configuration = fallback;
    ItemReader reader(fileText);
    // A flag is 0 or 1; anything else (a 2, -5, 3.402823E+38 typed by hand) is
    // as unusable as a word, so the dealer, which deals every flag but 0, and
    // the count, which counts the 1s, never see a value they read differently,
    // and the file is written back in its 129-byte form.
    for (int n = 1; n <= kCataloguePieces; ++n) {
        const std::optional<float> flag = reader.readNumber();
        const bool valid = flag && (*flag == 0 || *flag == 1);
        configuration.selected[n] = valid ? (*flag == 1 ? 1.0f : 0.0f) : fallback.selected[n];
    }
    // A selection without a single piece would leave the dealer nothing to
    // deal; only a hand-edited file can hold one.
    if (countSelected(configuration.selected) == 0) configuration.selected = fallback.selected;

    configuration.wellSize =
        settingOr(settingLetter(reader.readString()), wellSizeFromLetter, fallback.wellSize);
    configuration.gameSpeed =
        settingOr(settingLetter(reader.readString()), gameSpeedFromLetter, fallback.gameSpeed);
    configuration.skillLevel =
        settingOr(settingLetter(reader.readString()), skillLevelFromLetter, fallback.skillLevel);
    return configuration;
}

bool hasPlayerConfiguration(FileStore& files, std::string_view initials) {
    return files.existsWithData(configFileName(initials));
}

PlayerConfiguration readPlayerConfiguration(FileStore& files, std::string_view initials) {
    const std::optional<std::vector<std::string>> lines = files.readLines(configFileName(initials), kConfigurationLines);
    std::string text;
    for (const std::string& line : lines.value_or(std::vector<std::string>{})) {
        text += line;
        text += "\r\n";
    }
    return parsePlayerConfiguration(text);
}

WriteResult writePlayerConfiguration(FileStore& files, std::string_view initials,
                                     const PlayerConfiguration& configuration) {
    return files.replace(configFileName(initials), configurationFileText(configuration));
}

}  // namespace trelk
