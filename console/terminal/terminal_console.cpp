#include "console/terminal/terminal_console.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/line_input.h"
#include "console/terminal/glyphs.h"
#include "console/terminal/keyboard.h"
#include "console/terminal/picture.h"
#include "console/terminal/presentation.h"
#include "console/terminal/terminal_signals.h"

namespace trelk {
namespace {

// A keyboard that keeps reporting input but yields none has gone away (its
// end of file reads as ready for ever); this many in a row count as a hang-up.
constexpr int kEmptyWakesBeforeHangup = 100;

// Input is read this much at a time at most, and no more at one look than
// the second figure, so that a long paste or burst cannot hold the game.
constexpr std::size_t kReadSize = 4096;
constexpr std::size_t kMostReadAtOnce = 64 * 1024;

std::chrono::nanoseconds sinceEpoch(std::chrono::steady_clock::time_point at) { return at.time_since_epoch(); }

}  // namespace

// Where the picture sits on the terminal, and what it does when it cannot be
// shown there.
struct TerminalConsole::Display {
    TerminalSession& session;
    Placement placement;
    Picture picture;

    explicit Display(TerminalSession& terminal)
        : session(terminal), picture(terminal.description(), terminal.utf8()) {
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

    // The bytes that end the picture, with the cursor at the start of
    // `line` (0-based) where there is no second screen: the picture stays in
    // view there, and the shell goes on below it.
    std::string finishText(int line) {
        std::string out;
        if (!session.usesAlternateScreen()) picture.leaveCursorAt(out, std::min(line, kLargestSize - 1));
        // Plain attributes come with the give-back that always follows.
        picture.leaveAlternateSet(out);
        return out;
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
        std::string out = std::exchange(pending_, std::string());
        picture.render(out, screen, dirty, placement);
        session.write(out);
    }

    // At the start: the terminal's set-up and clearing wait for the first
    // picture and go out in the same write (every wait and key read draws
    // first).
    void start(ScreenModel& screen) {
        place();
        if (!placement.fits) return redraw(screen);
        pending_ = session.takeSetUpText();
        picture.clearAll(pending_, session.height(), session.width());
        screen.markAllDirty();
    }

    // The picture's end, then `between` (a visit to the normal screen) and
    // the whole picture again.
    void redrawAfter(ScreenModel& screen, std::string between) {
        picture.finish(pending_);
        pending_ += between;
        redraw(screen);
    }

    // Everything again, from the screen model: after a resize or a stop.
    void redraw(ScreenModel& screen) {
        const int lines = session.height();
        const int columns = session.width();
        place();
        std::string out = std::exchange(pending_, std::string()) + session.takeSetUpText();
        picture.clearAll(out, lines, columns);
        if (placement.fits) {
            screen.markAllDirty();
            picture.render(out, screen, screen.takeDirtyRows(), placement);
            session.write(out);
            return;
        }
        screen.takeDirtyRows();
        const bool tooLarge = lines > kLargestSize || columns > kLargestSize;
        const std::u32string times = session.utf8() ? U"\u00D7" : U"x";
        const auto number = [](int value) {
            const std::string digits = std::to_string(value);
            return std::u32string(digits.begin(), digits.end());
        };
        const std::u32string size = number(columns) + times + number(lines);
        // Keys typed now are dropped, so the way out is named.
        const std::u32string notice =
            tooLarge ? U"Trelk cannot fill a terminal of " + size + U". Make it smaller, or press Ctrl-C to quit."
                     : U"Trelk needs a terminal of at least 80" + times + U"24; this one is " + size +
                           U". Make it larger, or press Ctrl-C to quit.";
        picture.hideCursor(out);
        // Broken between words on a narrow terminal.
        int line = 0;
        int column = 0;
        std::size_t start = 0;
        while (start < notice.size() && line < std::min(lines, kLargestSize)) {
            const std::size_t end = std::min(notice.find(U' ', start), notice.size());
            const int length = static_cast<int>(end - start);
            if (column > 0 && column + 1 + length > columns) {
                ++line;
                column = 0;
            }
            if (line >= lines) break;
            if (column > 0) ++column;
            picture.text(out, line, column,
                         std::u32string_view(notice).substr(start, static_cast<std::size_t>(std::min(length, columns - column))));
            column += length;
            start = end + 1;
        }
        session.write(out);
    }

private:
    // What is due before the next picture: the set-up and clearing at the
    // start, which go out with the first picture in one write.
    std::string pending_;
};

TerminalConsole::TerminalConsole(SpeakerOpener openSpeaker)
    : session_(std::make_unique<TerminalSession>()),
      openSpeaker_(openSpeaker),
      display_(std::make_unique<Display>(*session_)),
      keys_(session_->description(), Charset::ofLocale(session_->utf8())) {
    const PasteBrackets paste = pasteBracketsOf(session_->description());
    session_->addModes(paste.enable, paste.giveBack);
    display_->start(screen_);
}

// The terminal is given back before the sound card goes, and the card's end
// never waits for the sound library: however it ends, the program ends at once.
TerminalConsole::~TerminalConsole() {
    if (speaker_) speaker_->stop();
    if (!closed_) session_->endWith(display_->finishText(session_->height() - 1), {});
    display_.reset();
    session_.reset();
    speaker_.reset();
}

// The text to stay goes out to the normal screen now, while the farewell
// waits for its key, and the farewell is drawn again on the second screen,
// in one write: after the last key only the terminal is given back.
void TerminalConsole::keepOnScreen() {
    throwIfInterrupted();
    if (textKept_) return;
    if (std::optional<std::string> visit = session_->visitNormalScreen(screenText(screen_, session_->utf8()))) {
        display_->redrawAfter(screen_, *std::move(visit));
        textKept_ = true;
    }
}

void TerminalConsole::close() {
    if (closed_) return;
    closed_ = true;
    if (speaker_) speaker_->stop();
    // The end of the picture, the terminal given back and the text left on
    // the normal screen (unless it is there already), all in one write: the
    // terminal takes it in at once and the program is gone right after.
    // Without a second screen the farewell stays where it is drawn; the
    // shell goes on below it. The rest (the signals, the memory) is left to
    // the destructor, which a program that ends at once never runs.
    const bool keepText = session_->usesAlternateScreen() && !textKept_;
    session_->endWith(display_->finishText(display_->lineOfCursor(screen_)),
                      keepText ? screenText(screen_, session_->utf8()) : std::string());
    session_->giveBack();
    afterword_ = session_->afterword();
}

void TerminalConsole::openSpeakerOnce() {
    if (speaker_) return;
    speaker_ = openSpeaker_ ? openSpeaker_() : std::make_unique<SilentSpeaker>();
}

void TerminalConsole::throwIfInterrupted() const {
    if (closed_) return;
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
        if (speaker_) speaker_->hold(true);
        session_->stop(display_->finishText(session_->height() - 1));
        if (speaker_) speaker_->hold(false);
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
