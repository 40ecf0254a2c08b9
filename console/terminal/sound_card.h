#pragma once
// The sound card: SDL2 audio, loaded and opened on a thread of its own so
// that start-up never waits for it. Until the device is open, and for good
// when there is no library or no device, it is a silent speaker with the same
// waits. SDL never writes to the terminal and never takes the signals.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "console/sound_speaker.h"
#include "console/speaker.h"

namespace trelk {

inline constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

class SoundCard final : public Speaker {
public:
    enum class State { Starting, Playing, Silent };

    explicit SoundCard(std::string library = kSdlLibrary);
    // Drops whatever is still queued, closes the device and waits for the
    // audio thread: the program ends without a tail of sound.
    ~SoundCard() override;
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;

    std::chrono::milliseconds tone(float hertz, float ticks) override;
    std::chrono::milliseconds playTune(std::string_view macro) override;
    void stop() override;

    // Blocks until the card is playing or known to be silent.
    State waitUntilSettled() const;

private:
    void run(const std::string& library);
    void settle(State state);

    SynthSpeaker speaker_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    State state_ = State::Starting;
    bool closing_ = false;
    std::thread thread_;
};

std::unique_ptr<Speaker> openSoundCard();

}  // namespace trelk
