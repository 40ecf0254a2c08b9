#include "console/memory_console.h"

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

Key MemoryConsole::readKey() {
    if (script_.empty()) throw KeyScriptExhausted{};
    const Key key = script_.front();
    script_.pop_front();
    ++keysRead_;
    return key;
}

std::string MemoryConsole::inputLine(std::string_view prompt) { return editLine(*this, screen_, prompt); }

void MemoryConsole::pause(Pause kind) { ++pauses_[kind]; }

void MemoryConsole::tone(float hertz, float ticks) { tones_.push_back(Tone{hertz, ticks}); }

void MemoryConsole::playTune(std::string_view macro) { tunes_.emplace_back(macro); }

}  // namespace trelk
