#pragma once
// The 24 pieces the game knows, each a 3x3 pattern of cubes with a fixed
// point value, and the default selection of the nine that are dealt when a
// player has chosen nothing else.

#include <array>
#include <string_view>

namespace trelk {

inline constexpr int kCataloguePieces = 24;

struct CatalogueEntry {
    std::string_view pattern;  // nine "0"/"1", read row by row from the top left
    float points;
};

// Index 0 exists and is not used, so piece n is kCatalogue[n].
inline constexpr std::array<CatalogueEntry, kCataloguePieces + 1> kCatalogue{{
    {"000000000", 0},
    {"000010000", 5},  {"010010000", 10}, {"010010010", 10}, {"010010011", 15},
    {"010010110", 15}, {"101101111", 45}, {"000111010", 20}, {"100110010", 25},
    {"001011010", 25}, {"110110000", 15}, {"111111000", 15}, {"111111111", 20},
    {"101111000", 30}, {"111010010", 35}, {"101111101", 50}, {"010111010", 55},
    {"101010101", 85}, {"101111010", 60}, {"111111010", 40}, {"001010100", 75},
    {"100111101", 65}, {"001111101", 65}, {"111111100", 45}, {"111111001", 45},
}};

inline constexpr std::string_view kDefaultSelection = "011110111110000000000000";

// selected(n) for n from 1 to 24: 1 when piece n may be dealt. Index 0 unused.
using PieceSelection = std::array<float, kCataloguePieces + 1>;

PieceSelection defaultSelection();
int countSelected(const PieceSelection& selection);

// m(r, c) for r, c from 0 to 4: the box is rows and columns 1 to 3; the
// border around it is never written and always reads 0, so the in-box shifts
// can move empty cells into the box.
using PieceMatrix = std::array<std::array<float, 5>, 5>;

// Sets the box cells from the piece's pattern; the border is not touched.
void fillPieceMatrix(PieceMatrix& matrix, int pieceNumber);

}  // namespace trelk
