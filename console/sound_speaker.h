#pragma once
// The game thread's side of a sound card whose device is driven by a thread
// of its own: each request is planned here at once (so the caller's wait is
// known without asking the device) and its sounds are posted to the sound
// thread, which takes them when it wakes. Until the device is ready (or when
// there is none) it stays mute: sounds are planned and the waits kept, but
// nothing is posted, so nothing plays late.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "console/sound_synth.h"
#include "console/speaker.h"

namespace trelk {

class SynthSpeaker final : public Speaker {
public:
    std::chrono::milliseconds tone(float hertz, float ticks) override;
    std::chrono::milliseconds playTune(std::string_view macro) override;
    // Posts a drop of everything still queued; later sounds queue after it.
    void stop() override;

    void setAudible(bool audible);

    // What the sound thread is to do next, in this order.
    struct Work {
        bool drop = false;               // clear the device's queue
        std::vector<SoundEvent> events;  // then queue these
        bool closing = false;            // then end
        bool operator==(const Work&) const = default;
    };
    // Waits until there is work or the deadline passes (no deadline: until
    // there is work) and takes all of it; after close() every answer closes.
    Work takeWork(std::optional<std::chrono::steady_clock::time_point> deadline);
    // The end: what is posted is dropped, the device's queue cleared, and the
    // sound thread told to finish. Nothing is posted afterwards.
    void close();

private:
    std::chrono::milliseconds play(SoundPlanner::Plan plan);
    bool hasWork() const { return pending_.drop || pending_.closing || !pending_.events.empty(); }

    std::mutex mutex_;
    std::condition_variable posted_;
    SoundPlanner planner_;
    Work pending_;
    bool audible_ = false;
};

}  // namespace trelk
