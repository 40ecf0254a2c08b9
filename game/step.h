#pragma once
// The steps of a game. The game's hand-overs ("goes on to") are the step a
// function returns, and one loop (playGame, game/play.h) performs them, so the
// stack stays flat however many pieces are played. A game ends in one of its
// two ends, which the loop hands back to whoever started the game.

namespace trelk {

enum class GameStep {
    PlayScreen,
    DealPiece,
    TryFall,
    MoveDown,
    PollKeys,
    CheckFallTimer,
    ToggleSound,
    TryRotate,
    TurnDone,           // a completed turn: the second key-pass increment
    TryMoveRight,
    TryMoveLeft,
    ShiftInBoxRight,
    ShiftInBoxLeft,
    LandPiece,
    SettleLanding,
    // the ends of a game: never performed
    GameOver,           // a piece came to rest where it was dealt
    Quit,               // Esc, at the level prompt or in play
};

enum class GameEnd { Over, Quit };

}  // namespace trelk
