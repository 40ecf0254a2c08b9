/*
 * Stateless arithmetic that turns PC colours into curses colours and fits the picture to the
 * terminal's size.
 */
#include "console/terminal/presentation.h"

#include <algorithm>
#include <array>

#include "console/console.h"

namespace trelk {
namespace {

// Curses numbers of black, blue, green, cyan, red, magenta, brown, grey.
constexpr std::array kBaseColours{0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kMinimumRows = kScreenRows - 1;

}  // namespace

TerminalColour terminalColourFor(int pcColour, int terminalColours) {
    // The low three bits pick the hue: 12 gives index 4, curses 1, which becomes 9 with 16
    // colours, else 1 in bold.
    const int base = kBaseColours[pcColour & 7];
    if (pcColour < 8) return {base, false};
    if (terminalColours >= 16) return {base + 8, false};
    return {base, true};
}

int paletteColours(int colours, bool directColour, int indexed) {
    if (!directColour) return colours;
    return std::min(colours, indexed > 0 ? indexed : 8);
}

Placement placementFor(int lines, int columns) {
    Placement placement;
    if (columns < kScreenColumns || lines < kMinimumRows) return placement;
    placement.fits = true;
    placement.rowsShown = std::min(lines, kScreenRows);
    // An odd spare line goes below: 30 lines leave 2 above and 3 under.
    placement.top = (lines - placement.rowsShown) / 2;
    placement.left = (columns - kScreenColumns) / 2;
    return placement;
}

}  // namespace trelk
