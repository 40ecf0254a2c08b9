#include "console/terminal/terminal_console.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <tuple>
#include <curses.h>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/line_input.h"
#include "console/terminal/glyphs.h"
#include "console/terminal/keyboard.h"
#include "console/terminal/presentation.h"

namespace trelk {
namespace {

// Pair 1 is black on black for colour 0 and the empty background; pairs 2
// to 16 carry colours 1 to 15, always on black.
constexpr short kBlankPair = 1;
constexpr int kPairsNeeded = 17;

// A keyboard that keeps reporting input but yields none has gone away (its
// end of file reads as ready for ever); this many in a row count as a hang-up.
constexpr int kEmptyWakesBeforeHangup = 100;

// Input is read this much at a time at most, and no more at one look than
// the second figure, so that a long paste or burst cannot hold the game.
constexpr std::size_t kReadSize = 4096;
constexpr std::size_t kMostReadAtOnce = 64 * 1024;

// The colours of the terminal's palette, as paletteColours() counts them
// from its description (RGB may be given as a flag, a number or a string).
int terminalPaletteColours() {
    const bool directColour = terminalHas("RGB") || terminalNumber("RGB") > 0 ||
                              !terminalString("RGB").empty();
    return paletteColours(terminalNumber("colors"), directColour, terminalNumber("CO"));
}

}  // namespace


// The picture written straight from the screen model, for a UTF-8 terminal
// with colours: only the cells that differ from what the terminal shows, with
// the shortest cursor move and only the colour changes the cells need.
// (Curses ends every update by going back to plain colours and sets both
// colours at every change, which costs more than the cells of a move
// themselves.) The terminal's strings come from its description; on such a
// terminal curses never starts.
class DirectPicture {
public:
    // Whether this terminal can be drawn on directly; where not, curses draws.
    static bool suits(bool utf8) {
        const int colours = terminalPaletteColours();
        if (!utf8 || colours <= 0 || terminalNumber("pairs") < kPairsNeeded) return false;
        // A terminal that wraps at once after the last column would scroll
        // when the picture's bottom right cell is written.
        const bool wrapsEarly = terminalHas("am") && !terminalHas("xenl");
        for (const char* needed : {"sgr0", "clear", "cup", "setaf", "setab"})
            if (terminalString(needed).empty()) return false;
        return !wrapsEarly && (colours >= 16 || !terminalString("bold").empty());
    }

    // Only for a terminal that suits().
    static std::unique_ptr<DirectPicture> forThisTerminal() {
        const int colours = terminalPaletteColours();
        auto picture = std::make_unique<DirectPicture>();
        DirectPicture& p = *picture;
        p.sgr0_ = terminalString("sgr0");
        p.bold_ = terminalString("bold");
        p.civis_ = terminalString("civis");
        p.cnorm_ = terminalString("cnorm");
        p.clear_ = terminalString("clear");
        p.cup_ = terminalString("cup");
        p.setaf_ = terminalString("setaf");
        p.setab_ = terminalString("setab");
        p.cuf_ = terminalString("cuf");
        p.clearsToPaper_ = terminalHas("bce");
        p.blackPaper_ = terminalParameterised(p.setab_, 0);
        for (int colour = 0; colour < 16; ++colour) p.colours_[colour] = terminalColourFor(colour, colours);
        return picture;
    }

    // The whole terminal, `lines` by `columns`, cleared to black after
    // `setUp` (what takes the terminal for the game, if that is due), the
    // picture (if it fits) to be drawn in full by the next render.
    void clearAll(const std::string& setUp, int lines, int columns) {
        columns_ = columns;
        pending_ += setUp;
        pending_ += sgr0_;
        pending_ += blackPaper_;
        pending_ += ink(7);
        pen_ = Pen{colours_[7].foreground, colours_[7].bold};
        if (clearsToPaper_) {
            pending_ += clear_;
            cursorLine_ = 0;
            cursorColumn_ = 0;
        } else {
            // A terminal that clears to its own background (tmux, screen)
            // would leave the blanks in whatever colour that is, and the
            // picture draws only what differs from black: every cell is
            // written black instead, line by line in case the margin does
            // not wrap.
            const std::string blanks(static_cast<std::size_t>(columns), ' ');
            for (int line = 0; line < lines; ++line) {
                pending_ += parameterised(cup_, line, 0);
                pending_ += blanks;
            }
            cursorLine_ = cursorColumn_ = -1;
        }
        for (auto& row : shown_) row.fill(Cell{});
        cursorShown_ = -1;
    }

    // Draws what differs from the screen model and puts the cursor in place,
    // all in one write.
    void render(const ScreenModel& screen, const std::uint32_t dirty, const Placement& placement,
                const std::array<wchar_t, 256>& glyphs) {
        for (int row = 1; row <= placement.rowsShown; ++row) {
            if ((dirty & (1u << (row - 1))) == 0) continue;
            for (int column = 1; column <= kScreenColumns; ++column) {
                const Cell wanted = shownAs(screen.cell(row, column), glyphs);
                Cell& shown = shown_[row - 1][column - 1];
                if (wanted == shown) continue;
                moveTo(placement.top + row - 1, placement.left + column - 1, placement, glyphs);
                put(wanted, glyphs, placement.left + column - 1);
                shown = wanted;
            }
        }
        const int row = screen.cursorRow();
        const int column = std::min(screen.cursorColumn(), kScreenColumns);
        const int visible = screen.cursorVisible() && row <= placement.rowsShown ? 1 : 0;
        if (visible != cursorShown_) {
            pending_ += visible ? cnorm_ : civis_;
            cursorShown_ = visible;
        }
        // A hidden cursor can stay where the last cell left it; one that
        // cannot be hidden (a VT100) is put out of the way, in the picture's
        // bottom right corner.
        if (visible == 1)
            moveTo(placement.top + std::min(row, placement.rowsShown) - 1, placement.left + column - 1, placement,
                   glyphs);
        else if (civis_.empty())
            moveTo(placement.top + placement.rowsShown - 1, placement.left + kScreenColumns - 1, placement, glyphs);
        flush();
    }

    // Text at a terminal position, in grey, outside the picture (the notice
    // of a terminal too small for it).
    void text(int line, int column, const std::wstring& text) {
        pending_ += parameterised(cup_, line, column);
        for (const wchar_t ch : text) pending_ += utf8FromUnicode(static_cast<char32_t>(ch));
        cursorLine_ = -1;
    }

    void hideCursor() {
        if (cursorShown_ != 0 && !civis_.empty()) pending_ += civis_;
        cursorShown_ = 0;
    }

    void flush() {
        writeOut(pending_);
        pending_.clear();
    }

    // The cursor at the start of a terminal line: where the shell goes on
    // when the picture stays on a terminal without an alternate screen.
    void leaveCursorAt(int line) {
        pending_ += parameterised(cup_, line, 0);
        cursorLine_ = line;
        cursorColumn_ = 0;
    }

    // Plain colours again, before the terminal is given back.
    void finish() {
        pending_ += finishText();
        flush();
    }

    // What finish() would write, left for the caller to send with more.
    std::string finishText() {
        std::string text = std::move(pending_);
        pending_.clear();
        text += sgr0_;
        return text;
    }

private:
    struct Pen {
        int foreground = -1;  // -1: not known
        bool bold = false;
    };

    // A cell as it looks: every blank is a space on black, whatever its colour.
    static Cell shownAs(const Cell& cell, const std::array<wchar_t, 256>& glyphs) {
        const int colour = cell.colour & 15;
        if (colour == 0 || glyphs[cell.code] == L' ') return Cell{' ', 0};
        return Cell{cell.code, static_cast<std::uint8_t>(colour)};
    }

    // A cursor move. The plain forms nearly every terminal uses are filled
    // in at once: a few bytes, with nothing to allocate or look up. Any
    // other form goes through the library's printf-like interpreter, so each
    // move is made once and kept (the picture's cells bound how many).
    std::string parameterised(const std::string& capability, int first, int second = 0) {
        if (std::optional<std::string> plain = plainCursorMove(capability, first, second)) return *std::move(plain);
        const auto key = std::make_tuple(&capability, first, second);
        auto found = formatted_.find(key);
        if (found == formatted_.end())
            found = formatted_.emplace(key, terminalParameterised(capability, first, second)).first;
        return found->second;
    }

    // The bytes that draw a cell with the pen as it is, or nothing when the
    // pen would have to change.
    bool drawsWithPen(const Cell& cell) const {
        if (pen_.foreground < 0) return false;
        if (cell.colour == 0) return true;
        const TerminalColour& colour = colours_[cell.colour];
        return colour.foreground == pen_.foreground && colour.bold == pen_.bold;
    }

    static void appendGlyph(std::string& out, const Cell& cell, const std::array<wchar_t, 256>& glyphs) {
        out += utf8FromUnicode(static_cast<char32_t>(cell.colour == 0 ? L' ' : glyphs[cell.code]));
    }

    void moveTo(int line, int column, const Placement& placement, const std::array<wchar_t, 256>& glyphs) {
        if (line == cursorLine_ && column == cursorColumn_) return;
        std::string best = parameterised(cup_, line, column);
        if (line == cursorLine_ && column > cursorColumn_) {
            if (!cuf_.empty()) {
                std::string right = parameterised(cuf_, column - cursorColumn_);
                if (right.size() < best.size()) best = std::move(right);
            }
            // Writing the cells in between again, when the pen draws them
            // as they are, may be shorter still.
            std::string again;
            bool drawable = true;
            for (int at = cursorColumn_; at < column && drawable; ++at) {
                const int row = line - placement.top + 1;
                const int col = at - placement.left + 1;
                drawable = row >= 1 && row <= placement.rowsShown && col >= 1 && col <= kScreenColumns &&
                           drawsWithPen(shown_[row - 1][col - 1]);
                if (drawable) appendGlyph(again, shown_[row - 1][col - 1], glyphs);
            }
            if (drawable && again.size() < best.size()) best = std::move(again);
        }
        pending_ += best;
        cursorLine_ = line;
        cursorColumn_ = column;
    }

    const std::string& ink(int colour) {
        std::string& made = ink_[colour];
        if (made.empty()) made = terminalParameterised(setaf_, colours_[colour].foreground);
        return made;
    }

    void put(const Cell& cell, const std::array<wchar_t, 256>& glyphs, int column) {
        if (!drawsWithPen(cell)) {
            const int colour = cell.colour == 0 ? 7 : cell.colour;
            const TerminalColour wanted = colours_[colour];
            if (pen_.foreground < 0 || (pen_.bold && !wanted.bold)) {
                pending_ += sgr0_;
                pending_ += blackPaper_;
                pen_ = Pen{-1, false};
            }
            if (wanted.bold && !pen_.bold) pending_ += bold_;
            if (wanted.foreground != pen_.foreground) pending_ += ink(colour);
            pen_ = Pen{wanted.foreground, wanted.bold};
        }
        appendGlyph(pending_, cell, glyphs);
        // After the last column the cursor waits at the edge until the next
        // character wraps it: where it is then is not to be relied on.
        if (column + 1 >= columns_)
            cursorLine_ = cursorColumn_ = -1;
        else
            ++cursorColumn_;
    }

    std::string sgr0_, bold_, civis_, cnorm_, clear_, cup_, setaf_, setab_, cuf_;
    bool clearsToPaper_ = false;  // clearing fills with the background colour set
    std::map<std::tuple<const std::string*, int, int>, std::string> formatted_;
    std::array<TerminalColour, 16> colours_{};
    // The colour changes, each made once: setaf for a colour when it is first
    // drawn (the library's interpreter is the dearest part of the start, and
    // a first picture uses few of the sixteen), setab black at once.
    std::array<std::string, 16> ink_;
    std::string blackPaper_;
    std::array<std::array<Cell, kScreenColumns>, kScreenRows> shown_{};
    Pen pen_;
    int cursorLine_ = -1;
    int cursorColumn_ = -1;
    int cursorShown_ = -1;
    int columns_ = 0;
    std::string pending_;
};

namespace {
bool drawsDirectly(bool utf8) { return DirectPicture::suits(utf8); }
}  // namespace

// The curses side: what each code and colour is drawn with, and where the
// picture sits on the terminal.
struct TerminalConsole::Display {
    TerminalSession& session;
    bool utf8 = false;
    bool colourful = false;
    std::array<wchar_t, 256> wideGlyphs{};
    std::array<chtype, 256> narrowGlyphs{};
    std::array<attr_t, 16> attributes{};
    std::array<short, 16> pairs{};
    Placement placement;
    int cursorState = -1;  // what curs_set() was last given; -1 unknown
    bool cursorHides = true;
    int cursorLine = -1;
    int cursorColumn = -1;
    std::unique_ptr<DirectPicture> direct;

    explicit Display(TerminalSession& terminal) : session(terminal), utf8(terminal.utf8()) {
        for (int code = 0; code < 256; ++code) {
            const auto byte = static_cast<unsigned char>(code);
            const NarrowGlyph narrow = narrowGlyphFromCp437(byte);
            narrowGlyphs[code] = narrow.acs != 0 ? NCURSES_ACS(narrow.acs) : static_cast<chtype>(narrow.ascii);
            // Every glyph is one column wide in a UTF-8 locale (a test holds
            // the table to that): a wide one would shift the rest of the row.
            wideGlyphs[code] =
                utf8 ? static_cast<wchar_t>(unicodeFromCp437(byte)) : static_cast<wchar_t>(narrow.ascii);
        }
        placement = placementFor(session.height(), session.width());
        if (session.drawsItself()) {
            direct = DirectPicture::forThisTerminal();
            return;
        }
        colourful = has_colors() && start_color() == OK && COLOR_PAIRS >= kPairsNeeded;
        const int palette = colourful ? terminalPaletteColours() : 0;
        for (int colour = 0; colour < 16; ++colour) {
            const TerminalColour terminal = terminalColourFor(colour, palette);
            attributes[colour] = terminal.bold ? A_BOLD : A_NORMAL;
            pairs[colour] = 0;
            if (colourful) {
                pairs[colour] = static_cast<short>(kBlankPair + colour);
                init_pair(pairs[colour], static_cast<short>(terminal.foreground), COLOR_BLACK);
            }
        }
        if (colourful) wbkgdset(stdscr, ' ' | COLOR_PAIR(kBlankPair));
    }

    // However the program ends, the shell goes on below the picture, on the
    // terminal's last line, as it does after curses.
    ~Display() { finishDirect(session.height() - 1); }

    // Ends the direct picture, with the cursor where the shell goes on.
    void finishDirect(int line) {
        if (!direct) return;
        endDirectAt(line);
        direct.reset();
    }

    // Where there is no alternate screen the picture stays in view and the
    // cursor is put at the start of `line` (0-based), not left after the
    // last cell drawn.
    void endDirectAt(int line) {
        if (!session.usesAlternateScreen()) direct->leaveCursorAt(line);
        direct->finish();
    }

    // The terminal line of the picture's own cursor (after the farewell, the
    // line below its text), or the last line when the picture is not shown.
    int lineOfCursor(const ScreenModel& screen) const {
        if (!placement.fits) return session.height() - 1;
        return placement.top + std::min(screen.cursorRow(), placement.rowsShown) - 1;
    }

    // The bytes that end the direct picture, when curses is not to draw
    // any more: empty for a picture drawn by curses, which ends it itself.
    std::string finishText() {
        if (!direct) return {};
        std::string text = direct->finishText();
        direct.reset();
        return text;
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Before the terminal is given back for a while (a stop): the shell's
    // notice of the stop comes on the last line.
    void giveBack() {
        if (direct) endDirectAt(session.height() - 1);
    }

    void drawCell(int line, int column, const Cell& cell) {
        const int colour = cell.colour & 15;
        const unsigned char code = colour == 0 ? ' ' : cell.code;
        if (utf8) {
            const wchar_t text[2] = {wideGlyphs[code], L'\0'};
            cchar_t wide;
            setcchar(&wide, text, attributes[colour], pairs[colour], nullptr);
            mvwadd_wch(stdscr, line, column, &wide);
        } else {
            mvwaddch(stdscr, line, column, narrowGlyphs[code] | attributes[colour] | COLOR_PAIR(pairs[colour]));
        }
    }

    // Draws the rows that changed and puts the cursor in place; refreshes
    // the terminal only when something is different.
    void render(ScreenModel& screen) {
        const std::uint32_t dirty = screen.takeDirtyRows();
        if (!placement.fits) return;
        if (direct) return direct->render(screen, dirty, placement, wideGlyphs);
        bool changed = false;
        for (int row = 1; row <= placement.rowsShown; ++row) {
            if ((dirty & (1u << (row - 1))) == 0) continue;
            for (int column = 1; column <= kScreenColumns; ++column)
                drawCell(placement.top + row - 1, placement.left + column - 1, screen.cell(row, column));
            changed = true;
        }
        const int row = screen.cursorRow();
        const int column = std::min(screen.cursorColumn(), kScreenColumns);
        const int wanted = screen.cursorVisible() && row <= placement.rowsShown ? 1 : 0;
        if (wanted != cursorState) {
            if (curs_set(wanted) == ERR && wanted == 0) cursorHides = false;
            cursorState = wanted;
            changed = true;
        }
        int line = placement.top + std::min(row, placement.rowsShown) - 1;
        int col = placement.left + column - 1;
        if (wanted == 0 && !cursorHides) {
            // A terminal that cannot hide the cursor (a VT100) gets it out
            // of the way, in the picture's bottom right corner.
            line = placement.top + placement.rowsShown - 1;
            col = placement.left + kScreenColumns - 1;
        }
        if (changed || line != cursorLine || col != cursorColumn) {
            wmove(stdscr, line, col);
            cursorLine = line;
            cursorColumn = col;
            wrefresh(stdscr);
        }
    }

    // At the start, where the picture is written directly and fits: the
    // terminal's clearing waits for the first picture and goes out in the
    // same write (every wait and key read draws first).
    void start(ScreenModel& screen) {
        placement = placementFor(session.height(), session.width());
        if (!direct || !placement.fits) return redraw(screen);
        direct->clearAll(session.takeSetUpText(), session.height(), session.width());
        screen.markAllDirty();
    }

    // Everything again, from the screen model: after a resize or a stop.
    void redraw(ScreenModel& screen) {
        const int lines = session.height();
        const int columns = session.width();
        placement = placementFor(lines, columns);
        if (direct) {
            direct->clearAll(session.takeSetUpText(), lines, columns);
        } else {
            werase(stdscr);
            clearok(curscr, TRUE);
        }
        cursorState = cursorLine = cursorColumn = -1;
        if (placement.fits) {
            screen.markAllDirty();
            render(screen);
            return;
        }
        screen.takeDirtyRows();
        const std::wstring times = utf8 ? L"\u00D7" : L"x";
        // Keys typed now are dropped, so the way out is named.
        const std::wstring notice = L"Trelk needs a terminal of at least 80" + times + L"24; this one is " +
                                    std::to_wstring(columns) + times + std::to_wstring(lines) +
                                    L". Make it larger, or press Ctrl-C to quit.";
        if (direct)
            direct->hideCursor();
        else
            curs_set(0);
        // Broken between words on a narrow terminal (curses itself would
        // break inside them).
        int line = 0;
        int column = 0;
        std::size_t start = 0;
        while (start < notice.size() && line < lines) {
            const std::size_t end = std::min(notice.find(L' ', start), notice.size());
            const int length = static_cast<int>(end - start);
            if (column > 0 && column + 1 + length > columns) {
                ++line;
                column = 0;
            }
            if (line >= lines) break;
            if (column > 0) ++column;
            const std::wstring word = notice.substr(start, static_cast<std::size_t>(std::min(length, columns - column)));
            if (direct)
                direct->text(line, column, word);
            else
                mvwaddnwstr(stdscr, line, column, word.c_str(), static_cast<int>(word.size()));
            column += length;
            start = end + 1;
        }
        if (direct)
            direct->flush();
        else
            wrefresh(stdscr);
    }
};

TerminalConsole::TerminalConsole(SpeakerOpener openSpeaker)
    : session_(std::make_unique<TerminalSession>(drawsDirectly)),
      openSpeaker_(openSpeaker),
      display_(std::make_unique<Display>(*session_)),
      keys_(*descriptionInForce(), Charset::ofLocale(session_->utf8())) {
    display_->start(screen_);
}

// The terminal is given back before the sound card goes, and the card's end
// never waits for the sound library: however it ends, the program ends at once.
TerminalConsole::~TerminalConsole() {
    if (speaker_) speaker_->stop();
    display_.reset();
    session_.reset();
    speaker_.reset();
}

void TerminalConsole::close() {
    if (!session_) return;
    if (speaker_) speaker_->stop();
    const bool keepText = session_->usesAlternateScreen();
    const bool utf8 = session_->utf8();
    bool textWritten = false;
    if (keepText) {
        // The end of the picture, the terminal given back and the text left
        // on the normal screen, all in one write: the terminal takes it in at
        // once and the program is gone right after.
        std::string last = display_->finishText();
        if (!last.empty()) {
            textWritten = session_->endWith(last, screenText(screen_, utf8));
            if (!textWritten) writeOut(last);
        }
    } else {
        // The farewell stays where it is drawn; the shell goes on below it.
        display_->finishDirect(display_->lineOfCursor(screen_));
    }
    display_.reset();
    session_.reset();
    speaker_.reset();
    // In one write: standard output is line-buffered on a terminal, and a
    // write a line would make the terminal take each line on its own.
    if (keepText && !textWritten) writeOut(screenText(screen_, utf8));
}

void TerminalConsole::openSpeakerOnce() {
    if (speaker_) return;
    speaker_ = openSpeaker_ ? openSpeaker_() : std::make_unique<SilentSpeaker>();
}

bool TerminalConsole::interruptPending() { return TerminalSession::interruptSignal() != 0; }

void TerminalConsole::throwIfInterrupted() const {
    if (!session_) return;
    if (const int signal = session_->interruptSignal()) throw ProgramInterrupted{signal};
}

void TerminalConsole::serviceEvents() {
    throwIfInterrupted();
    if (session_->takeResize()) {
        session_->updateSize();
        display_->redraw(screen_);
    }
    // While the game was stopped the shell had the terminal, and with it any
    // resize signal: the size is read again on the way back.
    if (session_->takeStopAsked()) {
        display_->giveBack();
        session_->stop();
        session_->updateSize();
        display_->redraw(screen_);
    }
    if (session_->takeContinued()) {
        session_->retakeModes();
        session_->updateSize();
        display_->redraw(screen_);
    }
}

void TerminalConsole::collectKeys() {
    bool readAny = false;
    bool nothingLeft = false;
    std::array<char, kReadSize> buffer;
    std::size_t total = 0;
    for (bool first = true;; first = false) {
        // Read only as far as the type-ahead has room, so that the game
        // takes each key of a burst before the next are read; a burst being
        // dropped, a full type-ahead (its overflow) and a paste are read a
        // buffer at a time.
        const std::size_t room = typed_.room();
        const std::size_t wanted =
            room == 0 || typed_.dropping() || keys_.pasting() ? buffer.size() : std::min(room, buffer.size());
        const std::size_t length = session_->readInput(std::span(buffer).first(wanted));
        decoded_.clear();
        if (length > 0) {
            readAny = true;
            total += length;
            typed_.arrived(std::chrono::steady_clock::now());
            keys_.decode({buffer.data(), length}, decoded_);
            for (const TypedKey& key : decoded_) typed_.add(key);
        }
        if (length == wanted) {
            if (total < kMostReadAtOnce && (!typed_.full() || typed_.dropping())) continue;
            break;
        }
        nothingLeft = length == 0;
        if (!keys_.awaitsRest()) break;
        // A sequence cut short: its rest is due within the escape delay;
        // what has not come by then goes out as it is.
        if ((length > 0 || first) && session_->awaitRestOfKey()) continue;
        decoded_.clear();
        keys_.delayOver(decoded_);
        for (const TypedKey& key : decoded_) typed_.add(key);
        break;
    }
    inputSeenEmpty_ = nothingLeft;
    if (typed_.interrupted()) throw ProgramInterrupted{SIGINT};
    if (!readAny) return;
    emptyReadableWakes_ = 0;
    // Keys typed while the picture cannot be seen would answer unseen questions.
    if (!display_->placement.fits) typed_.clear();
}

std::chrono::steady_clock::duration TerminalConsole::waitUntil(
    std::optional<std::chrono::steady_clock::time_point> deadline, bool endOnKey) {
    std::chrono::steady_clock::duration heldFor{};
    for (;;) {
        serviceEvents();
        display_->render(screen_);
        if (endOnKey) {
            // A look that found nothing needs no second one: input that has
            // come since ends the wait below at once.
            if (!inputSeenEmpty_) collectKeys();
            if (!typed_.empty()) return heldFor;
        }
        // The game holds still while the terminal is too small to show it:
        // the time held does not count towards the deadline, so what was
        // left of the wait when the terminal shrank is still left after.
        const bool held = endOnKey && !display_->placement.fits;
        // Without a deadline the sleep lasts until a key or a signal: the
        // signal handlers write to the wake pipe, so none is missed.
        int sleepMs = -1;
        const auto now = std::chrono::steady_clock::now();
        if (deadline && !held) {
            if (now >= *deadline) return heldFor;
            sleepMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count());
        }
        openSpeakerOnce();   // the screen is out: the sound card may start now
        const TerminalSession::Wake wake = session_->wait(sleepMs, endOnKey);
        if (held) {
            const auto stillFor = std::chrono::steady_clock::now() - now;
            heldFor += stillFor;
            if (deadline) *deadline += stillFor;
        }
        inputSeenEmpty_ = endOnKey && wake == TerminalSession::Wake::Timeout;
        switch (wake) {
        case TerminalSession::Wake::Hangup:
            throw ProgramInterrupted{SIGHUP};
        case TerminalSession::Wake::Input:
            if (++emptyReadableWakes_ > kEmptyWakesBeforeHangup) throw ProgramInterrupted{SIGHUP};
            break;
        case TerminalSession::Wake::Timeout:
        case TerminalSession::Wake::Signal:
            break;
        }
    }
}

void TerminalConsole::waitFor(std::chrono::milliseconds length) {
    if (length.count() <= 0) {
        throwIfInterrupted();
        return;
    }
    waitUntil(std::chrono::steady_clock::now() + length, false);
}

void TerminalConsole::locate(int row, int column, bool cursorVisible) {
    throwIfInterrupted();
    screen_.locate(row, column, cursorVisible);
}

void TerminalConsole::setColour(int colour) {
    throwIfInterrupted();
    screen_.setColour(colour);
}

void TerminalConsole::write(std::string_view cp437) {
    throwIfInterrupted();
    screen_.write(cp437);
}

void TerminalConsole::writeLine(std::string_view cp437) {
    throwIfInterrupted();
    screen_.writeLine(cp437);
}

void TerminalConsole::clearScreen() {
    throwIfInterrupted();
    screen_.clearScreen();
}

void TerminalConsole::setTextViewport(int top, int bottom) {
    throwIfInterrupted();
    screen_.setTextViewport(top, bottom);
}

void TerminalConsole::clearTextViewport() {
    throwIfInterrupted();
    screen_.clearTextViewport();
}

void TerminalConsole::resetTextViewport() {
    throwIfInterrupted();
    screen_.resetTextViewport();
}

Key TerminalConsole::readKey() {
    serviceEvents();
    display_->render(screen_);
    if (typed_.empty()) collectKeys();
    return typed_.take().value_or(Key::none());
}

std::string TerminalConsole::inputLine(std::string_view prompt) {
    throwIfInterrupted();
    // Pasted characters are kept for the line, and only for it.
    struct LineInput {
        TypeAhead& typed;
        explicit LineInput(TypeAhead& t) : typed(t) { typed.setLineInput(true); }
        ~LineInput() { typed.setLineInput(false); }
    } lineInput(typed_);
    return editLine(*this, screen_, prompt);
}

void TerminalConsole::pause(Pause kind) {
    const auto now = std::chrono::steady_clock::now();
    switch (kind) {
    case Pause::KeyboardPass:
        waitUntil(now + kKeyboardPassPause, true);
        return;
    case Pause::Blink:
        waitUntil(now + kBlinkPause, true);
        return;
    case Pause::TripleBonus:
        waitUntil(now + kTripleBonusPause, true);
        return;
    case Pause::UntilKey:
        waitUntil(std::nullopt, true);
        return;
    }
}

int TerminalConsole::idlePasses(int passes) {
    const auto now = std::chrono::steady_clock::now();
    auto start = now;
    if (idleScheduleEnd_ && now - *idleScheduleEnd_ < kKeyboardPassPause) start = *idleScheduleEnd_;
    idleScheduleEnd_.reset();
    // While the picture cannot be seen the game holds still: the passes go
    // by only while it is in view.
    const auto deadline = start + passes * kKeyboardPassPause;
    const auto held = waitUntil(deadline, true);
    if (typed_.empty()) {
        idleScheduleEnd_ = deadline + held;
        return passes;
    }
    // The key came during the pass in which this much time had gone by.
    const auto elapsed = std::chrono::steady_clock::now() - start - held;
    const auto passed = (elapsed + kKeyboardPassPause - std::chrono::steady_clock::duration{1}) / kKeyboardPassPause;
    return static_cast<int>(std::clamp<decltype(passed)>(passed, 1, passes));
}

void TerminalConsole::tone(float hertz, float ticks) {
    throwIfInterrupted();
    openSpeakerOnce();
    waitFor(speaker_->tone(hertz, ticks));
}

void TerminalConsole::playTune(std::string_view macro) {
    throwIfInterrupted();
    openSpeakerOnce();
    waitFor(speaker_->playTune(macro));
}

float TerminalConsole::clock() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    const double hundredths = static_cast<double>(now.tv_nsec / 10'000'000) / 100.0;
    return static_cast<float>(seconds + hundredths);
}

}  // namespace trelk
