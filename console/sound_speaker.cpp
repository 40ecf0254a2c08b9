#include "console/sound_speaker.h"

namespace trelk {

std::chrono::milliseconds SynthSpeaker::tone(float hertz, float ticks) {
    std::lock_guard lock(mutex_);
    return play(planner_.tone(hertz, ticks));
}

std::chrono::milliseconds SynthSpeaker::playTune(std::string_view macro) {
    std::lock_guard lock(mutex_);
    return play(planner_.tune(macro));
}

std::chrono::milliseconds SynthSpeaker::play(SoundPlanner::Plan plan) {
    if (audible_) synth_.enqueue(plan.events);
    return plan.wait;
}

void SynthSpeaker::stop() {
    std::lock_guard lock(mutex_);
    synth_.clear();
}

void SynthSpeaker::setAudible(bool audible) {
    std::lock_guard lock(mutex_);
    audible_ = audible;
    if (!audible) synth_.clear();
}

void SynthSpeaker::render(std::span<std::int16_t> out) {
    std::lock_guard lock(mutex_);
    synth_.render(out);
}

bool SynthSpeaker::idle() const {
    std::lock_guard lock(mutex_);
    return synth_.idle();
}

}  // namespace trelk
