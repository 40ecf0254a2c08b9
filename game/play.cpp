#include "game/play.h"

namespace trelk {

bool isGameStep(Step step) { return step >= Step::PlayScreen && step <= Step::SettleLanding; }

Step performGameStep(Step, Game&) { return Step::QuitGame; }

}  // namespace trelk
