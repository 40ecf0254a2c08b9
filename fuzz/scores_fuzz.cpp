// The scores-file loader on any bytes: it never fails, the table it gives is
// in the table's order with every value the table screen can show, and that
// table written and read again is the same table (to the seven digits the
// file keeps, and the blanks at a name's ends).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/files.h"
#include "flow/high_scores.h"
#include "fuzz_support.h"

using namespace trelk;

namespace {

// The file's items carry no blanks at either end: a name that came from a
// quoted item, or was cut inside a blank, loses them on the way through.
std::string_view trimmed(std::string_view name) {
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

bool close(float a, float b) { return std::fabs(a - b) <= std::fabs(a) * 1e-6f; }

void checkTable(const HighScoreTable& table) {
    for (std::size_t place = 0; place < table.size(); ++place) {
        const HighScoreEntry& entry = table[place];
        fuzz::require(std::isfinite(entry.rows) && std::isfinite(entry.score), "a value that is not finite");
        fuzz::require(std::fabs(entry.rows) < 1e10f && std::fabs(entry.score) < 1e10f,
                      "a value too wide for the table screen");
        if (place > 0) fuzz::require(table[place - 1].score >= entry.score, "places out of order");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);
    const HighScoreTable table = parseHighScores(text);
    checkTable(table);

    const std::string written = highScoresFileText(table);
    const HighScoreTable again = parseHighScores(written);
    checkTable(again);
    for (std::size_t place = 0; place < table.size(); ++place) {
        fuzz::require(trimmed(again[place].name) == trimmed(table[place].name),
                      "a name changed on the way through the file");
        fuzz::require(close(again[place].rows, table[place].rows) && close(again[place].score, table[place].score),
                      "a value changed on the way through the file");
    }

    // Through the loader and a file store, as at start-up.
    MemoryFileStore files;
    files.put(kScoresFileName, text);
    const LoadedHighScores loaded = loadHighScores(files);
    if (loaded.file == ScoresFile::Readable)
        checkTable(loaded.table);
    else
        fuzz::require(loaded.table == emptyHighScoreTable(), "a file kept as it is showed places");
    return 0;
}
