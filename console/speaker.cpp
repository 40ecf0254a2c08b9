/*
 * Turns tone and tune requests into timed events plus the time the caller must wait. The silent
 * speaker runs the same planner and returns the wait alone, discarding the events.
 */
#include "console/speaker.h"

#include <algorithm>
#include <cmath>

namespace trelk {

namespace {

std::chrono::milliseconds waitOf(double seconds) {
    // One tick is 1/18.2 s, about 54.9 ms, and rounds to 55 ms.
    return std::chrono::milliseconds{std::lround(seconds * 1000.0)};
}

}  // namespace

SoundPlanner::Plan SoundPlanner::tone(float hertz, float ticks) {
    // A tone with no length or no pitch is nothing at all, not a wait.
    if (!(ticks > 0) || !(hertz > 0) || !std::isfinite(hertz)) return {};
    const double seconds = std::min(ticks, kLongestToneTicks) / kTicksPerSecond;
    Plan plan;
    plan.events.push_back({hertz, seconds});
    // In background mode the event is still planned, but the wait stays zero.
    if (!state_.background) plan.wait = waitOf(seconds);
    return plan;
}

SoundPlanner::Plan SoundPlanner::tune(std::string_view macro) {
    TunePlan tune = interpretMacro(macro, state_);
    return {std::move(tune.events), waitOf(tune.foregroundSeconds)};
}

std::chrono::milliseconds SilentSpeaker::tone(float hertz, float ticks) {
    return planner_.tone(hertz, ticks).wait;
}

std::chrono::milliseconds SilentSpeaker::playTune(std::string_view macro) {
    return planner_.tune(macro).wait;
}

}  // namespace trelk
