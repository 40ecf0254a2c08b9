#include "flow/run.h"

namespace trelk {

Step perform(Step, Run&) { return Step::Exit; }

void runProgram(Run& run, Step first) {
    for (Step step = first; step != Step::Exit;) step = perform(step, run);
}

}  // namespace trelk
