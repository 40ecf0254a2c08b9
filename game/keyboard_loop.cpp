#include "game/keyboard_loop.h"

#include <cassert>
#include <cmath>
#include <cstdint>

#include "game/drawing.h"
#include "game/piece.h"

namespace trelk {
namespace {

// The pass arithmetic stays exact in single precision while its values are
// whole numbers below 2^24, which they are by far: a counter that reaches a
// few thousand drops the piece.
constexpr float kExactLimit = 16777216.0f;

[[maybe_unused]] bool exactWhole(float value) { return value == std::trunc(value) && std::fabs(value) < kExactLimit; }

}  // namespace

int idlePassesToDrop(float fallCounter, float increment, float threshold) {
    assert(exactWhole(fallCounter) && exactWhole(increment) && exactWhole(threshold) && increment > 0);
    const auto shortfall = static_cast<std::int64_t>(threshold) - static_cast<std::int64_t>(fallCounter);
    const auto step = static_cast<std::int64_t>(increment);
    if (shortfall <= step) return 1;
    return static_cast<int>((shortfall + step - 1) / step);
}

GameStep pollKeys(Game& game) {
    game.lastKey = game.console.readKey();
    const Key key = game.lastKey;

    if (key.isNone()) {
        const float increment = idleIncrement(game.level);
        const int passes =
            idlePassesToDrop(game.fallCounter, increment, fallThreshold(game.settings.speedFactor, game.level));
        const int passed = game.console.idlePasses(passes);
        assert(passed >= 1 && passed <= passes);
        // Cut short by a key, the passes leave the counter below the
        // threshold, and the test lets the next pass read the key.
        game.fallCounter += static_cast<float>(passed) * increment;
        assert(exactWhole(game.fallCounter));
        return GameStep::CheckFallTimer;
    }
    if (key == keys::space) {
        game.dropping = true;
        game.score += 2 * game.level;  // shown when the landing next writes the score
        erasePiece(game);
        return GameStep::TryFall;
    }
    if (key == keys::esc) return GameStep::Quit;

    // Every other key is a key pass. The moves and a refused turn go back to
    // the next pass without a threshold test.
    game.fallCounter += keyPassIncrement(game.level);
    if (key == keys::up) return GameStep::TryRotate;
    if (key == keys::right) return GameStep::TryMoveRight;
    if (key == keys::left) return GameStep::TryMoveLeft;
    if (key.isPlain('S') || key.isPlain('s')) return GameStep::ToggleSound;
    return GameStep::CheckFallTimer;
}

GameStep checkFallTimer(Game& game) {
    if (game.fallCounter < fallThreshold(game.settings.speedFactor, game.level)) return GameStep::PollKeys;
    // Whatever the counter held beyond the threshold is lost: one row per test.
    game.fallCounter = 0;
    game.autoDrops += 1;
    return GameStep::TryFall;
}

GameStep tryFall(Game& game) {
    // The falling piece is not in the Well, so a cube of an upper row may
    // have an empty cell of its own box below it and pass over landed cubes.
    if (anyCube(game.piece, [&](int x, int y) { return game.well.at(x, y + 1) != 0; })) return GameStep::LandPiece;
    // Only a turn can have brought the lowest cube down onto the lowest row
    // without a landing; it rests on the floor as on a landed cube.
    if (lowestCubeWellRow(game.piece) >= Well::kLowestCubeRow) return GameStep::LandPiece;
    return GameStep::MoveDown;
}

GameStep moveDown(Game& game) {
    if (!game.dropping) erasePiece(game);
    game.piece.row += 1;
    // The floor rule: the piece lands as soon as its lowest cube stands on the
    // lowest row, directly above the floor.
    if (lowestCubeWellRow(game.piece) >= Well::kLowestCubeRow) return GameStep::LandPiece;  // drawn there by the landing
    if (game.dropping) return GameStep::TryFall;  // not shown until it comes to rest
    drawPiece(game);
    return GameStep::PollKeys;
}

GameStep toggleSound(Game& game) {
    game.soundOn = !game.soundOn;
    writeSoundState(game.console, game.soundOn);
    return GameStep::CheckFallTimer;
}

GameStep turnDone(Game& game) {
    game.fallCounter += keyPassIncrement(game.level);
    return GameStep::CheckFallTimer;
}

}  // namespace trelk
