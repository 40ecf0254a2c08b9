// The README's picture: a scripted game in progress on the headless console,
// its screen written out as an SVG of 80x25 monospace cells in the PC's
// colours. The picture is made from the game's own screen, never drawn by
// hand, so regenerating it after a change to the screen keeps it true.
//
//   trelk_screenshot OUTPUT.svg

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "console/files.h"
#include "console/memory_console.h"
#include "console/random.h"
#include "console/screen_model.h"
#include "console/terminal/glyphs.h"
#include "flow/run.h"

namespace trelk {
namespace {

// The sixteen colours of the PC's text mode, as its video card showed them.
constexpr std::array<std::string_view, 16> kPalette{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr unsigned char kFullBlock = 219;

// A player's first moments: the title, initials "ab", the Default set,
// level 0, then each piece shifted (left when negative) and dropped.
// The next piece is then left to fall a few rows on its own.
constexpr std::array kShifts{-3, 0, 3, -4, 5, -1, 2, 4, -2, 1};
constexpr std::size_t kIdlePassesOfTheLastPiece = 4 * 494;
constexpr float kClockAtTheInitials = 43'200.0f;  // noon: fixes the seed

void scriptGame(MemoryConsole& console) {
    console.pushKey(Key::plain('x'));
    console.pushText("ab");
    console.pushKey(keys::enter);
    console.pushKeys({Key::plain('d'), Key::plain('0')});
    for (const int shift : kShifts) {
        for (int step = 0; step < (shift < 0 ? -shift : shift); ++step)
            console.pushKey(shift < 0 ? keys::left : keys::right);
        console.pushKey(keys::space);
    }
    console.pushIdle(kIdlePassesOfTheLastPiece);
}

std::string escapedXml(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// What a cell shows: nothing (a blank, or black on black), a filled cell
// (the full block, as a terminal's font draws it) or a character.
enum class CellLook { Nothing, Filled, Character };

CellLook lookOf(const Cell& cell) {
    if (cell.colour == 0 || cell.code == ' ' || cell.code == 0) return CellLook::Nothing;
    return cell.code == kFullBlock ? CellLook::Filled : CellLook::Character;
}

// Each run of cells that look alike in one colour becomes one rectangle or
// one text, the text stretched to its cells so that any monospace font
// lines up with the grid.
std::string svgOfScreen(const ScreenModel& screen) {
    std::ostringstream svg;
    const int width = kScreenColumns * kCellWidth;
    const int height = kScreenRows * kCellHeight;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"" << kPalette[0] << "\"/>\n"
        << "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"16\">\n";
    for (int row = 1; row <= kScreenRows; ++row) {
        const int top = (row - 1) * kCellHeight;
        for (int column = 1; column <= kScreenColumns;) {
            const Cell& first = screen.cell(row, column);
            const CellLook look = lookOf(first);
            int end = column + 1;
            while (end <= kScreenColumns && lookOf(screen.cell(row, end)) == look &&
                   (look == CellLook::Nothing || screen.cell(row, end).colour == first.colour))
                ++end;
            const int left = (column - 1) * kCellWidth;
            const int runWidth = (end - column) * kCellWidth;
            const std::string_view colour = kPalette[first.colour & 15];
            if (look == CellLook::Filled) {
                svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << runWidth
                    << "\" height=\"" << kCellHeight << "\" fill=\"" << colour << "\"/>\n";
            } else if (look == CellLook::Character) {
                std::string text;
                for (int c = column; c < end; ++c) text += utf8FromUnicode(unicodeFromCp437(screen.cell(row, c).code));
                svg << "<text x=\"" << left << "\" y=\"" << top + 15 << "\" textLength=\"" << runWidth
                    << "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" << colour << "\">" << escapedXml(text)
                    << "</text>\n";
            }
            column = end;
        }
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

}  // namespace
}  // namespace trelk

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.svg\n", argv[0]);
        return 2;
    }
    trelk::MemoryConsole console;
    console.setClock(trelk::kClockAtTheInitials);
    trelk::scriptGame(console);
    trelk::SeededRandom random;
    trelk::MemoryFileStore files;
    trelk::Run run(console, random, files);
    try {
        trelk::runProgram(run);
        std::fprintf(stderr, "trelk_screenshot: the scripted game ended before its last piece\n");
        return 1;
    } catch (const trelk::KeyScriptExhausted&) {
        // The script is over with the last piece still falling: the picture.
    }
    const std::string svg = trelk::svgOfScreen(console.screen());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << svg;
    out.close();
    if (!out) {
        std::fprintf(stderr, "trelk_screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::cout << trelk::screenText(console.screen(), true);
    return 0;
}
