#pragma once
// Terminal input as the PC keyboard reported it: plain character codes for
// ordinary keys and scan codes for the cursor and function keys.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/console.h"

namespace trelk {

// Ctrl-C read as a key (when the terminal does not turn it into a signal).
inline constexpr Key kInterruptKey = Key::plain(3);

// One wget_wch() result: a typed character, or, when functionKey is set, an
// ncurses key code (KEY_UP, KEY_F(1), ...). Keys the PC keyboard had no code
// for, and characters outside code page 437, give nullopt and are dropped.
std::optional<Key> keyFromTerminal(bool functionKey, std::uint32_t code);

struct TerminalInput {
    bool functionKey = false;
    std::uint32_t code = 0;
};

// Everything wget_wch() had waiting, as keys. Curses gives up on an escape
// sequence that is not in the terminal's description (Ctrl-Right under
// TERM=screen, say) and hands out its bytes one by one, and its leading Esc
// would end the game; such a sequence is read here as one key: a plain
// cursor key as the arrow it is, anything else dropped. An Esc followed by
// anything else stays an Esc and that key.
std::vector<Key> keysFromTerminal(std::span<const TerminalInput> inputs);

}  // namespace trelk
