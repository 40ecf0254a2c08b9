/*
 * Drives the program as a chain of steps: runProgram passes each one to perform, which returns its
 * successor, and the shared Run carries what one step leaves for the next. A separate helper
 * shortens text to fit one screen row.
 */
#include "flow/run.h"

#include <algorithm>
#include <initializer_list>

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
        // Any ending but Over skips the score table.
        return playGame(run.game) == GameEnd::Over ? Step::HighScores : Step::QuitGame;
    case Step::HighScores:          return showHighScores(run);
    case Step::QuitGame:            return quitGame(run);
    case Step::Farewell:            return showFarewell(run);
    case Step::Exit:                break;
    }
    return Step::Exit;
}

std::string fittedToARow(std::string_view text) {
    // One column short of the row: a last column written could scroll the screen.
    constexpr std::size_t kWidth = kScreenColumns - 1;
    if (text.size() <= kWidth) return std::string(text);
    // The longest start that ends at a break of the sentence.
    std::size_t cut = 0;
    for (const std::string_view mark : {"; ", ", ", ": "}) {
        // The one extra character admits a mark whose blank falls just past the width; the cut
        // drops the mark itself.
        const std::size_t at = text.substr(0, kWidth + 1).rfind(mark);
        // npos is the largest size_t, so unchecked it would win the max.
        if (at != std::string_view::npos) cut = std::max(cut, at);
    }
    // Zero means no mark, or one only at the very start, which would leave nothing.
    return std::string(text.substr(0, cut > 0 ? cut : kWidth));
}

void runProgram(Run& run, Step first) {
    // Exit is tested before perform, so starting with it runs nothing.
    for (Step step = first; step != Step::Exit;) step = perform(step, run);
}

}  // namespace trelk
