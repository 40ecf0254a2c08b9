/*
 * Runs a game as a chain of steps: each step function changes the shared game state and returns
 * the step to perform next. The loop starts at the play screen and goes on until a step names an
 * end, so control comes back here between steps and the stack does not grow over a long game.
 */
#include "game/play.h"

#include "game/dealing.h"
#include "game/keyboard_loop.h"
#include "game/moves.h"
#include "game/play_screen.h"
#include "game/scoring.h"

namespace trelk {

GameStep performGameStep(GameStep step, Game& game) {
    switch (step) {
    case GameStep::PlayScreen:      return startPlayScreen(game);
    case GameStep::DealPiece:       return dealPiece(game);
    case GameStep::TryFall:         return tryFall(game);
    case GameStep::MoveDown:        return moveDown(game);
    case GameStep::PollKeys:        return pollKeys(game);
    case GameStep::CheckFallTimer:  return checkFallTimer(game);
    case GameStep::ToggleSound:     return toggleSound(game);
    case GameStep::TryRotate:       return tryRotate(game);
    case GameStep::TurnDone:        return turnDone(game);
    case GameStep::TryMoveRight:    return tryMoveRight(game);
    case GameStep::TryMoveLeft:     return tryMoveLeft(game);
    case GameStep::ShiftInBoxRight: return shiftInBoxRight(game);
    case GameStep::ShiftInBoxLeft:  return shiftInBoxLeft(game);
    case GameStep::LandPiece:       return landPiece(game);
    case GameStep::SettleLanding:   return settleLanding(game);
    case GameStep::GameOver:
    case GameStep::Quit:            break;
    }
    // Both ends come back as they are, so performing one changes nothing.
    return step;
}

GameEnd playGame(Game& game) {
    GameStep step = GameStep::PlayScreen;
    while (!isGameEnd(step)) step = performGameStep(step, game);
    // Only two steps end the loop, so whatever is not GameOver is Quit.
    return step == GameStep::GameOver ? GameEnd::Over : GameEnd::Quit;
}

}  // namespace trelk
