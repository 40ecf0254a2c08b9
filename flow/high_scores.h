#pragma once
// The top-10 table of name, rows and score, its end-of-game screen and the
// scores file "trelk.HIS": 30 lines, name, rows and score for places 1 to 10,
// each line ended by CR LF, numbers in the default number form.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "flow/run.h"

namespace trelk {

inline constexpr std::string_view kScoresFileName = "trelk.HIS";
// Far above the short lines the game writes: of a longer line in a damaged
// or hostile file only this much is kept.
inline constexpr std::size_t kScoresLineLimit = 64 * 1024;
inline constexpr std::size_t kTableNameLength = 15;

HighScoreTable emptyHighScoreTable();

// Tolerant, never throws: what a short or damaged file still holds is kept,
// a place whose name, rows or score is missing, not a number or too wide
// for the table screen (ten thousand million or more either way) is empty, and
// the places are put in the table's order (score, highest first; among equal
// scores the file's order stands).
HighScoreTable parseHighScores(std::string_view fileText);
// The same from the file's first 30 lines (splitLines, without line ends).
HighScoreTable highScoresFromLines(const std::vector<std::string>& lines);
std::string highScoresFileText(const HighScoreTable& table);

// Reads the table once at start-up; a missing file is left behind empty.
// A file that holds data of which no place could be read gives an empty
// table, so that saving never writes over what it could not see.
struct LoadedHighScores {
    HighScoreTable table;
    ScoresFile file = ScoresFile::Readable;
};
LoadedHighScores loadHighScores(FileStore& files);

// The place (1 to 10) a finished game takes, or nullopt when it does not
// qualify: a score above place 10's and at least one row. A score equal to
// older ones goes above them.
std::optional<int> placeFor(const HighScoreTable& table, float rows, float score);
// Enters the game at its place: the places below move down, place 10 drops out.
void enterInTable(HighScoreTable& table, int place, std::string_view playerName, float rows,
                  float score);

// The end-of-game step: enters the game, draws the table and asks
// "Play again  (Y/N)?". Y goes back into a game, N saves and says farewell.
Step showHighScores(Run& run);

// Writes the table when a game of this run entered it. On failure the old
// file stays whole and the run is marked to end with a failure message.
void saveHighScores(Run& run);

}  // namespace trelk
