/*
 * Stands in for a real keyboard, screen and speaker: drawing goes to the screen model, while
 * sounds and pauses are only recorded. Keys come from a script with one entry per read or, once
 * scheduleKey() has been called, from arrivals on a virtual clock. readKey() only looks at that
 * clock; pause() and idlePasses() move it, so a loop that polls without them never sees a later
 * key.
 */
#include "console/memory_console.h"

#include <algorithm>
#include <cassert>

#include "console/line_input.h"

namespace trelk {

MemoryConsole::MemoryConsole(std::initializer_list<Key> script) : script_(script) {}

void MemoryConsole::pushKeys(std::initializer_list<Key> keys) {
    script_.insert(script_.end(), keys.begin(), keys.end());
}

void MemoryConsole::pushText(std::string_view typed) {
    for (const char ch : typed) script_.push_back(Key::plain(static_cast<unsigned char>(ch)));
}

void MemoryConsole::pushIdle(std::size_t passes) { script_.insert(script_.end(), passes, Key::none()); }

std::string MemoryConsole::textAt(int row, int column, int length) const {
    return screen_.text(row, column, length);
}

int MemoryConsole::colourAt(int row, int column) const { return screen_.cell(row, column).colour; }

unsigned char MemoryConsole::codeAt(int row, int column) const { return screen_.cell(row, column).code; }

std::size_t MemoryConsole::pausesTaken(Pause kind) const {
    // Looked up with find(), since operator[] would insert a missing kind and cannot be used in a
    // const method.
    const auto found = pauses_.find(kind);
    return found == pauses_.end() ? 0 : found->second;
}

void MemoryConsole::locate(int row, int column, bool cursorVisible) { screen_.locate(row, column, cursorVisible); }
void MemoryConsole::setColour(int colour) { screen_.setColour(colour); }
int MemoryConsole::colour() const { return screen_.colour(); }
void MemoryConsole::write(std::string_view cp437) { screen_.write(cp437); }
void MemoryConsole::writeLine(std::string_view cp437) { screen_.writeLine(cp437); }
void MemoryConsole::clearScreen() { screen_.clearScreen(); }
void MemoryConsole::setTextViewport(int top, int bottom) { screen_.setTextViewport(top, bottom); }
void MemoryConsole::clearTextViewport() { screen_.clearTextViewport(); }
void MemoryConsole::resetTextViewport() { screen_.resetTextViewport(); }

// Switches to timed keys for good. The script must be empty because readKey() no longer looks at
// it afterwards, and times must not decrease because the front of the queue is taken as the
// earliest arrival.
void MemoryConsole::scheduleKey(std::chrono::microseconds at, Key key) {
    assert(script_.empty() && !key.isNone());
    assert(arrivals_.empty() ? at >= now_ : at >= arrivals_.back().at);
    timed_ = true;
    arrivals_.push_back({at, key});
}

Key MemoryConsole::readKey() {
    if (timed_) {
        if (arrivals_.empty() || arrivals_.front().at > now_) return Key::none();
        const Key key = arrivals_.front().key;
        arrivals_.pop_front();
        ++keysRead_;
        return key;
    }
    // A none() entry is used up and counted in keysRead_ like a key; an empty timed read is not
    // counted.
    if (script_.empty()) throw KeyScriptExhausted{};
    const Key key = script_.front();
    script_.pop_front();
    ++keysRead_;
    return key;
}

// The editor reads back through readKey() and pause(), so the answer and its Enter must be queued
// beforehand, or KeyScriptExhausted ends the call.
std::string MemoryConsole::inputLine(std::string_view prompt) { return editLine(*this, screen_, prompt); }

void MemoryConsole::pause(Pause kind) {
    // Counted before the throw below, so a wait that finds no key still shows in pausesTaken().
    ++pauses_[kind];
    if (!timed_) return;
    const bool keyDue = !arrivals_.empty();
    switch (kind) {
    case Pause::KeyboardPass: {
        const auto end = now_ + kKeyboardPass;
        // With now_ at 5000, a key at 6200 ends the pass there, one at 9000 lets it run to 7000,
        // and an overdue one at 4000 leaves the clock at 5000.
        now_ = keyDue ? std::clamp(arrivals_.front().at, now_, end) : end;
        return;
    }
    case Pause::UntilKey:
        if (!keyDue) throw KeyScriptExhausted{};
        now_ = std::max(now_, arrivals_.front().at);
        return;
    case Pause::Blink:
    case Pause::TripleBonus: return;
    }
}

// The key that ends the run stays queued for the next readKey().
int MemoryConsole::idlePasses(int passes) {
    assert(passes >= 1);
    ++idleWaits_;
    int passed = 1;  // the pass whose key read came up empty
    if (!timed_) {
        // The script's further none() entries are the further passes.
        while (passed < passes && !script_.empty() && script_.front().isNone()) {
            script_.pop_front();
            ++keysRead_;
            ++passed;
        }
    } else {
        const auto start = now_;
        const auto deadline = start + passes * kKeyboardPass;
        if (!arrivals_.empty() && arrivals_.front().at <= deadline) {
            // The key arrives during pass ceil(elapsed / pass): a key that
            // comes exactly as a pass ends is read by the next pass's read.
            now_ = std::max(arrivals_.front().at, start);
            // A key 4500 microseconds into a run of five gives pass 3, and an overdue one gives
            // pass 1.
            passed = passesWhenKeyCame(now_ - start, passes);
        } else {
            now_ = deadline;
            passed = passes;
        }
    }
    idlePassesAccounted_ += static_cast<std::size_t>(passed);
    return passed;
}

void MemoryConsole::tone(float hertz, float ticks) { tones_.push_back(Tone{hertz, ticks}); }

void MemoryConsole::playTune(std::string_view macro) { tunes_.emplace_back(macro); }

}  // namespace trelk
