#pragma once
// Everything a game is played on: the Well, the Current piece, the game
// values and the play state of the keyboard loop. Every game number is a
// single-precision value, as the game has always kept them.

#include <array>

#include "console/console.h"
#include "console/random.h"
#include "game/catalogue.h"
#include "game/settings.h"

namespace trelk {

// The Well's grid is 21 columns by 27 rows although no Well is wider than 15
// or deeper than 22: the fall and move tests look one cell beside and below
// the piece's box, and the spare cells let them do so without bounds checks.
// Walls and floor are drawn, never stored; their cells always read 0.
struct Well {
    static constexpr int kColumns = 21;  // x from 0 to 20
    static constexpr int kRows = 27;     // y from 0 to 26
    static constexpr int kLowestCubeRow = 22;
    std::array<std::array<float, kRows>, kColumns> cells{};

    float at(int x, int y) const { return cells[x][y]; }
    float& at(int x, int y) { return cells[x][y]; }
};

// The one piece in play. Cube (r, c) of the box lies in Well cell
// (column + c - 1, row + r - 1). A falling piece is not in the Well; only
// landing writes it there.
struct Piece {
    PieceMatrix matrix{};
    float number = 0;  // the catalogue entry, kept through turns and shifts
    float colour = 0;  // 1 to 15
    float column = 0;  // well column of box column 1
    float row = 0;     // well row of box row 1
};

struct Game {
    Game(Console& console, RandomSource& random) : console(console), random(random) {}

    Console& console;
    RandomSource& random;

    // The configuration in force for this game, and what it makes of it.
    PieceSelection selection = defaultSelection();
    WellSize wellSize = WellSize::Standard;
    GameSpeed gameSpeed = GameSpeed::Medium;
    SkillLevel skillLevel = SkillLevel::Medium;
    GameSettings settings{};     // derived by the play screen at each game

    Well well{};
    Piece piece{};

    // Game values: set back to 0 before a further game.
    float score = 0;
    float level = 0;
    float rows = 0;

    // Play state of the keyboard loop. fallCounter and soundOn live for the
    // whole run; dropping, autoDrops and rowCompleted for one piece.
    float fallCounter = 0;
    bool dropping = false;
    float autoDrops = 0;
    bool soundOn = true;
    bool rowCompleted = false;
    Key lastKey{};

    // Pieces counted by configuration mode when it last ended; 0 until then.
    int selectedCount = 0;
};

}  // namespace trelk
