#include "game/catalogue.h"

#include <cassert>

#include "console/numbers.h"

namespace trelk {

PieceSelection defaultSelection() {
    PieceSelection selection{};
    for (int n = 1; n <= kCataloguePieces; ++n)
        selection[n] = valueOf(kDefaultSelection.substr(n - 1, 1));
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
    for (int k = 1; k <= 9; ++k) {
        const int r = (k - 1) / 3 + 1;
        const int c = k - 3 * (r - 1);
        matrix[r][c] = valueOf(pattern.substr(k - 1, 1));
    }
}

}  // namespace trelk
