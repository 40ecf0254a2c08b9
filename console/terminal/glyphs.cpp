#include "console/terminal/glyphs.h"

#include <algorithm>
#include <array>

namespace trelk {
namespace {

// Codes 0 to 31 are the PC's picture characters, not control codes; 32 to 126
// are ASCII.
constexpr std::array<char32_t, 32> kLowCodes{
    U' ',     U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Indexed by code - 127, so the order matters: 219, the full block, is read at place 92. Code 127
// is a picture here, not the DEL control, which is why ASCII ends at 126.
constexpr std::array<char32_t, 129> kHighCodes{
    U'\u2302',  // 127
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// The ASCII stand-ins for codes 0 to 31 and 127 to 255, in the same order as
// the tables above ('#' where only a block will do).
constexpr const char* kLowAscii = " oo****oooo????*><|!PS-|^v><L-^v";
constexpr const char* kHighAscii =
    "^"
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--?" "?!<>"
    ":##|++++++|+++++" "++++-++++++++=++" "+++++++++++#####"
    "aBGpSsutFTOd8fen" "=+><()/~o..*n2# ";

// Letters of ncurses' alternate character set, for the codes that have one.
struct AcsEntry {
    unsigned char code;
    char acs;
};
// Several codes share a letter, so the mapping cannot be turned back: the corners 201, 213, 214
// and 218 all become 'l'. A code entered twice would keep its last letter.
constexpr std::array kAcsEntries{
    AcsEntry{219, '0'}, AcsEntry{220, '0'}, AcsEntry{221, '0'}, AcsEntry{222, '0'}, AcsEntry{223, '0'},
    AcsEntry{176, 'a'}, AcsEntry{177, 'h'}, AcsEntry{178, 'h'},
    AcsEntry{24, '-'},  AcsEntry{30, '-'},  AcsEntry{25, '.'},  AcsEntry{31, '.'},
    AcsEntry{26, '+'},  AcsEntry{16, '+'},  AcsEntry{27, ','},  AcsEntry{17, ','},
    AcsEntry{7, '~'},   AcsEntry{249, '~'}, AcsEntry{250, '~'}, AcsEntry{254, '~'},
    AcsEntry{248, 'f'}, AcsEntry{241, 'g'}, AcsEntry{243, 'y'}, AcsEntry{242, 'z'},
    AcsEntry{227, '{'}, AcsEntry{156, '}'}, AcsEntry{240, '~'},
    // box drawing, single and double lines alike
    AcsEntry{179, 'x'}, AcsEntry{186, 'x'}, AcsEntry{196, 'q'}, AcsEntry{205, 'q'},
    AcsEntry{180, 'u'}, AcsEntry{181, 'u'}, AcsEntry{182, 'u'}, AcsEntry{185, 'u'},
    AcsEntry{183, 'k'}, AcsEntry{184, 'k'}, AcsEntry{187, 'k'}, AcsEntry{191, 'k'},
    AcsEntry{188, 'j'}, AcsEntry{189, 'j'}, AcsEntry{190, 'j'}, AcsEntry{217, 'j'},
    AcsEntry{192, 'm'}, AcsEntry{200, 'm'}, AcsEntry{211, 'm'}, AcsEntry{212, 'm'},
    AcsEntry{201, 'l'}, AcsEntry{213, 'l'}, AcsEntry{214, 'l'}, AcsEntry{218, 'l'},
    AcsEntry{193, 'v'}, AcsEntry{202, 'v'}, AcsEntry{207, 'v'}, AcsEntry{208, 'v'},
    AcsEntry{194, 'w'}, AcsEntry{203, 'w'}, AcsEntry{209, 'w'}, AcsEntry{210, 'w'},
    AcsEntry{195, 't'}, AcsEntry{198, 't'}, AcsEntry{199, 't'}, AcsEntry{204, 't'},
    AcsEntry{197, 'n'}, AcsEntry{206, 'n'}, AcsEntry{215, 'n'}, AcsEntry{216, 'n'},
};

}  // namespace

namespace {
constexpr char32_t codePointOf(unsigned char code) {
    if (code < 32) return kLowCodes[code];
    if (code < 127) return code;
    return kHighCodes[code - 127];
}

constexpr std::array<Utf8Bytes, 256> kUtf8OfCode = [] {
    std::array<Utf8Bytes, 256> table{};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
    for (int code = 0; code < 256; ++code) table[code] = utf8BytesOf(codePointOf(static_cast<unsigned char>(code)));
    return table;
}();
}  // namespace

char32_t unicodeFromCp437(unsigned char code) { return codePointOf(code); }

Utf8Bytes utf8OfCp437(unsigned char code) { return kUtf8OfCode[code]; }

// Printable ASCII is answered directly; the rest is a search through the codes, giving 219 for
// U+2588. Control characters find nothing, since codes 0 to 31 stand for pictures: U+000A has no
// code.
std::optional<unsigned char> cp437FromUnicode(char32_t character) {
    if (character >= 32 && character < 127) return static_cast<unsigned char>(character);
    // Starts at 1: code 0 also maps to a space, which was already answered as 32.
    for (int code = 1; code < 256; ++code)
        if (unicodeFromCp437(static_cast<unsigned char>(code)) == character)
            return static_cast<unsigned char>(code);
    return std::nullopt;
}

namespace {
// Every code's letter in the alternate character set (0 for none), made when
// the program is compiled rather than searched for at every start.
constexpr std::array<char, 256> kAcsOfCode = [] {
    std::array<char, 256> acs{};
    for (const AcsEntry& entry : kAcsEntries) acs[entry.code] = entry.acs;
    return acs;
}();
}  // namespace

NarrowGlyph narrowGlyphFromCp437(unsigned char code) {
    NarrowGlyph glyph;
    if (code < 32)
        glyph.ascii = kLowAscii[code];
    else if (code < 127)
        glyph.ascii = static_cast<char>(code);
    else
        glyph.ascii = kHighAscii[code - 127];
    // Zero where the set has no letter for the code, leaving only `ascii` to use.
    glyph.acs = kAcsOfCode[code];
    return glyph;
}

std::string utf8FromUnicode(char32_t c) { return std::string(utf8BytesOf(c).text()); }

std::string screenText(const ScreenModel& screen, bool utf8) {
    std::string lines[kScreenRows];
    int lastRow = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
        int lastColumn = 0;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = screen.cell(row, column);
            // Finds the last column with something to see, so trailing blanks are cut. Code 0 maps
            // to a space and is caught by that test; 255 maps to the no-break space U+00A0 and
            // needs its own.
            if (cell.colour != 0 && unicodeFromCp437(cell.code) != U' ' && cell.code != 255)
                lastColumn = column;
        }
        for (int column = 1; column <= lastColumn; ++column) {
            const Cell& cell = screen.cell(row, column);
            // A cell of colour 0 is written as a space whatever its code, so hidden text stays out
            // while the columns keep their places.
            const unsigned char code = cell.colour == 0 ? ' ' : cell.code;
            lines[row - 1] += utf8 ? utf8FromUnicode(unicodeFromCp437(code))
                                   : std::string(1, narrowGlyphFromCp437(code).ascii);
        }
        if (lastColumn > 0) lastRow = row;
    }
    // The farewell ends with empty lines of its own: the rows above the
    // cursor are kept too, so the shell's prompt comes where the cursor was.
    lastRow = std::max(lastRow, screen.cursorRow() - 1);
    // With text down to row 3 and the cursor on row 6, lastRow is 5: rows 4 and 5 come out as
    // empty lines.
    std::string text;
    for (int row = 1; row <= lastRow; ++row) text += lines[row - 1] + "\n";
    return text;
}

}  // namespace trelk
