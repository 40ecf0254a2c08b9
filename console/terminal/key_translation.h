#pragma once
// Terminal input as the PC keyboard reported it: plain character codes for
// ordinary keys and scan codes for the cursor and function keys.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "console/console.h"

namespace trelk {

// Ctrl-C read as a key (when the terminal does not turn it into a signal).
inline constexpr Key kInterruptKey = Key::plain(3);

// One input as the key reader hands it out, as curses' wget_wch() did: a
// typed character, or, when functionKey is set, an ncurses key code (KEY_UP,
// KEY_F(1), ...). Keys the PC keyboard had no code for, and characters
// outside code page 437, give nullopt and are dropped.
std::optional<Key> keyFromTerminal(bool functionKey, std::uint32_t code);

struct TerminalInput {
    bool functionKey = false;
    std::uint32_t code = 0;
    bool operator==(const TerminalInput&) const = default;
};

// Everything read from the terminal, as keys. An escape sequence that is
// not in the terminal's description (Ctrl-Right under TERM=screen, say)
// comes as its bytes one by one, and its leading Esc would end the game;
// such a sequence is read here as one key: a plain cursor key as the arrow
// it is, anything else dropped. An Esc followed by
// any other input read with it is Alt held with that key: a letter or digit
// gives the PC's Alt scan code, anything else nothing. Only an Esc that
// arrives on its own is the Esc key.
std::vector<Key> keysFromTerminal(std::span<const TerminalInput> inputs);

// The keys typed ahead of the game, translated from the terminal's inputs as
// they are read, in short runs so that a paste never sits in memory whole.
// It holds at most kLimit keys; more typed (or pasted) before the game reads
// them are dropped, as the PC's keyboard buffer dropped them.
class TypeAhead {
public:
    static constexpr std::size_t kLimit = 32;

    void add(TerminalInput input);
    // The inputs added so far are all that waited: the last run is read too.
    void finish();
    bool full() const { return keys_.size() >= kLimit; }
    bool empty() const { return keys_.empty(); }
    std::optional<Key> take();
    void clear();
    // Ctrl-C was read as a key (it is never queued).
    bool interrupted() const { return interrupted_; }

private:
    void translate(std::size_t count);

    std::vector<TerminalInput> pending_;
    std::deque<Key> keys_;
    bool interrupted_ = false;
};
}  // namespace trelk
