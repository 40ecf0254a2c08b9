#pragma once
// A speaker that feeds a synthesiser: the game thread plans and queues the
// sounds, the audio thread pulls samples. Until the device behind it is
// ready (or when there is none) it stays mute: sounds are planned and the
// waits kept, but nothing is queued, so nothing plays late.

#include <cstdint>
#include <mutex>
#include <span>

#include "console/sound_synth.h"
#include "console/speaker.h"

namespace trelk {

class SynthSpeaker final : public Speaker {
public:
    std::chrono::milliseconds tone(float hertz, float ticks) override;
    std::chrono::milliseconds playTune(std::string_view macro) override;
    void stop() override;

    void setAudible(bool audible);
    // Called from the audio thread for every buffer the device wants.
    void render(std::span<std::int16_t> out);
    bool idle() const;

private:
    std::chrono::milliseconds play(SoundPlanner::Plan plan);

    mutable std::mutex mutex_;
    SoundPlanner planner_;
    SoundSynth synth_;
    bool audible_ = false;
};

}  // namespace trelk
