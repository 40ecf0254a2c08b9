#include "flow/high_scores.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "console/items.h"
#include "console/numbers.h"

namespace trelk {
namespace {

constexpr int kPlaces = 10;
constexpr int kFileLines = 3 * kPlaces;
constexpr Key kYes = Key::plain('Y');
constexpr Key kNo = Key::plain('N');

// The first 30 lines: CR, LF and CR LF all end a line, and a line longer
// than the limit keeps only its start, so the lines after it keep their places.
constexpr LineLimits kScoresLines{kFileLines, kScoresLineLimit};
// A name as the table screen and the file can carry it: at most 15
// characters, and nothing that could break a line of the file or the screen
// (control bytes, bytes above ASCII, the comma and the quote) survives.
std::optional<std::string> nameFrom(std::string_view line) {
    std::optional<std::string> name = ItemReader(line).readString();
    if (!name) return std::nullopt;
    // A quoted name keeps blanks at its ends that the file, written without
    // quotes, cannot carry: one of blanks only would load now and be lost with
    // its place at the next load.
    const std::size_t first = name->find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    *name = name->substr(first, name->find_last_not_of(' ') - first + 1);
    name->resize(std::min(name->size(), kTableNameLength));
    for (char& ch : *name) {
        const auto code = static_cast<unsigned char>(ch);
        if (code < ' ' || code >= 127 || ch == ',' || ch == '"') ch = '?';
    }
    return name;
}

// Numbers the table screen can show on their rows: below ten thousand
// million either way the score's masked form ("%-9,999,998,976") ends before
// column 80. A larger one can only come from a hand-edited file and would run
// over the next rows.
constexpr float kWidestTableNumber = 1e10f;

std::optional<float> numberFrom(std::string_view line) {
    const std::optional<float> number = ItemReader(line).readNumber();
    if (!number || !std::isfinite(*number) || !(std::fabs(*number) < kWidestTableNumber)) return std::nullopt;
    return number;
}

// Each place is read from its own three lines, so one damaged line costs
// only its own place and never shifts the places after it.
std::optional<HighScoreEntry> placeFrom(const std::vector<std::string>& lines, int place) {
    const std::size_t first = 3 * static_cast<std::size_t>(place - 1);
    if (first + 3 > lines.size()) return std::nullopt;
    const std::optional<std::string> name = nameFrom(lines[first]);
    const std::optional<float> rows = numberFrom(lines[first + 1]);
    const std::optional<float> score = numberFrom(lines[first + 2]);
    if (!name || !rows || !score) return std::nullopt;
    return HighScoreEntry{*name, *rows, *score};
}

// The table the lines hold, in its order; nullopt when not one place of
// them could be read.
std::optional<HighScoreTable> placesFromLines(const std::vector<std::string>& lines) {
    HighScoreTable table = emptyHighScoreTable();
    bool anyPlace = false;
    for (int place = 1; place <= kPlaces; ++place) {
        if (const std::optional<HighScoreEntry> entry = placeFrom(lines, place)) {
            table[place - 1] = *entry;
            anyPlace = true;
        }
    }
    if (!anyPlace) return std::nullopt;
    std::stable_sort(table.begin(), table.end(),
                     [](const HighScoreEntry& a, const HighScoreEntry& b) { return a.score > b.score; });
    return table;
}

void drawTable(Console& console, const HighScoreTable& table) {
    writeAt(console, 1, 29, 15, "Trelk Top 10 Scorers");
    writeAt(console, 5, 5, 14, "Rank");
    writeAt(console, 5, 12, 14, "Name");
    writeAt(console, 5, 50, 14, "Rows");
    writeAt(console, 5, 66, 14, "Score");
    for (int place = 1; place <= kPlaces; ++place) {
        const HighScoreEntry& entry = table[place - 1];
        const int row = 5 + place;
        writeAt(console, row, 5, 7, defaultNumberForm(static_cast<float>(place)));
        writeAt(console, row, 12, place == 1 ? 15 : 7, entry.name);
        if (entry.rows != 0 && entry.score != 0) {
            writeAt(console, row, 49, 7, maskedNumberForm(entry.rows, "####"));
            writeAt(console, row, 65, 7, maskedNumberForm(entry.score, "##,###,###"));
        }
    }
}

void drawOutcome(Console& console, std::optional<int> place, float rows, float score) {
    if (place) {
        // The short form's first character is the sign place: drop it for
        // the bare digits.
        writeAt(console, 18, 5, 7,
                "Congratulations on capturing the #" + shortNumberForm(static_cast<float>(*place)).substr(1) +
                    " position!");
    } else {
        writeAt(console, 18, 5, 7, "How you fared this game");
        writeAt(console, 18, 50, 7, maskedNumberForm(rows, "###"));
        writeAt(console, 18, 65, 7, maskedNumberForm(score, "###,###"));
    }
}

Step playAgain(Run& run) {
    Game& game = run.game;
    run.console.clearScreen();
    game.score = 0;
    game.rows = 0;
    game.level = 0;
    game.well = Well{};
    return Step::ReturningPlayerMenu;
}

}  // namespace

HighScoreTable emptyHighScoreTable() { return HighScoreTable{}; }

HighScoreTable parseHighScores(std::string_view fileText) { return highScoresFromLines(splitLines(fileText, kScoresLines)); }

HighScoreTable highScoresFromLines(const std::vector<std::string>& lines) {
    return placesFromLines(lines).value_or(emptyHighScoreTable());
}

std::string highScoresFileText(const HighScoreTable& table) {
    ItemWriter writer;
    for (const HighScoreEntry& entry : table) {
        writer.writeItem(entry.name);
        writer.writeItem(entry.rows);
        writer.writeItem(entry.score);
    }
    return writer.bytes();
}

LoadedHighScores loadHighScores(FileStore& files) {
    if (!files.existsWithData(kScoresFileName)) return {emptyHighScoreTable(), ScoresFile::Readable};
    const std::optional<std::vector<std::string>> lines = files.readLines(kScoresFileName, kScoresLines);
    if (!lines) return {emptyHighScoreTable(), ScoresFile::Unreadable};
    // Not one place: some other file under the table's name, or a table
    // damaged past reading; either way not the game's to write over.
    const std::optional<HighScoreTable> table = placesFromLines(*lines);
    if (!table) return {emptyHighScoreTable(), ScoresFile::NoPlace};
    return {*table, ScoresFile::Readable};
}

std::optional<int> placeFor(const HighScoreTable& table, float rows, float score) {
    if (!(score > table[kPlaces - 1].score) || rows == 0) return std::nullopt;
    int place = kPlaces;
    while (place > 1 && !(table[place - 2].score > score)) --place;
    return place;
}

void enterInTable(HighScoreTable& table, int place, std::string_view playerName, float rows, float score) {
    std::move_backward(table.begin() + (place - 1), table.end() - 1, table.end());
    table[place - 1] = HighScoreEntry{upperCasedName(playerName.substr(0, kTableNameLength)), rows, score};
}

Step showHighScores(Run& run) {
    Console& console = run.console;
    const Game& game = run.game;
    const std::optional<int> place = placeFor(run.highScores, game.rows, game.score);
    if (place) {
        enterInTable(run.highScores, *place, run.playerName, game.rows, game.score);
        run.qualifyingGames.push_back(run.highScores[*place - 1]);
        run.tableChanged = true;
    }
    run.gameQualified = place.has_value();

    console.clearScreen();
    drawTable(console, run.highScores);
    drawOutcome(console, place, game.rows, game.score);
    writeAt(console, 20, 5, 7, "Play again  (Y/N)?");

    // Keys pressed in the last moments of play must not answer the question:
    // all that still wait go (a PC's keyboard could hold 15 of them).
    while (!console.readKey().isNone()) {
    }
    for (;;) {
        const Key key = upperCased(waitForKey(console));
        if (key == kYes) return playAgain(run);
        if (key == kNo) break;
    }
    saveHighScores(run);
    console.clearScreen();
    return Step::Farewell;
}

void saveHighScores(Run& run) {
    if (!run.tableChanged) return;
    const std::string file(kScoresFileName);
    const auto keptBecause = [&](ScoresFile found, std::string_view when) {
        assert(found != ScoresFile::Readable);
        run.exitStatus = 1;
        run.exitMessage = "trelk: the scores file " + file +
                          (found == ScoresFile::NoPlace ? " held no place of a scores table "
                                                        : " could not be read ") +
                          std::string(when) + ", so this run's scores were not written over it";
        if (found == ScoresFile::NoPlace) run.exitMessage += "; move it away to keep scores";
    };
    if (run.scoresFile != ScoresFile::Readable) return keptBecause(run.scoresFile, "at start-up");

    // Another run in this directory may have saved since this one started:
    // under the lock, this run's games go into the table as the file holds
    // it now, by the same rules as at the end of each game. With no other
    // save in between this is the table the run has shown.
    const std::unique_ptr<FileStore::Lock> lock = run.files.lockForSaving();
    // The program is ending by a signal: nothing is saved on that way out,
    // and the console ends the run at its next call.
    if (lock->interrupted()) return;
    const LoadedHighScores current = loadHighScores(run.files);
    if (current.file != ScoresFile::Readable) return keptBecause(current.file, "before saving");
    HighScoreTable table = current.table;
    for (const HighScoreEntry& game : run.qualifyingGames)
        if (const std::optional<int> place = placeFor(table, game.rows, game.score))
            enterInTable(table, *place, game.name, game.rows, game.score);
    run.highScores = table;

    const WriteResult result = run.files.replace(kScoresFileName, highScoresFileText(table));
    if (result.ok) return;
    run.exitStatus = 1;
    // Kept old scores are worth a word only where there were some.
    run.exitMessage = "trelk: the scores file " + file + " could not be written (" + result.reason +
                      "); this run's scores were not saved" +
                      (current.table == emptyHighScoreTable() ? "" : ", the old ones are kept");
}

}  // namespace trelk
