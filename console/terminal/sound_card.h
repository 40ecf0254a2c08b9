#pragma once
// The sound card: SDL2 audio, loaded and opened on a thread of its own so
// that start-up never waits for it. Until the device is open, and for good
// when there is no library or no device, it is a silent speaker with the same
// waits. SDL never writes to the terminal and never takes the signals, and
// the end never waits for it.

#include <memory>
#include <string>

#include "console/speaker.h"

namespace trelk {

inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
// The sound thread's name, as ps and /proc show it.
inline constexpr const char* kSoundThreadName = "trelk-sound";

class SoundCard final : public Speaker {
public:
    enum class State { Starting, Playing, Silent };
    // What the sound thread last did with the device.
    struct Status {
        State state = State::Starting;
        bool sounding = false;   // the device runs; else it is paused and its thread parked
        long queuedSamples = 0;  // in SDL's queue, not yet played
        int resumes = 0;         // how often it went from paused to sounding
    };

    explicit SoundCard(std::string library = kSdlLibrary);
    // Drops whatever is still queued and lets the sound thread close the
    // device on its own, without waiting for it: a thread still starting, or
    // held up inside the sound library, never holds up the program's end.
    ~SoundCard() override;
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;

    std::chrono::milliseconds tone(float hertz, float ticks) override;
    std::chrono::milliseconds playTune(std::string_view macro) override;
    void stop() override;

    // Blocks until the card is playing or known to be silent.
    State waitUntilSettled() const;
    Status status() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;  // with the sound thread, which may outlive the card
};

// The sound card where this machine could play a sound, else a silent
// speaker, without the sound library ever loaded.
std::unique_ptr<Speaker> openSoundCard();

}  // namespace trelk
