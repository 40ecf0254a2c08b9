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

// The failure line for standard error, and the line the farewell shows in
// its last row while the player can still read it.
void notSaved(Run& run, std::string message, std::string_view screenLine) {
    run.exitStatus = 1;
    run.exitMessage = std::move(message);
    run.screenNote = fittedToARow(screenLine);
}

// The wait for the save lock, in the player's view: while another run holds
// it the last row says so, and the wait ends by itself after
// kLockWaitSeconds (the save then goes on without the lock, atomic and
// merged with the file as it stands all the same) or at Esc (nothing
// saved). Ctrl-C ends the program, and its line says what became of the save.
constexpr float kLockWaitSeconds = 10;
constexpr int kLockTryPasses = 50;  // between tries: 100 ms on the terminal
constexpr std::string_view kWaitingLine = "Waiting for another game to finish saving the table... Esc gives up";

struct SaveLock {
    std::unique_ptr<FileStore::Lock> lock;
    bool gaveUp = false;
    std::string unlockedBecause;  // why the save goes on without the lock
};

// The clock's seconds since midnight start again at midnight.
float secondsSince(float start, float now) {
    constexpr float kDay = 24 * 60 * 60;
    return now >= start ? now - start : now + kDay - start;
}

SaveLock lockTheTable(Run& run) {
    Console& console = run.console;
    SaveLock taken{run.files.tryLockForSaving(kScoresFileName), false, {}};
    if (taken.lock->state() == LockState::Busy) {
        writeAt(console, kScreenRows, 1, 7, kWaitingLine);
        const float start = console.clock();
        try {
            while (taken.lock->state() == LockState::Busy) {
                if (secondsSince(start, console.clock()) >= kLockWaitSeconds) {
                    taken.unlockedBecause = "another game held it for 10 seconds";
                    break;
                }
                console.idlePasses(kLockTryPasses);
                if (console.readKey() == keys::esc) {
                    taken.gaveUp = true;
                    break;
                }
                taken.lock = run.files.tryLockForSaving(kScoresFileName);
            }
        } catch (ProgramInterrupted& interrupted) {
            interrupted.note =
                "trelk: ended while waiting for another game to finish saving the scores table; this run's "
                "scores were not saved";
            throw;
        }
        writeAt(console, kScreenRows, 1, 7, std::string(kWaitingLine.size(), ' '));
    }
    if (taken.lock->state() == LockState::Unavailable) taken.unlockedBecause = taken.lock->reason();
    return taken;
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
    const Found found = files.look(kScoresFileName);
    if (found == Found::Nothing) return {emptyHighScoreTable(), ScoresFile::Readable};
    if (found == Found::Untrusted) return {emptyHighScoreTable(), ScoresFile::Untrusted};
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
        switch (found) {
        case ScoresFile::Readable: break;
        case ScoresFile::NoPlace:
            notSaved(run,
                     "trelk: the scores file " + file + " held no place of a scores table " + std::string(when) +
                         ", so this run's scores were not written over it; move it away to keep scores",
                     file + " is no scores table: this run's scores were not saved.");
            return;
        case ScoresFile::Unreadable:
            notSaved(run,
                     "trelk: the scores file " + file + " could not be read " + std::string(when) +
                         ", so this run's scores were not written over it",
                     file + " could not be read: this run's scores were not saved.");
            return;
        case ScoresFile::Untrusted:
            notSaved(run,
                     "trelk: the scores file " + file +
                         " belongs to another user and anyone may write it, so it was not read and this run's "
                         "scores were not written over it; move it away, or play in another folder",
                     file + " is another user's, open to all: this run's scores were not saved.");
            return;
        }
    };
    if (run.scoresFile != ScoresFile::Readable) return keptBecause(run.scoresFile, "at start-up");

    // Another run in this directory may have saved since this one started:
    // under the lock, this run's games go into the table as the file holds
    // it now, by the same rules as at the end of each game. With no other
    // save in between this is the table the run has shown.
    const SaveLock taken = lockTheTable(run);
    if (taken.gaveUp) {
        return notSaved(run,
                        "trelk: the wait for another game to finish saving the scores table was given up (Esc); "
                        "this run's scores were not saved",
                        "You gave up waiting for the table: this run's scores were not saved.");
    }
    const LoadedHighScores current = loadHighScores(run.files);
    if (current.file != ScoresFile::Readable) return keptBecause(current.file, "before saving");
    HighScoreTable table = current.table;
    for (const HighScoreEntry& game : run.qualifyingGames)
        if (const std::optional<int> place = placeFor(table, game.rows, game.score))
            enterInTable(table, *place, game.name, game.rows, game.score);
    run.highScores = table;

    const WriteResult result = run.files.replace(kScoresFileName, highScoresFileText(table));
    if (result.ok) {
        if (taken.unlockedBecause.empty()) return;
        // Saved, atomically and merged with the file as it stood, but a save
        // of another run at the same moment may have been lost: said, and
        // the run still ends well.
        run.exitMessage = "trelk: the scores table was saved without its lock (" + taken.unlockedBecause +
                          "); a game another run saved at the same moment may be missing from it";
        run.screenNote = fittedToARow("Saved without the table's lock: " + taken.unlockedBecause);
        return;
    }
    // Kept old scores are worth a word only where there were some.
    notSaved(run,
             "trelk: the scores file " + file + " could not be written (" + result.reason +
                 "); this run's scores were not saved" +
                 (current.table == emptyHighScoreTable() ? "" : ", the old ones are kept"),
             "Scores not saved: " + result.reason);
}

}  // namespace trelk
