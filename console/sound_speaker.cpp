/*
 * Requests are planned under one mutex, and their events gather in a single pending batch that the
 * sound thread takes whole. The planner runs for a mute speaker as well, so the music state and
 * the waits advance as if the sounds were heard.
 */
#include "console/sound_speaker.h"

#include <iterator>

namespace trelk {

std::chrono::milliseconds SynthSpeaker::tone(float hertz, float ticks) {
    std::lock_guard lock(mutex_);
    return play(planner_.tone(hertz, ticks));
}

std::chrono::milliseconds SynthSpeaker::playTune(std::string_view macro) {
    std::lock_guard lock(mutex_);
    return play(planner_.tune(macro));
}

// The caller must hold mutex_, since audible_ and pending_ are used here without locking.
std::chrono::milliseconds SynthSpeaker::play(SoundPlanner::Plan plan) {
    if (audible_ && !pending_.closing && !plan.events.empty()) {
        pending_.events.insert(pending_.events.end(), std::make_move_iterator(plan.events.begin()),
                               std::make_move_iterator(plan.events.end()));
        posted_.notify_one();
    }
    return plan.wait;
}

void SynthSpeaker::stop() {
    std::lock_guard lock(mutex_);
    pending_.events.clear();
    // Sounds posted after this join the same batch and survive, because a batch's drop comes
    // before its events.
    pending_.drop = true;
    posted_.notify_one();
}

void SynthSpeaker::setAudible(bool audible) {
    std::lock_guard lock(mutex_);
    audible_ = audible;
}

SynthSpeaker::Work SynthSpeaker::takeWork(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    const auto ready = [this] { return hasWork(); };
    if (deadline) posted_.wait_until(lock, *deadline, ready);
    else posted_.wait(lock, ready);
    Work work = std::move(pending_);
    // A move leaves the flags as they were, so without this reset one drop would be repeated.
    pending_ = Work{};
    // Closing is for good: every later answer says so again.
    pending_.closing = work.closing;
    return work;
}

void SynthSpeaker::close() {
    std::lock_guard lock(mutex_);
    audible_ = false;
    pending_.events.clear();
    pending_.drop = true;
    pending_.closing = true;
    posted_.notify_one();
}

}  // namespace trelk
