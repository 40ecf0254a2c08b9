/*
 * Maps each step to the function that carries it out, and keeps performing whatever step comes
 * back until that is Exit.
 */
#include "flow/run.h"

#include "flow/farewell.h"
#include "flow/high_scores.h"
#include "flow/start_up.h"
#include "game/play.h"

namespace trelk {

Step perform(Step step, Run& run) {
    switch (step) {
    case Step::TitleScreen:         return showTitle(run);
    case Step::AskInitials:         return askInitials(run);
    case Step::CheckConfiguration:  return checkConfiguration(run);
    case Step::ReturningPlayerMenu: return returningPlayerMenu(run);
    case Step::NewPlayerMenu:       return newPlayerMenu(run);
    case Step::Reconfigure:         return reconfigure(run);
    case Step::ConfigureNew:        return configureNew(run);
    case Step::PlayGame:
        // A game reports how it ended, not a step: Over leads to the scores table, any other
        // ending skips it.
        return playGame(run.game) == GameEnd::Over ? Step::HighScores : Step::QuitGame;
    case Step::HighScores:          return showHighScores(run);
    case Step::QuitGame:            return quitGame(run);
    case Step::Farewell:            return showFarewell(run);
    case Step::Exit:                break;
    }
    // Exit has no work of its own and yields itself.
    return Step::Exit;
}

void runProgram(Run& run, Step first) {
    // Tested before each call, so starting at Exit performs nothing; a refused name returns
    // AskInitials and simply runs that step again.
    for (Step step = first; step != Step::Exit;) step = perform(step, run);
}

}  // namespace trelk
