#pragma once
// How code page 437 reaches a terminal: as Unicode in a UTF-8 locale, and as
// ncurses' line-drawing set or plain ASCII in any other, so that the cubes,
// walls and arrows stay recognisable everywhere.

#include <optional>
#include <string>

#include "console/screen_model.h"

namespace trelk {

// The character a code page 437 code shows as. Code 0 shows as a blank; every
// other code has its own character, so the table can be read backwards.
char32_t unicodeFromCp437(unsigned char code);

// The code page 437 code of a typed character, if the page has one.
std::optional<unsigned char> cp437FromUnicode(char32_t character);

// Without UTF-8: acs is the ncurses alternate-character letter to draw with
// (ACS_BLOCK is '0', ACS_CKBOARD 'a', ...) or 0 for none; ascii is the plain
// character that stands in when the terminal has no line drawing at all.
struct NarrowGlyph {
    char acs = 0;
    char ascii = '?';
};
NarrowGlyph narrowGlyphFromCp437(unsigned char code);

std::string utf8FromUnicode(char32_t character);

// The screen as lines of text for a terminal that no longer runs the game:
// rows 1 up to the last non-blank one, and at least up to the row above the
// cursor (the farewell's own empty lines), each without its trailing blanks.
// Colour 0 is black on black, so such cells count as blanks.
std::string screenText(const ScreenModel& screen, bool utf8);

}  // namespace trelk
