// The whole program, headless, driven by a fuzzed stream of keys: the title,
// the initials, the menus, configuration mode, games and the farewell, with
// a fixed random source and files in memory. Whatever the keys, the run
// ends (when the program says farewell or the keys run out) with the Well
// holding cubes only inside its walls, whole game values, and files the game
// reads back as what it wrote.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "config/config_file.h"
#include "console/files.h"
#include "console/memory_console.h"
#include "console/random.h"
#include "flow/high_scores.h"
#include "flow/run.h"
#include "fuzz_support.h"

using namespace trelk;

namespace {

// The extended keys the game knows, and a few it does not.
constexpr unsigned char kScanCodes[16] = {72, 80, 75, 77, 71, 73, 79, 81, 82, 83, 59, 60, 68, 15, 133, 134};

// Bytes below 0x80 and from 0xC0 up are typed characters (Esc, Enter and the
// digits among them); 0x80-0x8F are extended keys; 0x90-0xBF are runs of
// idle keyboard passes, long enough for pieces to fall by themselves.
void scriptKeys(MemoryConsole& console, const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte >= 0x80 && byte < 0x90)
            console.pushKey(Key::extended(kScanCodes[byte - 0x80]));
        else if (byte >= 0x90 && byte < 0xC0)
            console.pushIdle(static_cast<std::size_t>(byte - 0x8F) * 16);
        else
            console.pushKey(Key::plain(byte));
    }
}

void checkGame(const Game& game) {
    const int width = static_cast<int>(game.settings.wellWidth);
    for (int x = 0; x < Well::kColumns; ++x)
        for (int y = 0; y < Well::kRows; ++y) {
            const float cell = game.well.at(x, y);
            if (cell == 0) continue;
            fuzz::require(x >= 1 && x < width && y >= 1 && y <= Well::kLowestCubeRow, "a cube outside the Well");
            fuzz::require(cell >= 1 && cell <= 15 && cell == std::floor(cell), "a cube of no colour");
        }
    for (const float value : {game.score, game.rows, game.level})
        fuzz::require(value >= 0 && value == std::floor(value), "a game value that is not whole");
}

void checkFiles(const MemoryFileStore& files, const Run& run) {
    if (const std::optional<std::string> scores = files.contents(kScoresFileName))
        if (!scores->empty()) {
            fuzz::require(*scores == highScoresFileText(parseHighScores(*scores)), "the scores file reads back otherwise");
            if (run.tableChanged) fuzz::require(parseHighScores(*scores) == run.highScores, "the saved table differs");
        }
    if (!run.initials.empty())
        if (const std::optional<std::string> text = files.contents(configFileName(run.initials)))
            if (!text->empty())
                fuzz::require(configurationFileText(parsePlayerConfiguration(*text)) == *text,
                              "the configuration file reads back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryConsole console;
    scriptKeys(console, data, size);
    SeededRandom random{20240611};
    MemoryFileStore files;
    Run run{console, random, files};
    try {
        runProgram(run);
    } catch (const KeyScriptExhausted&) {
        // The keys ran out before the farewell: the state is checked as it stands.
    }
    checkGame(run.game);
    checkFiles(files, run);
    return 0;
}
