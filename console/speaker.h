#pragma once
// What the terminal console asks of the sound card: square-wave tones and
// music-macro tunes. The speaker only starts sounds; it tells the console how
// long the caller must wait, and the console does the waiting.

#include <chrono>
#include <string_view>

namespace trelk {

class Speaker {
public:
    virtual ~Speaker() = default;
    // Starts a tone of ticks/18.2 s; returns how long the caller must wait
    // for its end: the whole tone, or zero once background music is on.
    virtual std::chrono::milliseconds tone(float hertz, float ticks) = 0;
    // Starts a tune; returns the wait, zero when it plays in the background.
    virtual std::chrono::milliseconds playTune(std::string_view macro) = 0;
    // Drops everything still queued, at once.
    virtual void stop() = 0;
};

// No sound card: nothing is heard, and every wait is the same as with one.
class SilentSpeaker final : public Speaker {
public:
    std::chrono::milliseconds tone(float hertz, float ticks) override;
    std::chrono::milliseconds playTune(std::string_view macro) override;
    void stop() override {}

private:
    bool background_ = false;
};

}  // namespace trelk
