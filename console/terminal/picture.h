#pragma once
// The picture on the terminal: the screen model turned into the bytes that
// show it, on every terminal the game can serve, from the terminal's
// description as it is handed in. Only the cells that differ from what the
// terminal shows are written, with the shortest cursor move and only the
// colour changes they need; the caller writes the bytes, so nothing here
// touches the terminal.
//
// What each terminal gets:
// - colour (8 or more of its palette's colours): the PC's colours on black
//   paper, the bright ones as the terminal's own where it has 16, else in
//   bold;
// - no colour: the bright colours in bold where the terminal has it, all
//   others plain; walls, floor and cubes are then one and the same glyph;
// - a UTF-8 locale: each code page 437 code as its Unicode character;
// - any other: the alternate character set (smacs, rmacs, acsc) where the
//   description has the code's line-drawing character, a plain ASCII
//   stand-in where not;
// - a terminal that wraps at once after its last column (am without xenl):
//   its bottom right cell is never written, as that would scroll it;
// - a terminal that clears to its own background rather than the colour set
//   (no bce): the picture's blanks written black, its margins cleared only.
// The work is bounded by the 80x25 picture whatever size the terminal
// reports: margins are only ever cleared, never written cell by cell.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen_model.h"
#include "console/terminal/glyphs.h"
#include "console/terminal/presentation.h"
#include "console/terminal/terminal_description.h"

namespace trelk {

// Why this writer cannot draw on a terminal of this description, as the
// end of a line that starts with the terminal's name ("cannot place the
// cursor"); nothing where it can.
std::optional<std::string> pictureRefusal(const TerminalDescription& description, bool utf8);

class Picture {
public:
    // Only for a description without a pictureRefusal().
    Picture(const TerminalDescription& description, bool utf8);

    // The whole terminal, `lines` by `columns`, cleared: at the start, after
    // a resize or a stop. The next render() is to get every row as dirty.
    void clearAll(std::string& out, int lines, int columns);

    // What differs from the screen model in the rows marked dirty (bit r-1
    // for row r), and the cursor put in place. A change that replaces most
    // of the picture clears the terminal and draws it in full.
    void render(std::string& out, const ScreenModel& screen, std::uint32_t dirtyRows, const Placement& placement);

    // Text at a terminal position, in grey, outside the picture (the notice
    // of a terminal too small for it); cut at the terminal's right edge.
    void text(std::string& out, int line, int column, std::u32string_view text);
    void hideCursor(std::string& out);

    // The cursor at the start of a terminal line (0-based): where the shell
    // goes on when the picture stays on a terminal without an alternate
    // screen.
    void leaveCursorAt(std::string& out, int line);

    // Plain characters and attributes again, before the terminal is given
    // back.
    void finish(std::string& out);
    // Plain characters only, where the attributes are made plain after.
    void leaveAlternateSet(std::string& out) { alternate(out, false); }

    // Whether the terminal shows colours (else bright colours are bold).
    bool colourful() const { return colourful_; }

private:
    struct Glyph {
        Utf8Bytes bytes;  // or the one byte of another character set
        bool alternate = false;  // drawn in the alternate character set
        bool blank = false;
    };
    struct Pen {
        bool known = false;   // what the terminal's attributes are is known
        int foreground = -1;  // -1: the terminal's own
        bool bold = false;
    };
    using Row = std::array<Cell, kScreenColumns>;

    Cell lookOf(const Cell& cell) const;
    bool drawsWithPen(const Cell& look) const;
    void resetPen(std::string& out);
    void penFor(std::string& out, const Cell& look);
    void alternate(std::string& out, bool on);
    void put(std::string& out, const Cell& look);
    void moveTo(std::string& out, int line, int column, const Placement& placement);
    // The rows marked dirty, as render() draws them; the cursor is its own.
    void drawRows(std::string& out, const ScreenModel& screen, std::uint32_t dirtyRows, const Placement& placement);
    void clearPicture(std::string& out);
    std::string cursorMove(int line, int column);
    const std::string& ink(int colour);
    bool isUnwritable(int line, int column) const;

    std::array<Glyph, 256> glyphs_;
    std::array<TerminalColour, 16> colours_{};
    bool utf8_ = false;
    bool colourful_ = false;
    bool clearsToPaper_ = false;  // erasing fills with the paper set (bce), black
    bool wrapsAtOnce_ = false;    // am without xenl
    std::string sgr0_, bold_, civis_, cnorm_, clear_, home_, ed_, el_, cup_, cuf_, setaf_, blackPaper_;
    std::string smacs_, rmacs_, enacs_;
    bool plainCup_ = false;  // cup is the common ANSI form
    bool plainCuf_ = false;  // and so is cuf
    // Each move and colour change made once (interpreting a capability's
    // parameters costs more than looking one up); forgotten at every clearAll(),
    // so the picture's cells bound how many are kept.
    std::map<std::pair<int, int>, std::string> moves_;
    std::array<std::string, 16> ink_;

    int lines_ = 0;
    int columns_ = 0;
    // What the terminal shows at each cell of the picture, as lookOf() gives
    // it, or one of the two states below.
    std::array<Row, kScreenRows> shown_{};
    Cell cleared_{};  // what a cell is after the terminal is cleared
    Pen pen_;
    bool alternate_ = false;
    int cursorLine_ = -1;  // -1: not known
    int cursorColumn_ = -1;
    int cursorShown_ = -1;
};

}  // namespace trelk
