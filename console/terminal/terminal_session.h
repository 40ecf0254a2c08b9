#pragma once
// The terminal while the game runs: its description read and checked first,
// the signals taken before anything is changed, then key-at-a-time input
// without echo, the game's second screen and standard error pointed away
// from the screen. The destructor puts all of it back, however the program
// ends.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/terminal/terminal_description.h"
#include "console/terminal/terminal_unavailable.h"

namespace trelk {

// Sizes past this are no terminal's: a report of one (a broken emulator, a
// hostile pty) is taken as too large to fill, and the game holds still.
inline constexpr int kLargestSize = 1000;

class TerminalSession {
public:
    TerminalSession();  // throws TerminalUnavailable
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // The terminal's description, read once; the picture and the keyboard
    // are made from it.
    const TerminalDescription& description() const;
    bool utf8() const { return utf8_; }
    // How long the rest of a key's escape sequence is awaited.
    int escapeDelayMs() const { return escapeDelayMs_; }
    // Said after the end, on standard error, when there is something to say
    // (the description that stood in for one not installed); else empty.
    const std::string& afterword() const { return afterword_; }

    // The terminal's size, as last found.
    int height() const { return height_; }
    int width() const { return width_; }
    // Asks the terminal for its size again (after a resize signal).
    void updateSize();
    // The bytes that take the terminal for the game (its second screen,
    // keypad mode, plain colours, bracketed paste), due with the first
    // picture and the first one after a stop or a continue; empty when
    // nothing is due.
    std::string takeSetUpText();
    // Modes of the terminal's own that the game turns on while it runs
    // (bracketed paste): `on` goes out with every set-up, `off` with every
    // give-back, the one after a crash too.
    void addModes(std::string_view on, std::string_view off);
    // After a continue: whoever had the terminal meanwhile may have changed
    // its modes; the game's are set again.
    void retakeModes();
    // Whether the game runs on the terminal's second screen, which vanishes
    // at the end together with the last picture.
    bool usesAlternateScreen() const { return !enterAlternate_.empty(); }

    // Gives the terminal back (after `before`, the picture's own ending),
    // stops the program until it is continued and takes the terminal again;
    // the picture must then be drawn anew.
    void stop(const std::string& before);

    enum class Wake { Timeout, Signal, Input, Hangup };
    // Sleeps until the timeout (none when negative), a caught signal or, when
    // watchInput is set, input on the keyboard (or the keyboard going away).
    Wake wait(int timeoutMs, bool watchInput);

    // Writes all of the bytes to the terminal, waiting while it takes none;
    // gives up (false) when a signal that ends the program comes meanwhile,
    // or the terminal has gone away (which the next wait notices).
    bool write(std::string_view bytes);

    // The text to leave on the normal screen, put there while the game runs
    // on the second one (which it clears): the bytes that leave the second
    // screen, write the text and take the terminal again; the whole picture
    // is then to be drawn anew. Nothing without a second screen, or without
    // a way back from it.
    std::optional<std::string> visitNormalScreen(std::string_view text) const;

    // The regular end: one write of `before`, the strings that give the
    // terminal back (plain colours, the cursor, keypad mode off, the normal
    // screen) and `after`, when the session ends or giveBack() comes.
    void endWith(std::string before, std::string_view after);
    // The end's give-back at once: the last write, the modes and standard
    // error put back; the signals stay caught (a program that ends right
    // after need not undo them; the destructor does). Once only: the
    // destructor then gives back nothing more.
    void giveBack();

    // One read of the keyboard input that waits, without waiting for any:
    // its length, 0 when there is none (or the keyboard has gone away).
    std::size_t readInput(std::span<char> buffer);
    // Sleeps for the escape delay or until more keyboard input comes (true),
    // which is when the rest of a key's escape sequence is due.
    bool awaitRestOfKey();
    // Sleeps until input comes (true) or `gapMs` has gone by without any.
    bool inputWithin(int gapMs);

    struct Parts;

private:
    void setModes() const;

    std::unique_ptr<Parts> parts_;
    bool utf8_ = false;
    int escapeDelayMs_;
    int height_ = 24;
    int width_ = 80;
    std::string afterword_;
    std::string enterAlternate_;
};

}  // namespace trelk
