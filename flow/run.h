#pragma once
// One run of the program: the values that live from start-up to the end, and
// the loop that performs the steps.

#include <array>
#include <string>
#include <vector>

#include "config/player_configuration.h"
#include "console/console.h"
#include "console/files.h"
#include "console/random.h"
#include "game/game.h"

namespace trelk {

// The program's steps. The screens hand control to one another; here each
// hand-over is the step a function returns, and one loop (runProgram)
// performs them, so the stack stays flat however many games are played. A
// whole game is one step: the game runs its own steps (game/play.h).
enum class Step {
    // start-up and screens
    TitleScreen,
    AskInitials,
    CheckConfiguration,
    ReturningPlayerMenu,
    NewPlayerMenu,
    Reconfigure,        // configuration mode from the returning-player menu
    ConfigureNew,       // configuration mode from the new-player menu
    PlayGame,           // from the play screen to the end of the game
    // after a game and on the way out
    HighScores,
    QuitGame,
    Farewell,
    Exit,
};

struct HighScoreEntry {
    std::string name = "<Empty>";
    float rows = 0;
    float score = 0;
    bool operator==(const HighScoreEntry&) const = default;
};
using HighScoreTable = std::array<HighScoreEntry, 10>;  // places 1 to 10

// What the scores file held when it was read.
enum class ScoresFile {
    Readable,    // a table (or nothing: no file, or an empty one)
    Unreadable,  // data that could not be read at all
    NoPlace,     // data, but not one place of a table in it
    Untrusted,   // another user's file that anyone may write: not read
};

struct Run {
    Run(Console& console, RandomSource& random, FileStore& files)
        : console(console), random(random), files(files), game(console, random) {}

    Console& console;
    RandomSource& random;
    FileStore& files;
    Game game;

    std::string playerName;  // the initials as typed, whole
    std::string initials;    // its first 8 characters: the configuration file's stem
    Key menuChoice{};        // the last menu answer; "P" once a game has begun
    PlayerConfiguration configuration{};

    HighScoreTable highScores{};
    // Anything but Readable when the scores file holds data of which no
    // place could be read: the table then starts empty and is never written
    // over that file.
    ScoresFile scoresFile = ScoresFile::Readable;
    bool tableChanged = false;
    // This run's games that entered the table, in the order they were
    // played: the save enters them again into the table as the file then
    // holds it, so that another run's save in between is kept.
    std::vector<HighScoreEntry> qualifyingGames;
    bool gameQualified = false;

    // Set when the program must end with a failure after the terminal is
    // restored: the line for standard error and the exit status.
    int exitStatus = 0;
    std::string exitMessage;
    // What the farewell says of it in its last row, which no screen of the
    // game uses otherwise: one line, at most a row wide.
    std::string screenNote;
};

// The text cut to one row of the screen where longer: at the last "; ",
// ", " or ": " within the row, else at the row's end.
std::string fittedToARow(std::string_view text);

Step perform(Step step, Run& run);
void runProgram(Run& run, Step first = Step::TitleScreen);

}  // namespace trelk
