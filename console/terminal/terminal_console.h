#pragma once
// The real console: the game's 80x25 screen model mirrored onto a terminal
// written from its description, the keyboard read without waiting, and the waits slept in
// the kernel until their time is up or a key comes.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/idle_passes.h"
#include "console/screen_model.h"
#include "console/speaker.h"
#include "console/terminal/keyboard.h"
#include "console/terminal/terminal_session.h"

namespace trelk {

inline constexpr std::chrono::milliseconds kBlinkPause{250};
inline constexpr std::chrono::milliseconds kTripleBonusPause{150};

// Opens the speaker once the first screen has gone out (at the first wait,
// or the first sound if that comes sooner): the terminal is set up by then,
// so that nothing the sound library prints reaches the screen, and the
// first picture never shares the processor with the sound library loading.
using SpeakerOpener = std::unique_ptr<Speaker> (*)();

class TerminalConsole final : public Console {
public:
    // Throws TerminalUnavailable when this terminal cannot run the game.
    // Without an opener the game is silent (with the same waits).
    explicit TerminalConsole(SpeakerOpener openSpeaker = nullptr);
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    // The regular end: gives the terminal back and leaves the last screen's
    // text on it, so the farewell stays in view. (After a signal only the
    // destructor runs, which restores the terminal and shows nothing more.)
    void close();
    // What to say on standard error once the terminal is given back (the
    // description that stood in for the terminal's own), or empty.
    const std::string& afterword() const { return afterword_; }

    // Console
    void locate(int row, int column, bool cursorVisible = false) override;
    void setColour(int colour) override;
    int colour() const override { return screen_.colour(); }
    void write(std::string_view cp437) override;
    void writeLine(std::string_view cp437 = {}) override;
    void clearScreen() override;
    void setTextViewport(int top, int bottom) override;
    void clearTextViewport() override;
    void resetTextViewport() override;
    Key readKey() override;
    std::string inputLine(std::string_view prompt) override;
    void pause(Pause kind) override;
    int idlePasses(int passes) override;
    void tone(float hertz, float ticks) override;
    void playTune(std::string_view macro) override;
    float clock() override;
    void keepOnScreen() override;

private:
    struct Display;

    void throwIfInterrupted() const;
    void serviceEvents();
    void collectKeys();
    // Sleeps until the deadline (none: until a key); with endOnKey a waiting
    // key ends it, else keys stay queued for later. While the game holds
    // still the deadline moves on with the clock; gives how long it held.
    std::chrono::steady_clock::duration waitUntil(std::optional<std::chrono::steady_clock::time_point> deadline,
                                                  bool endOnKey);
    void waitFor(std::chrono::milliseconds length);
    void openSpeakerOnce();


    ScreenModel screen_;
    std::unique_ptr<TerminalSession> session_;
    // Opened late and let go after the terminal is given back.
    SpeakerOpener openSpeaker_;
    std::unique_ptr<Speaker> speaker_;
    std::unique_ptr<Display> display_;
    KeyDecoder keys_;
    TypeAhead typed_;
    std::vector<TypedKey> decoded_;  // the keys of one read, kept for its buffer
    IdleSchedule idleSchedule_;
    int emptyReadableWakes_ = 0;
    std::string afterword_;
    bool textKept_ = false;  // the text to stay is on the normal screen already
    bool closed_ = false;
    // The last look at the keyboard (a read, or a wait that watched it and
    // ran out) found nothing, and nothing has looked since.
    bool inputSeenEmpty_ = false;
};

}  // namespace trelk
