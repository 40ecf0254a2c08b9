#pragma once
// Where and in which colours the 80x25 picture appears on a terminal.

namespace trelk {

// The PC's colour numbers run blue, green, cyan, red...; the terminal's run
// red, green, yellow, blue... Colours 8 to 15 are the bright ones: their own
// terminal colours where the terminal has 16, else the base colour in bold.
struct TerminalColour {
    int foreground = 0;  // a curses colour number
    bool bold = false;
};
TerminalColour terminalColourFor(int pcColour, int terminalColours);

// How many of the terminal's colour numbers name colours of its palette. A
// direct-colour terminal (one with the RGB capability) takes every number
// past its first `indexed` ones (8 unless given) as a red-green-blue value:
// its colour 15 is a blue barely lighter than black, not white.
int paletteColours(int colours, bool directColour, int indexed);

// Rows 1 to 24 hold everything any screen draws, so 80x24 is enough; from
// 80x25 on the whole picture shows, centred on larger terminals.
struct Placement {
    bool fits = false;
    int top = 0;       // terminal line of picture row 1 (0-based)
    int left = 0;      // terminal column of picture column 1 (0-based)
    int rowsShown = 0;
};
Placement placementFor(int lines, int columns);

}  // namespace trelk
