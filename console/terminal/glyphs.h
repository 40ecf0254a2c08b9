#pragma once
// How code page 437 reaches a terminal: as Unicode in a UTF-8 locale, and as
// ncurses' line-drawing set or plain ASCII in any other, so that the cubes,
// walls and arrows stay recognisable everywhere.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// A character's bytes in UTF-8: at most four, held without the heap.
struct Utf8Bytes {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    constexpr std::string_view text() const { return {bytes.data(), size}; }
};
constexpr Utf8Bytes utf8BytesOf(char32_t c) {
    const auto byte = [](char32_t value) { return static_cast<char>(value); };
    if (c < 0x80) return {{byte(c)}, 1};
    if (c < 0x800) return {{byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))}, 2};
    if (c < 0x10000) return {{byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))}, 3};
    return {{byte(0xF0 | (c >> 18)), byte(0x80 | ((c >> 12) & 0x3F)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))},
            4};
}
// A code page 437 code's character in UTF-8, from a table made when the
// program is compiled (the picture takes all 256 at every start).
Utf8Bytes utf8OfCp437(unsigned char code);

std::string utf8FromUnicode(char32_t character);

// The screen as lines of text for a terminal that no longer runs the game:
// rows 1 up to the last non-blank one, and at least up to the row above the
// cursor (the farewell's own empty lines), each without its trailing blanks.
// Colour 0 is black on black, so such cells count as blanks.
std::string screenText(const ScreenModel& screen, bool utf8);

}  // namespace trelk
