#pragma once
// The language of a terminal description's parameterised strings (the cursor
// move "\E[%i%p1%d;%p2%dH", the colours' "\E[%?%p1%{8}%<%t3%p1%d%e..."),
// interpreted here: the terminal library's interpreter, and the library with
// it, cost the start more than drawing its first picture.
//
// The string is outside input. Its parameters and constants are 32-bit
// integers that wrap; a division or remainder by zero gives 0, and so does a
// pop of the empty stack, which holds 20 values (a push beyond is dropped);
// an unknown directive or a trailing "%" makes nothing. Both sets of
// variables start at 0 at every call: no string the console sends keeps a
// value from one call for the next (the library keeps the upper-case ones
// for as long as the terminal's description is loaded). A string that names
// no parameter (%p) is read so too: the library pushes the parameters of one
// that pops without naming them, as termcap's strings did, but the compiled
// descriptions write their moves and colours with %p.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trelk::capabilities {

// The most a filled-in string may take. A terminal's longest sequences are a
// few dozen bytes; a width such as "%999999d" would otherwise make a string a
// megabyte long.
inline constexpr std::size_t kLongestFilledIn = 4096;

// The capability with its parameters (the first up to nine; the rest 0)
// filled in; nothing where it would be longer than kLongestFilledIn or where
// it takes a string parameter (%s, %l), which the console never passes.
std::optional<std::string> withParameters(std::string_view capability, std::span<const int> parameters);

}  // namespace trelk::capabilities
