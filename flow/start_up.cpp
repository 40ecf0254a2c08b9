#include "flow/start_up.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "config/config_file.h"
#include "config/configuration_mode.h"
#include "console/line_input.h"
#include "flow/high_scores.h"
#include "game/texts.h"

namespace trelk {
namespace {

constexpr std::size_t kInitialsLength = 8;
constexpr Key kPlay = Key::plain('P');
constexpr Key kReconfigure = Key::plain('R');
constexpr Key kConfigure = Key::plain('C');
constexpr Key kDefaultSet = Key::plain('D');

// One row of a menu from column 15, piece by piece in its colours: the
// answer letters in white, the words in light grey, the name in yellow.
struct MenuText {
    std::string_view text;
    int colour;
};

void writeMenuRow(Console& console, int row, std::initializer_list<MenuText> pieces) {
    console.locate(row, 15);
    for (const MenuText& piece : pieces) {
        console.setColour(piece.colour);
        console.write(piece.text);
    }
    console.writeLine();
}

// Reads keys until menuChoice is one of the answers; an answer already held
// is taken without reading. Every other key is dropped without a word.
Key menuAnswer(Run& run, std::initializer_list<Key> answers) {
    const auto isAnswer = [&](Key key) { return std::find(answers.begin(), answers.end(), key) != answers.end(); };
    while (!isAnswer(run.menuChoice)) run.menuChoice = upperCased(waitForKey(run.console));
    return run.menuChoice;
}

Step leaveByEsc(Run& run) {
    run.game.lastKey = keys::esc;
    return Step::QuitGame;
}

Step runConfigurationMode(Run& run) {
    const ConfigurationOutcome outcome =
        configurationMode(run.console, run.files, run.configuration, run.initials, run.game.selectedCount);
    switch (outcome) {
    case ConfigurationOutcome::Saved: return startGame(run);
    // Straight to the farewell, with no clear and no colour: its first words
    // show in the colour configuration mode left in force.
    case ConfigurationOutcome::Quit:  return Step::Farewell;
    }
    return Step::Farewell;
}

}  // namespace

bool isUsableName(std::string_view answer) {
    if (answer.empty() || answer.front() == '.') return false;
    constexpr std::string_view kRefused = "/\\:*?\"<>|,";
    return std::all_of(answer.begin(), answer.end(), [&](char ch) {
        const auto code = static_cast<unsigned char>(ch);
        return code > ' ' && code < 127 && kRefused.find(ch) == std::string_view::npos;
    });
}

Step showTitle(Run& run) {
    // A save that could not have the descriptors it needs would lose the
    // game at its end: better said before anything is played.
    if (const std::optional<std::string> reason = run.files.savingUnavailable()) {
        run.exitStatus = 1;
        run.exitMessage = "trelk: " + *reason;
        return Step::Exit;
    }
    Console& console = run.console;
    console.clearScreen();
    console.setColour(2);
    int row = 4;
    for (const std::string_view line : kLogo) {
        console.locate(row++, 22);
        console.writeLine(line);
    }
    console.locate(10, 26);
    console.setColour(15);
    console.writeLine(kCreditLine);
    console.locate(12, 28);
    console.writeLine("-Press Any Key to Begin-");
    waitForKey(console);
    // The pieces are built in; only the scores table is read from disk.
    const LoadedHighScores loaded = loadHighScores(run.files);
    run.highScores = loaded.table;
    run.scoresFile = loaded.file;
    return Step::AskInitials;
}

Step askInitials(Run& run) {
    Console& console = run.console;
    // Seeded each time the prompt is shown, before the answer is typed: the
    // game's seed is the moment the accepted try was asked for.
    run.random.seed(console.clock());
    // The blanks cover the prompt band the title's line leaves, and the whole
    // of the longest answer a refused try can have left there.
    constexpr std::string_view kPrompt = "Enter your initials";
    constexpr std::size_t kBand = std::max<std::size_t>(30, kPrompt.size() + 2 + kLongestAnswer);
    console.locate(12, 28);
    console.write(std::string(kBand, ' '));
    console.locate(12, 28);
    const std::string answer = console.inputLine(kPrompt);
    if (!isUsableName(answer)) return Step::AskInitials;
    run.playerName = answer;
    run.initials = answer.substr(0, kInitialsLength);
    return Step::CheckConfiguration;
}

Step checkConfiguration(Run& run) {
    if (!hasPlayerConfiguration(run.files, run.initials)) return Step::NewPlayerMenu;
    run.configuration = readPlayerConfiguration(run.files, run.initials);
    return Step::ReturningPlayerMenu;
}

Step returningPlayerMenu(Run& run) {
    if (run.menuChoice == kPlay) return startGame(run);
    Console& console = run.console;
    const std::string name = upperCasedName(run.playerName);
    console.clearScreen();
    writeMenuRow(console, 2, {{"Alright, ", 7}, {name, 14}, {", would you like to ", 7}, {"P", 15},
                              {"lay with your", 7}});
    writeMenuRow(console, 3, {{"normal set, or ", 7}, {"R", 15}, {"econfigure another set.", 7}});

    const Key answer = menuAnswer(run, {kPlay, kReconfigure, keys::esc});
    if (answer == kPlay) return startGame(run);
    if (answer == kReconfigure) return Step::Reconfigure;
    return leaveByEsc(run);
}

Step newPlayerMenu(Run& run) {
    Console& console = run.console;
    const std::string name = upperCasedName(run.playerName);
    console.clearScreen();
    writeMenuRow(console, 2, {{name, 14}, {" doesn't have a configuration file yet.", 7}});
    writeMenuRow(console, 4, {{"Would you like to ", 7}, {"C", 15}, {"onfigure the pieces, or", 7}});
    writeMenuRow(console, 5, {{"play with the ", 7}, {"D", 15}, {"efault set.", 7}});

    const Key answer = menuAnswer(run, {kDefaultSet, kConfigure, keys::esc});
    if (answer == kConfigure) return Step::ConfigureNew;
    if (answer == kDefaultSet) {
        run.configuration = defaultPlayerConfiguration();  // never written to disk
        return startGame(run);
    }
    return leaveByEsc(run);
}

Step reconfigure(Run& run) { return runConfigurationMode(run); }

Step configureNew(Run& run) {
    // A new player starts from the default pieces; the three settings are
    // asked in configuration mode.
    run.configuration.selected = defaultSelection();
    return runConfigurationMode(run);
}

Step startGame(Run& run) {
    Game& game = run.game;
    game.selection = run.configuration.selected;
    game.wellSize = run.configuration.wellSize;
    game.gameSpeed = run.configuration.gameSpeed;
    game.skillLevel = run.configuration.skillLevel;
    run.menuChoice = kPlay;
    return Step::PlayGame;
}

}  // namespace trelk
