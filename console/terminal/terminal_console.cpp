#include "console/terminal/terminal_console.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "console/line_input.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/glyphs.h"
#include "console/terminal/presentation.h"
#include "console/terminal/terminal_signals.h"

namespace trelk {
namespace {

// A keyboard that keeps reporting input but yields none has gone away (its
// end of file reads as ready for ever); this many in a row count as a hang-up.
constexpr int kEmptyWakesBeforeHangup = 100;

// A paste is read this much at a time, and only until the type-ahead is full.
constexpr std::size_t kReadSize = 4096;

// Input that comes within this gap of the last is the same paste.
constexpr int kBurstGapMs = 5;

std::chrono::nanoseconds sinceEpoch(std::chrono::steady_clock::time_point at) { return at.time_since_epoch(); }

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
    explicit DirectPicture(const TerminalDescription& description) {
        const auto text = [&](const char* name) { return capability(description, name).value_or(""); };
        const bool directColour = description.flag("RGB") || description.number("RGB") > 0 ||
                                  description.string("RGB").has_value();
        const int colours = paletteColours(description.number("colors"), directColour, description.number("CO"));
        sgr0_ = text("sgr0");
        bold_ = text("bold");
        civis_ = text("civis");
        cnorm_ = text("cnorm");
        clear_ = text("clear");
        cup_ = text("cup");
        setaf_ = text("setaf");
        setab_ = text("setab");
        cuf_ = text("cuf");
        clearsToPaper_ = description.flag("bce");
        blackPaper_ = filledIn(setab_, 0).value_or("");
        for (int colour = 0; colour < 16; ++colour) colours_[colour] = terminalColourFor(colour, colours);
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
            const std::string blanks(static_cast<std::size_t>(std::min(columns, kLargestSize)), ' ');
            for (int line = 0; line < std::min(lines, kLargestSize); ++line) {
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

    // The bytes made since last taken, for one write.
    std::string take() { return std::exchange(pending_, std::string()); }

    // The cursor at the start of a terminal line: where the shell goes on
    // when the picture stays on a terminal without an alternate screen.
    void leaveCursorAt(int line) {
        pending_ += parameterised(cup_, line, 0);
        cursorLine_ = line;
        cursorColumn_ = 0;
    }

    // What ends the picture: plain colours again, before the terminal is
    // given back.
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
            found = formatted_.emplace(key, filledIn(capability, first, second).value_or("")).first;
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
        if (made.empty()) made = filledIn(setaf_, colours_[colour].foreground).value_or("");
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


// What each code is drawn with, and where the picture sits on the terminal.
struct TerminalConsole::Display {
    TerminalSession& session;
    bool utf8 = false;
    std::array<wchar_t, 256> wideGlyphs{};
    Placement placement;
    DirectPicture picture;

    explicit Display(TerminalSession& terminal)
        : session(terminal), utf8(terminal.utf8()), picture(terminal.description()) {
        for (int code = 0; code < 256; ++code) {
            const auto byte = static_cast<unsigned char>(code);
            const NarrowGlyph narrow = narrowGlyphFromCp437(byte);
            // Every glyph is one column wide in a UTF-8 locale (a test holds
            // the table to that): a wide one would shift the rest of the row.
            wideGlyphs[code] =
                utf8 ? static_cast<wchar_t>(unicodeFromCp437(byte)) : static_cast<wchar_t>(narrow.ascii);
        }
        place();
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // A size past any terminal's is taken as too large to fill.
    void place() {
        const int lines = session.height();
        const int columns = session.width();
        placement = lines > kLargestSize || columns > kLargestSize ? Placement{} : placementFor(lines, columns);
    }

    void send() { session.write(picture.take()); }

    // The bytes that end the picture, with the cursor at the start of
    // `line` (0-based) where there is no second screen: the picture stays in
    // view there, and the shell goes on below it.
    std::string finishText(int line) {
        if (!session.usesAlternateScreen()) picture.leaveCursorAt(std::min(line, kLargestSize));
        return picture.finishText();
    }

    // The terminal line of the picture's own cursor (after the farewell, the
    // line below its text), or the last line when the picture is not shown.
    int lineOfCursor(const ScreenModel& screen) const {
        if (!placement.fits) return session.height() - 1;
        return placement.top + std::min(screen.cursorRow(), placement.rowsShown) - 1;
    }

    // Draws the rows that changed and puts the cursor in place.
    void render(ScreenModel& screen) {
        const std::uint32_t dirty = screen.takeDirtyRows();
        if (!placement.fits) return;
        picture.render(screen, dirty, placement, wideGlyphs);
        send();
    }

    // At the start: the terminal's set-up and clearing wait for the first
    // picture and go out in the same write (every wait and key read draws
    // first).
    void start(ScreenModel& screen) {
        place();
        if (!placement.fits) return redraw(screen);
        picture.clearAll(session.takeSetUpText(), session.height(), session.width());
        screen.markAllDirty();
    }

    // Everything again, from the screen model: after a resize or a stop.
    void redraw(ScreenModel& screen) {
        const int lines = session.height();
        const int columns = session.width();
        place();
        picture.clearAll(session.takeSetUpText(), lines, columns);
        if (placement.fits) {
            screen.markAllDirty();
            render(screen);
            return;
        }
        screen.takeDirtyRows();
        const bool tooLarge = lines > kLargestSize || columns > kLargestSize;
        const std::wstring times = utf8 ? L"\u00D7" : L"x";
        const std::wstring size = std::to_wstring(columns) + times + std::to_wstring(lines);
        // Keys typed now are dropped, so the way out is named.
        const std::wstring notice =
            tooLarge ? L"Trelk cannot fill a terminal of " + size + L". Make it smaller, or press Ctrl-C to quit."
                     : L"Trelk needs a terminal of at least 80" + times + L"24; this one is " + size +
                           L". Make it larger, or press Ctrl-C to quit.";
        picture.hideCursor();
        // Broken between words on a narrow terminal.
        int line = 0;
        int column = 0;
        std::size_t start = 0;
        while (start < notice.size() && line < std::min(lines, kLargestSize)) {
            const std::size_t end = std::min(notice.find(L' ', start), notice.size());
            const int length = static_cast<int>(end - start);
            if (column > 0 && column + 1 + length > columns) {
                ++line;
                column = 0;
            }
            if (line >= lines) break;
            if (column > 0) ++column;
            picture.text(line, column, notice.substr(start, static_cast<std::size_t>(std::min(length, columns - column))));
            column += length;
            start = end + 1;
        }
        send();
    }
};

TerminalConsole::TerminalConsole(SpeakerOpener openSpeaker)
    : session_(std::make_unique<TerminalSession>()),
      openSpeaker_(openSpeaker),
      display_(std::make_unique<Display>(*session_)),
      keys_(KeyStrings::ofDescription(session_->description()), Charset::ofLocale(session_->utf8())) {
    display_->start(screen_);
}

// The terminal is given back before the sound card goes, and the card's end
// never waits for the sound library: however it ends, the program ends at once.
TerminalConsole::~TerminalConsole() {
    if (speaker_) speaker_->stop();
    if (session_ && display_) session_->endWith(display_->finishText(session_->height() - 1), {});
    display_.reset();
    session_.reset();
    speaker_.reset();
}

void TerminalConsole::close() {
    if (!session_) return;
    if (speaker_) speaker_->stop();
    // The end of the picture, the terminal given back and the text left on
    // the normal screen, all in one write: the terminal takes it in at once
    // and the program is gone right after. Without a second screen the
    // farewell stays where it is drawn; the shell goes on below it.
    const bool keepText = session_->usesAlternateScreen();
    session_->endWith(display_->finishText(display_->lineOfCursor(screen_)),
                      keepText ? screenText(screen_, session_->utf8()) : std::string());
    afterword_ = session_->afterword();
    display_.reset();
    session_.reset();
    speaker_.reset();
}

void TerminalConsole::openSpeakerOnce() {
    if (speaker_) return;
    speaker_ = openSpeaker_ ? openSpeaker_() : std::make_unique<SilentSpeaker>();
}

bool TerminalConsole::interruptPending() { return interruptSignal() != 0; }

void TerminalConsole::throwIfInterrupted() const {
    if (!session_) return;
    if (const int signal = interruptSignal()) throw ProgramInterrupted{signal};
}

void TerminalConsole::serviceEvents() {
    throwIfInterrupted();
    if (takeResize()) {
        session_->updateSize();
        display_->redraw(screen_);
    }
    // While the game was stopped the shell had the terminal, and with it any
    // resize signal: the size is read again on the way back.
    if (takeStopAsked()) {
        session_->stop(display_->finishText(session_->height() - 1));
        session_->updateSize();
        display_->redraw(screen_);
    }
    // Stopped and continued by someone else (SIGSTOP): whoever had the
    // terminal meanwhile may have changed it.
    if (takeContinued()) {
        session_->retakeModes();
        session_->updateSize();
        display_->redraw(screen_);
    }
    throwIfInterrupted();
}

void TerminalConsole::collectKeys() {
    bool readAny = false;
    bool nothingLeft = false;
    std::array<char, kReadSize> buffer;
    while (!typed_.full()) {
        const std::size_t length = session_->readInput(buffer);
        if (length == 0) {
            nothingLeft = true;
            break;
        }
        readAny = true;
        for (const TerminalInput& input : keys_.decode({buffer.data(), length})) typed_.add(input);
        // A key's escape sequence cut short: its rest is due within the
        // escape delay; what has not come by then goes out as it is.
        if (keys_.awaitsKeyString()) {
            if (session_->awaitRestOfKey()) continue;
            for (const TerminalInput& input : keys_.delayOver()) typed_.add(input);
        }
        // Less than a buffer full was all that waited.
        if (length < buffer.size()) break;
    }
    // The keyboard went away in the middle of a key's escape sequence.
    if (keys_.awaitsKeyString() && nothingLeft)
        for (const TerminalInput& input : keys_.delayOver()) typed_.add(input);
    inputSeenEmpty_ = nothingLeft;
    typed_.finish();
    if (typed_.interrupted()) throw ProgramInterrupted{SIGINT};
    if (!readAny) return;
    emptyReadableWakes_ = 0;
    // Keys typed while the picture cannot be seen would answer unseen questions.
    if (!display_->placement.fits) {
        typed_.clear();
        keys_.clear();
    }
    // The type-ahead is full: the rest of this burst of input is dropped
    // unread, a buffer at a time.
    if (typed_.full()) {
        discardBurst();
        keys_.clear();
    }
}

void TerminalConsole::discardBurst() {
    std::array<char, 16 * 1024> buffer;
    while (session_->inputWithin(kBurstGapMs))
        if (session_->readInput(buffer) == 0) return;  // the wait sees the hang-up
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
    return editLine(*this, screen_, prompt);
}

void TerminalConsole::pause(Pause kind) {
    const auto now = std::chrono::steady_clock::now();
    switch (kind) {
    case Pause::KeyboardPass:
        waitUntil(now + kIdlePass, true);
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
    const std::chrono::nanoseconds start = idleSchedule_.start(sinceEpoch(now));
    // While the picture cannot be seen the game holds still: the passes go
    // by only while it is in view.
    const auto begun = now + (start - sinceEpoch(now));
    const auto held = waitUntil(begun + passes * kIdlePass, true);
    if (typed_.empty()) {
        idleSchedule_.ranOut(start, passes, held);
        return passes;
    }
    return passesWhenKeyCame(sinceEpoch(std::chrono::steady_clock::now()) - start - held, passes);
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
