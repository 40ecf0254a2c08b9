#pragma once
// The sound card: the sound helper (trelk-sound), a process of its own that
// holds the sound library, fed tones over a pipe. The game plans every sound
// itself, so its waits are the same whether the helper plays, is still
// opening its device, or is gone; a write to the pipe never blocks (what
// does not fit at once is dropped), and a helper that has ended leaves the
// card silent. The game never waits for the helper, not even at its end.

#include <memory>
#include <string>
#include <sys/types.h>

#include "console/sound_message.h"
#include "console/speaker.h"

namespace trelk {

inline constexpr const char* kSoundHelperName = "trelk-sound";

class SoundCard final : public Speaker {
public:
    // Takes the pipe's write end (non-blocking, close-on-exec) and the
    // helper's process id (or -1), and greets the helper.
    SoundCard(int pipe, pid_t helper);
    // Closes the pipe, which ends the helper, and collects the helper if it
    // has ended already; waits for nothing.
    ~SoundCard() override;
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;

    std::chrono::milliseconds tone(float hertz, float ticks) override;
    std::chrono::milliseconds playTune(std::string_view macro) override;
    void stop() override;
    // The helper is a process of its own: it is stopped and continued with
    // the game.
    void hold(bool held) override;

    // Whether the pipe still leads to a helper: false once a write found it
    // closed, and from then on the card is silent.
    bool connected() const { return pipe_ >= 0; }
    pid_t helper() const { return helper_; }

    // The helper started from `path`, or nothing when it cannot be started.
    static std::unique_ptr<SoundCard> start(const std::string& path);

private:
    std::chrono::milliseconds play(const SoundPlanner::Plan& plan);
    void send(const SoundBytes& records);
    void disconnect();

    SoundPlanner planner_;
    int pipe_;
    pid_t helper_;
};

// Where the helper is: beside the running program (a build tree, or an
// installation that keeps them together), else where it was installed.
// Never from PATH or the environment, which may not choose what runs.
std::string soundHelperPath();

// The sound card where this machine could play a sound and the helper
// starts, else a silent speaker; no helper is started where no sound output
// may exist.
std::unique_ptr<Speaker> openSoundCard();

}  // namespace trelk
