#pragma once
// A headless run: the memory screen, a fixed random source and files in
// memory, with the helpers the flow tests share.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/files.h"
#include "console/memory_console.h"
#include "console/random.h"
#include "flow/run.h"

namespace trelk::testing {

struct HeadlessRun {
    MemoryConsole console;
    SeededRandom random{1};
    MemoryFileStore files;
    trelk::Run run{console, random, files};
};

// The table from its entries, place 1 first; the places not given are empty.
inline HighScoreTable tableOf(std::initializer_list<HighScoreEntry> entries) {
    HighScoreTable table{};
    std::size_t place = 0;
    for (const HighScoreEntry& entry : entries) table[place++] = entry;
    return table;
}

// One colour over a stretch of a row.
inline bool allInColour(const MemoryConsole& console, int row, int column, int length, int colour) {
    for (int i = 0; i < length; ++i)
        if (console.colourAt(row, column + i) != colour) return false;
    return true;
}

// The colours of a stretch of a row as hex digits, one a cell ("77EE7F"),
// and the same written as runs of (length, colour): a colour mistake shows
// as the one place where the two strings differ.
inline std::string coloursAt(const MemoryConsole& console, int row, int column, int length) {
    std::string digits;
    for (int i = 0; i < length; ++i) digits += "0123456789ABCDEF"[console.colourAt(row, column + i) & 15];
    return digits;
}

struct ColourRun {
    int length;
    int colour;
};
inline std::string colourRuns(std::initializer_list<ColourRun> runs) {
    std::string digits;
    for (const ColourRun& run : runs)
        digits.append(static_cast<std::size_t>(run.length), "0123456789ABCDEF"[run.colour & 15]);
    return digits;
}

inline std::string blanks(int count) { return std::string(static_cast<std::size_t>(count), ' '); }

}  // namespace trelk::testing
