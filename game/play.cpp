#include "game/play.h"

#include "game/dealing.h"
#include "game/keyboard_loop.h"
#include "game/moves.h"
#include "game/play_screen.h"
#include "game/scoring.h"

namespace trelk {

bool isGameStep(Step step) { return step >= Step::PlayScreen && step <= Step::SettleLanding; }

Step performGameStep(Step step, Game& game) {
    switch (step) {
    case Step::PlayScreen: return startPlayScreen(game);
    case Step::DealPiece: return dealPiece(game);
    case Step::TryFall: return tryFall(game);
    case Step::MoveDown: return moveDown(game);
    case Step::PollKeys: return pollKeys(game);
    case Step::CheckFallTimer: return checkFallTimer(game);
    case Step::ToggleSound: return toggleSound(game);
    case Step::TryRotate: return tryRotate(game);
    case Step::TurnDone: return turnDone(game);
    case Step::TryMoveRight: return tryMoveRight(game);
    case Step::TryMoveLeft: return tryMoveLeft(game);
    case Step::ShiftInBoxRight: return shiftInBoxRight(game);
    case Step::ShiftInBoxLeft: return shiftInBoxLeft(game);
    case Step::LandPiece: return landPiece(game);
    case Step::SettleLanding: return settleLanding(game);
    // Not steps of a game: the flow performs them.
    case Step::TitleScreen:
    case Step::AskInitials:
    case Step::CheckConfiguration:
    case Step::ReturningPlayerMenu:
    case Step::NewPlayerMenu:
    case Step::Reconfigure:
    case Step::ConfigureNew:
    case Step::HighScores:
    case Step::QuitGame:
    case Step::Farewell:
    case Step::Exit: break;
    }
    return step;
}

}  // namespace trelk
