#pragma once
// The text forms in which the game writes its single-precision numbers.

#include <string>
#include <string_view>

namespace trelk {

// A blank for a value of 0 or more, else "-"; the digits (no decimal point for
// whole values, up to seven significant digits, the exponent form
// d.ddddddE+XX from ten million on); one trailing blank. 5 gives " 5 ".
std::string defaultNumberForm(float value);

// The default form without its trailing blank: " 5".
std::string shortNumberForm(float value);

// A mask of "#" digit places with optional ","; the value is rounded to a
// whole number and right-aligned in a field as wide as the mask, "," turns on
// thousands separators, a value too wide gets "%" in front. Characters before
// the first "#" (the blank of " ##") are written unchanged.
std::string maskedNumberForm(float value, std::string_view mask);

// The decimal number at the start of the text (leading blanks skipped,
// optional sign, digits, point, exponent), 0 if there is none.
float valueOf(std::string_view text);

// Whether the whole text is one such number, with nothing before or after it:
// "12", "-.5" and "1E+07" are; " 5", "12x", "1E" and "-" are not.
bool isWholeNumber(std::string_view text);

}  // namespace trelk
