#pragma once
// The headless console: an in-memory 80x25 screen, a scripted key queue,
// recorded sounds and pauses, and no waiting at all. Every screen test runs
// on it and reads text and colour at exact places.

#include <chrono>
#include <cstddef>
#include <deque>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/idle_passes.h"
#include "console/screen_model.h"

namespace trelk {

// Every prompt of the game waits for a key, so a test whose script runs dry
// would poll for ever; instead the next readKey() throws this at once.
struct KeyScriptExhausted : std::runtime_error {
    KeyScriptExhausted() : std::runtime_error("the scripted keys ran out") {}
};

struct Tone {
    float hertz = 0;
    float ticks = 0;
    bool operator==(const Tone&) const = default;
};

class MemoryConsole final : public Console {
public:
    MemoryConsole() = default;
    explicit MemoryConsole(std::initializer_list<Key> script);

    // The script: each readKey() takes the next entry; Key::none() entries
    // are passes on which no key was waiting.
    void pushKey(Key key) { script_.push_back(key); }
    void pushKeys(std::initializer_list<Key> keys);
    void pushText(std::string_view typed);            // plain keys, one per byte
    void pushIdle(std::size_t passes);                // that many Key::none()
    std::size_t keysLeft() const { return script_.size() + arrivals_.size(); }
    std::size_t keysRead() const { return keysRead_; }

    // Timed keys, in place of the script: each key arrives at its time on a
    // virtual clock that starts at 0, and readKey() returns the keys whose
    // time has come, in order (none when none has). A keyboard pass lasts
    // kKeyboardPass and ends early when a key arrives; a wait for a key lasts
    // until the next one (and throws KeyScriptExhausted when none is left);
    // keys, drawing and every other wait take no time. Times never go back.
    static constexpr std::chrono::microseconds kKeyboardPass = std::chrono::duration_cast<std::chrono::microseconds>(kIdlePass);
    void scheduleKey(std::chrono::microseconds at, Key key);
    std::chrono::microseconds now() const { return now_; }

    // The calls to idlePasses(), and the passes they accounted.
    std::size_t idleWaits() const { return idleWaits_; }
    std::size_t idlePassesAccounted() const { return idlePassesAccounted_; }

    void setClock(float secondsSinceMidnight) { clock_ = secondsSinceMidnight; }

    // What the screen shows.
    std::string textAt(int row, int column, int length) const;
    int colourAt(int row, int column) const;
    unsigned char codeAt(int row, int column) const;
    const ScreenModel& screen() const { return screen_; }

    const std::vector<Tone>& tonesPlayed() const { return tones_; }
    const std::vector<std::string>& tunesPlayed() const { return tunes_; }
    std::size_t pausesTaken(Pause kind) const;

    // Console
    void locate(int row, int column, bool cursorVisible = false) override;
    void setColour(int colour) override;
    int colour() const override;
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
    float clock() override { return clock_; }

private:
    ScreenModel screen_;
    std::deque<Key> script_;
    std::size_t keysRead_ = 0;
    struct Arrival {
        std::chrono::microseconds at;
        Key key;
    };
    std::deque<Arrival> arrivals_;
    bool timed_ = false;
    std::chrono::microseconds now_{0};
    std::size_t idleWaits_ = 0;
    std::size_t idlePassesAccounted_ = 0;
    std::vector<Tone> tones_;
    std::vector<std::string> tunes_;
    std::map<Pause, std::size_t> pauses_;  // a kind never paused is absent
    float clock_ = 0;
};

}  // namespace trelk
