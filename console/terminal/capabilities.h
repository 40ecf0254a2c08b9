#pragma once
// A terminal description's strings in the forms the console can use. The
// description is outside input: a string is taken only in the form its use
// needs, and one that is not (a parameter of the wrong kind, a cursor move
// that is empty) counts as absent.

#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/terminal_description.h"

namespace trelk {

// A capability's text without its padding ("$<5>"), which only a real
// terminal line's timing could honour and which emulators ignore.
std::string withoutPadding(std::string_view capability);

// A string capability that is present and not empty, without its padding.
std::optional<std::string> capability(const TerminalDescription& description, std::string_view name);

// Whether a capability takes only whole numbers as its parameters: one that
// takes a string (%s, %l) would read memory that no caller passes.
bool takesNumbersOnly(std::string_view capability);

// A capability filled in with its parameters; nothing for one that does not
// take numbers only.
std::optional<std::string> filledIn(const std::string& capability, int first, int second = 0);

// A capability in one of the two plain cursor-move forms nearly every
// terminal uses, filled in without the library; nothing for any other.
std::optional<std::string> plainCursorMove(std::string_view capability, int first, int second = 0);

// Why a terminal of this description cannot run the game, in one line to
// tell the user; nothing when it can.
std::optional<std::string> descriptionRefusal(const TerminalDescription& description, std::string_view type);

}  // namespace trelk
