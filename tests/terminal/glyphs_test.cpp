#include "console/terminal/glyphs.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <locale.h>
#include <set>

namespace trelk {
namespace {

using test::PrintTo;

// One row of the table below, checked in both directions: the code must give the character and the
// character must give the code back.
struct GlyphCase {
    const char* name;
    unsigned char code;
    char32_t unicode;
};

class Cp437Glyph : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(Cp437Glyph, ShowsAsItsUnicodeCharacter) {
    EXPECT_EQ(unicodeFromCp437(GetParam().code), GetParam().unicode);
    EXPECT_EQ(cp437FromUnicode(GetParam().unicode), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Codes, Cp437Glyph, ::testing::Values(
    GlyphCase{"FullBlock", 219, U'\u2588'},
    GlyphCase{"LightShade", 176, U'\u2591'},
    GlyphCase{"CheckMark", 251, U'\u221A'},
    GlyphCase{"UpArrow", 24, U'\u2191'},
    GlyphCase{"RightArrow", 26, U'\u2192'},
    GlyphCase{"LeftArrow", 27, U'\u2190'},
    GlyphCase{"Smiley", 1, U'\u263A'},
    GlyphCase{"House", 127, U'\u2302'},
    GlyphCase{"CapitalCCedilla", 128, U'\u00C7'},
    GlyphCase{"EAcute", 130, U'\u00E9'},
    GlyphCase{"DoubleCornerTopLeft", 201, U'\u2554'},
    GlyphCase{"SharpS", 225, U'\u00DF'},
    GlyphCase{"Square", 254, U'\u25A0'},
    GlyphCase{"NoBreakSpace", 255, U'\u00A0'},
    GlyphCase{"LetterA", 'A', U'A'},
    GlyphCase{"Tilde", '~', U'~'}),
    test::rowName);

// Code 0 shares the space with code 32, so the loop starts at 1: begun at 0, it would find the
// space already taken at 32. The way back must therefore give 32 for the space, not 0.
TEST(Cp437Table, EveryCodeHasItsOwnPrintableCharacter) {
    EXPECT_EQ(unicodeFromCp437(0), U' ');  // shows blank, like the space
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        const char32_t c = unicodeFromCp437(static_cast<unsigned char>(code));
        SCOPED_TRACE(code);
        // Rules out 0 to 31, 127 and 0x80 to 0x9F, which a terminal may obey instead of drawing.
        // 0xA0 stays allowed, since code 255 is the no-break space.
        EXPECT_FALSE(c < 32 || c == 127 || (c >= 0x80 && c < 0xA0)) << "a control character";
        EXPECT_TRUE(seen.insert(c).second) << "shared with another code";
        EXPECT_EQ(cp437FromUnicode(c), code);
    }
}

// The picture is written without asking the C library how wide each glyph
// is: a glyph two columns wide would shift the rest of its row.
TEST(Cp437Table, EveryCharacterIsOneColumnWideInAUtf8Locale) {
    // wcwidth answers by the locale in force, so the test switches this thread alone to UTF-8. It
    // switches back before freeing, as a locale still in use must not be freed.
    const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8, locale_t{}) << "C.UTF-8 is not installed";
    const locale_t before = ::uselocale(utf8);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(::wcwidth(static_cast<wchar_t>(unicodeFromCp437(static_cast<unsigned char>(code)))), 1) << code;
    ::uselocale(before);
    ::freelocale(utf8);
}

// The tab is refused as well: code 9 has a printable character of its own, and control characters
// belong to no code.
TEST(Cp437Table, CharactersOutsideThePageHaveNoCode) {
    EXPECT_EQ(cp437FromUnicode(U'\u20AC'), std::nullopt);  // the euro sign
    EXPECT_EQ(cp437FromUnicode(U'\u00C0'), std::nullopt);  // capital A grave
    EXPECT_EQ(cp437FromUnicode(U'\t'), std::nullopt);
}

// An acs of 0 means that no line-drawing character is used and ascii is what remains, as for 'A'.
// Code 219 has both: '0' to draw with and '#' without line drawing.
TEST(NarrowGlyphs, DrawTheGameGlyphsWithLineDrawing) {
    EXPECT_EQ(narrowGlyphFromCp437(219).acs, '0');  // ACS_BLOCK
    EXPECT_EQ(narrowGlyphFromCp437(176).acs, 'a');  // ACS_CKBOARD
    EXPECT_EQ(narrowGlyphFromCp437(24).acs, '-');   // ACS_UARROW
    EXPECT_EQ(narrowGlyphFromCp437(26).acs, '+');   // ACS_RARROW
    EXPECT_EQ(narrowGlyphFromCp437(27).acs, ',');   // ACS_LARROW
    EXPECT_EQ(narrowGlyphFromCp437(205).acs, 'q');  // double line as ACS_HLINE
    EXPECT_EQ(narrowGlyphFromCp437('A').acs, 0);
    EXPECT_EQ(narrowGlyphFromCp437('A').ascii, 'A');
    EXPECT_EQ(narrowGlyphFromCp437(219).ascii, '#');
    EXPECT_EQ(narrowGlyphFromCp437(130).ascii, 'e');
    EXPECT_EQ(narrowGlyphFromCp437(251).ascii, '*');
}

TEST(NarrowGlyphs, EveryCodeHasAPrintableAsciiStandIn) {
    for (int code = 0; code < 256; ++code) {
        const char ascii = narrowGlyphFromCp437(static_cast<unsigned char>(code)).ascii;
        EXPECT_TRUE(ascii >= 32 && ascii < 127) << code;
    }
}

// The bits are spread over the bytes: 0xE9 is 00011 101001, which gives 0xC3 0xA9.
TEST(Utf8, EncodesOneToThreeBytes) {
    EXPECT_EQ(utf8FromUnicode(U'A'), "A");
    EXPECT_EQ(utf8FromUnicode(U'\u00E9'), "\xC3\xA9");
    EXPECT_EQ(utf8FromUnicode(U'\u2588'), "\xE2\x96\x88");
}

// Row 3 is the last with anything to see, so rows 4 and 6 vanish while the empty row 2 stays.
// Starting at column 5 leaves four leading spaces, which are kept.
TEST(ScreenText, KeepsRowsUpToTheLastNonBlankOneWithoutTrailingBlanks) {
    ScreenModel screen;
    screen.setColour(15);
    screen.locate(1, 1, false);
    screen.write("Thank you for playing");
    screen.setColour(2);
    screen.write(" Trelk. ");
    screen.setColour(7);
    screen.locate(3, 5, false);
    screen.write("\xDB\xDB x");
    screen.locate(4, 1, false);
    screen.write("      ");           // blanks only
    screen.setColour(0);
    screen.locate(6, 1, false);
    screen.write("erased");           // black on black: nothing shows
    screen.locate(2, 1, false);       // a cursor above the last text adds no rows
    EXPECT_EQ(screenText(screen, true),
              "Thank you for playing Trelk.\n"
              "\n"
              "    \xE2\x96\x88\xE2\x96\x88 x\n");
    EXPECT_EQ(screenText(screen, false),
              "Thank you for playing Trelk.\n"
              "\n"
              "    ## x\n");
}

TEST(ScreenText, KeepsTheEmptyRowsAboveTheCursor) {
    ScreenModel screen;
    screen.setColour(7);
    screen.locate(1, 1, false);
    screen.writeLine("to play and enjoy it too....");
    for (int row = 2; row <= 4; ++row) screen.writeLine("");
    // The cursor now stands at row 5, column 1: what follows the text starts there.
    EXPECT_EQ(screenText(screen, true), "to play and enjoy it too....\n\n\n\n");
}

TEST(ScreenText, IsEmptyForABlankScreen) {
    ScreenModel screen;
    EXPECT_EQ(screenText(screen, true), "");
}

}  // namespace
}  // namespace trelk
