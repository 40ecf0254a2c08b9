#include "game/keyboard_loop.h"

#include "game/drawing.h"
#include "game/piece.h"

namespace trelk {

Step pollKeys(Game& game) {
    game.lastKey = game.console.readKey();
    const Key key = game.lastKey;

    if (key.isNone()) {
        game.fallCounter += idleIncrement(game.level);
        game.console.pause(Pause::KeyboardPass);
        return Step::CheckFallTimer;
    }
    if (key == keys::space) {
        game.dropping = true;
        game.score += 2 * game.level;  // shown when the landing next writes the score
        erasePiece(game);
        return Step::TryFall;
    }
    if (key == keys::esc) return Step::QuitGame;

    // Every other key is a key pass. The moves and a refused turn go back to
    // the next pass without a threshold test.
    game.fallCounter += keyPassIncrement(game.level);
    if (key == keys::up) return Step::TryRotate;
    if (key == keys::right) return Step::TryMoveRight;
    if (key == keys::left) return Step::TryMoveLeft;
    if (key.isPlain('S') || key.isPlain('s')) return Step::ToggleSound;
    return Step::CheckFallTimer;
}

Step checkFallTimer(Game& game) {
    if (game.fallCounter < fallThreshold(game.settings.speedFactor, game.level)) return Step::PollKeys;
    // Whatever the counter held beyond the threshold is lost: one row per test.
    game.fallCounter = 0;
    game.autoDrops += 1;
    return Step::TryFall;
}

Step tryFall(Game& game) {
    // The falling piece is not in the Well, so a cube of an upper row may
    // have an empty cell of its own box below it and pass over landed cubes.
    if (anyCube(game.piece, [&](int x, int y) { return game.well.at(x, y + 1) != 0; })) return Step::LandPiece;
    // Only a turn can have brought the lowest cube down onto the lowest row
    // without a landing; it rests on the floor as on a landed cube.
    if (lowestCubeWellRow(game.piece) >= Well::kLowestCubeRow) return Step::LandPiece;
    return Step::MoveDown;
}

Step moveDown(Game& game) {
    if (!game.dropping) erasePiece(game);
    game.piece.row += 1;
    // The floor rule: the piece lands as soon as its lowest cube stands on the
    // lowest row, directly above the floor.
    if (lowestCubeWellRow(game.piece) >= Well::kLowestCubeRow) return Step::LandPiece;  // drawn there by the landing
    if (game.dropping) return Step::TryFall;  // not shown until it comes to rest
    drawPiece(game);
    return Step::PollKeys;
}

Step toggleSound(Game& game) {
    game.soundOn = !game.soundOn;
    writeSoundState(game.console, game.soundOn);
    return Step::CheckFallTimer;
}

Step turnDone(Game& game) {
    game.fallCounter += keyPassIncrement(game.level);
    return Step::CheckFallTimer;
}

}  // namespace trelk
