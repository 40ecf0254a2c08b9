#pragma once
// Terminal input as the PC keyboard reported it: plain character codes for
// ordinary keys and scan codes for the cursor and function keys.

#include <cstdint>
#include <optional>

#include "console/console.h"

namespace trelk {

// Ctrl-C read as a key (when the terminal does not turn it into a signal).
inline constexpr Key kInterruptKey = Key::plain(3);

// One wget_wch() result: a typed character, or, when functionKey is set, an
// ncurses key code (KEY_UP, KEY_F(1), ...). Keys the PC keyboard had no code
// for, and characters outside code page 437, give nullopt and are dropped.
std::optional<Key> keyFromTerminal(bool functionKey, std::uint32_t code);

}  // namespace trelk
