/*
 * Turns the catalogue's strings of "0" and "1" into the float arrays used in play. Compile-time
 * checks fix the strings' length and characters, so the readers index them without testing. The
 * arrays count from 1, the strings from 0.
 */
#include "game/catalogue.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace trelk {
namespace {

constexpr bool isFlags(std::string_view text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char f) { return f == '0' || f == '1'; });
}

// Reading a flag as a character is only right while the tables hold nothing else.
static_assert(isFlags(kDefaultSelection, kCataloguePieces));
static_assert(std::all_of(kCatalogue.begin(), kCatalogue.end(),
                          [](const CatalogueEntry& entry) { return isFlags(entry.pattern, 9); }));

float flagAt(std::string_view flags, int k) { return flags[k] == '1' ? 1.0f : 0.0f; }

}  // namespace

PieceSelection defaultSelection() {
    PieceSelection selection{};
    // String characters 1 to 4 and 6 to 10 are set, which selects pieces 2 to 5 and 7 to 11.
    for (int n = 1; n <= kCataloguePieces; ++n) selection[n] = flagAt(kDefaultSelection, n - 1);
    return selection;
}

int countSelected(const PieceSelection& selection) {
    int count = 0;
    for (int n = 1; n <= kCataloguePieces; ++n)
        if (selection[n] == 1) ++count;
    return count;
}

void fillPieceMatrix(PieceMatrix& matrix, int pieceNumber) {
    assert(pieceNumber >= 1 && pieceNumber <= kCataloguePieces);
    const std::string_view pattern = kCatalogue[pieceNumber].pattern;
    // Cell (2, 1) reads character 3 * 1 + 1 - 1 = 3, the first of the second row.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) matrix[r][c] = flagAt(pattern, 3 * (r - 1) + c - 1);
}

}  // namespace trelk
