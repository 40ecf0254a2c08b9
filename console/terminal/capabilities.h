#pragma once
// A terminal description's strings in the form the console sends them. The
// description is outside input: a string is used only when it has the form
// its use needs (integer parameters only), and its padding ("$<5>") is left
// out, as emulators ignore it and only a terminal library's output routine
// could honour it.

#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/terminal_description.h"

namespace trelk::capabilities {

// The text without its padding.
std::string withoutPadding(std::string_view capability);

// Whether every parameter the string takes is an integer. A string that pops
// a string parameter (%s, or %l, its length) wants one the console never
// passes; one that ends in the middle of a % directive is malformed. Neither
// may be used.
bool takesIntegersOnly(std::string_view capability);

// The string capability `name` as the console may send it: present, not
// empty, integer parameters only, padding left out; nothing otherwise.
std::optional<std::string> usable(const TerminalDescription& description, CapabilityName name);

// A string with its parameters filled in (withParameters, padding left
// out), at once for the plain forms nearly every terminal uses; empty where
// it makes nothing or too much. Only for a string that takesIntegersOnly().
std::string filledIn(std::string_view capability, int first, int second = 0);

// The two plain cursor-move forms ("\E[%i%p1%d;%p2%dH", "\E[%p1%dC") filled
// in without the interpreter: a first picture makes a hundred moves. Nothing
// for any other form.
std::optional<std::string> plainCursorMove(std::string_view capability, int first, int second = 0);

}  // namespace trelk::capabilities
