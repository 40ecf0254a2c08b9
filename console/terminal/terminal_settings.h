#pragma once
// What the environment says of the terminal beyond its description: the
// locale's character set, the escape delay, and which installed description
// stands in for a terminal type whose own is not installed.

#include <optional>
#include <string_view>

namespace trelk {

// Whether the locale that sets the character set (the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty) names UTF-8 as its codeset,
// as in "C.UTF-8" or "de_DE.utf8@euro". Such a locale needs nothing loaded:
// the console reads and writes UTF-8 itself.
bool localeNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// Whether the character set of the environment's locale is UTF-8, loading
// the locale's character set (and nothing else of it) when its name does not
// say so.
bool characterSetIsUtf8();

// How long the rest of a key's escape sequence is awaited after its Esc
// before the Esc counts as a key of its own, in milliseconds: ESCDELAY's
// value, as curses programs take it, or 25 where it is unset or no whole
// number from 0 to 60000.
int escapeDelayMs(const char* setting);

// The description that a terminal of this type works with when its own is
// not installed (Debian keeps most of them in ncurses-term, which is not
// installed by default): the base of its family, which the base system
// always has. Nothing for a type of no known family.
std::optional<std::string_view> familyBase(std::string_view terminalType);

}  // namespace trelk
