#pragma once
// The program's steps. The game and the flow between screens hand control to
// one another; here each hand-over is the step a function returns, and one
// loop (flow/run.h) performs them, so the stack stays flat however many
// pieces and games are played.

namespace trelk {

enum class Step {
    // start-up and screens
    TitleScreen,
    AskInitials,
    CheckConfiguration,
    ReturningPlayerMenu,
    NewPlayerMenu,
    Reconfigure,        // configuration mode from the returning-player menu
    ConfigureNew,       // configuration mode from the new-player menu
    // a game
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
    // after a game and on the way out
    HighScores,
    QuitGame,
    Farewell,
    Exit,
};

}  // namespace trelk
