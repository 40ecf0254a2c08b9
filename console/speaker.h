#pragma once
// What the terminal console asks of the sound card: square-wave tones and
// music-macro tunes. The speaker only starts sounds; it tells the console how
// long the caller must wait, and the console does the waiting.

#include <chrono>
#include <string_view>
#include <vector>

#include "console/music_macro.h"
#include "console/sound_synth.h"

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
    // While the game is stopped (Ctrl-Z) its sound holds still too, and
    // goes on where it was when the game does.
    virtual void hold(bool /*held*/) {}
};

inline constexpr double kTicksPerSecond = 18.2;
// The PC speaker's longest tone; a longer one is cut to it.
inline constexpr float kLongestToneTicks = 65535.0f;

// Turns each request into the sounds to queue and the caller's wait, and
// keeps the music state (background mode, tempo, octave...) from one tune to
// the next. Every speaker plans through it, so a silent one keeps the same
// waits as a sound card.
class SoundPlanner {
public:
    struct Plan {
        std::vector<SoundEvent> events;
        std::chrono::milliseconds wait{0};
    };

    Plan tone(float hertz, float ticks);
    Plan tune(std::string_view macro);
    const MusicState& state() const { return state_; }

private:
    MusicState state_;
};

// No sound card: nothing is heard, and every wait is the same as with one.
class SilentSpeaker final : public Speaker {
public:
    std::chrono::milliseconds tone(float hertz, float ticks) override;
    std::chrono::milliseconds playTune(std::string_view macro) override;
    void stop() override {}

private:
    SoundPlanner planner_;
};

}  // namespace trelk
