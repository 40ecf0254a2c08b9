#include "console/terminal/terminal_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "console/terminal/capabilities.h"
#include "console/terminal/picture.h"
#include "console/terminal/terminal_settings.h"
#include "console/terminal/terminal_signals.h"

namespace trelk {
namespace {

// How long the give-back at the end waits for a terminal that takes no
// output (a stalled link) before it gives up on it: the modes are put back
// and the program ends either way.
constexpr int kGiveBackWaitMs = 250;

std::string quotedType(std::string_view type) {
    // No name is that long; a value past it is cut, not poured out whole.
    constexpr std::size_t kQuoted = 64;
    std::string quoted = "\"";
    quoted += type.size() > kQuoted ? std::string(type.substr(0, kQuoted)) + "..." : std::string(type);
    quoted += '"';
    return quoted;
}

// With no file descriptor left the terminal's description cannot even be
// opened; that, not the terminal type, is what to tell (`cannot` says what
// could not be done). Asked after the failure by taking a descriptor, since
// the later tries (other directories) leave errno at some other error.
void throwIfOutOfFiles(const char* cannot = "Trelk cannot read the terminal's description") {
    const int probe = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (probe >= 0) {
        ::close(probe);
        return;
    }
    if (errno == EMFILE || errno == ENFILE)
        throw TerminalUnavailable(std::string(cannot) + ": " + std::strerror(errno));
}

// Started with one of them closed (`trelk 2>&-`), the first file the game
// opens would take its number: the wake pipe put under standard error, or a
// save written to by whatever writes to standard error. /dev/null holds
// the place instead.
void fillClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number: this one, the ones below it being open.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

struct FoundDescription {
    TerminalDescription description;
    std::string afterword;  // what to say of a stand-in
};

// The terminal's description, read on its own before anything is written,
// so that a terminal the game cannot use gets one plain line instead of a
// garbled screen.
FoundDescription readDescription(bool utf8) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        throw TerminalUnavailable("Trelk needs a terminal: its input and output must not be redirected");
    const char* setting = std::getenv("TERM");
    const std::string type = setting ? setting : "";
    if (type.empty())
        throw TerminalUnavailable(std::string("Trelk needs to know the terminal type, but TERM is ") +
                                  (setting ? "empty" : "not set"));
    const std::vector<std::string> directories = descriptionDirectoriesOfEnvironment();
    std::optional<TerminalDescription> description = findDescription(type, directories);
    std::string afterword;
    if (!description) {
        throwIfOutOfFiles();
        const std::optional<std::string_view> base = familyBase(type);
        if (base) description = findDescription(*base, directories);
        if (!description) {
            throw TerminalUnavailable("Trelk does not know the terminal type " + quotedType(type) +
                                      ": its description is not installed (Debian's package ncurses-term has "
                                      "most), or try TERM=" + std::string(base.value_or("xterm-256color")));
        }
        afterword = "trelk: the terminal type " + quotedType(type) +
                    " is not described on this system (Debian's package ncurses-term has most); played as " +
                    quotedType(*base);
    }
    if (std::optional<std::string> refusal = pictureRefusal(*description, utf8))
        throw TerminalUnavailable("Trelk cannot run on a terminal of the type " + quotedType(type) + ": " + *refusal);
    return {*std::move(description), std::move(afterword)};
}

// The modes the game runs in, made from the ones it found: key at a time,
// no echo, no translation of line ends either way, and Ctrl-C and Ctrl-Z
// keep their signals (with no flush of the output). Flow control is off, so
// that Ctrl-S and Ctrl-Q are keys like any other instead of freezing the
// output, and a read returns at once with what waits, nothing when nothing
// does, so that looking costs one call.
termios gameModes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// Library chatter on standard error would land in the middle of the picture.
class StandardErrorAside {
public:
    StandardErrorAside() : saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~StandardErrorAside() { putBack(); }
    void putBack() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(std::exchange(saved_, -1));
    }
    StandardErrorAside(const StandardErrorAside&) = delete;
    StandardErrorAside& operator=(const StandardErrorAside&) = delete;

private:
    int saved_;
};

// Text of lines, for a terminal whose own newline translation is off (the
// game's modes, still in force when the text goes out).
void addLines(std::string& out, std::string_view text) {
    for (const char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
}

// Writes what the terminal takes within the wait for each part; the rest of
// a terminal that has stopped taking output is dropped.
void writeWithin(std::string_view bytes, int waitMs) {
    while (!bytes.empty()) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        const int ready = ::poll(&out, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (out.revents & POLLOUT) == 0) return;
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The modes found at the start, put back at the end. The give-back writes
// first and then sets them at once: waiting for the output to drain would
// wait for ever on a terminal that takes none.
class TerminalModes {
public:
    TerminalModes() : saved_(::tcgetattr(STDIN_FILENO, &found_) == 0) {}
    ~TerminalModes() {
        if (!given_) putBack();
    }
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;
    const termios* found() const { return saved_ ? &found_ : nullptr; }
    void putBack() const {
        if (saved_) ::tcsetattr(STDIN_FILENO, TCSANOW, &found_);
    }
    // Put back for good, at the end.
    void giveBack() {
        putBack();
        given_ = true;
    }

private:
    termios found_{};
    bool saved_;
    bool given_ = false;
};

}  // namespace

// Made in this order and undone in the reverse: the signals are taken
// before the terminal is touched, and given back after it is restored.
struct TerminalSession::Parts {
    FoundDescription found;
    TerminalSignals signals;
    TerminalModes modes;
    StandardErrorAside standardError;
    termios gameModes{};
    bool haveModes = false;
    // The bytes that take the terminal for the game and give it back.
    std::string takeOver, keypadOn, giveBack, due, lastWrite;

    bool givenBack = false;

    explicit Parts(FoundDescription description) : found(std::move(description)) {}
    ~Parts() { writeLast(); }
    void writeLast() {
        if (std::exchange(givenBack, true)) return;
        const std::string& last = lastWrite.empty() ? giveBack : lastWrite;
        // After a signal that ends the program the terminal may be the
        // reason (one that takes no output): it gets a short while only.
        writeWithin(last, kGiveBackWaitMs);
        signals.clearCrashRestore();
    }
};

TerminalSession::TerminalSession() : escapeDelayMs_(trelk::escapeDelayMs(std::getenv("ESCDELAY"))) {
    fillClosedStandardDescriptors();
    utf8_ = characterSetIsUtf8();
    parts_ = std::make_unique<Parts>(readDescription(utf8_));
    Parts& p = *parts_;
    afterword_ = p.found.afterword;
    const TerminalDescription& description = p.found.description;
    // The game's files need a descriptor at least; better said now than at
    // the first save.
    throwIfOutOfFiles("Trelk cannot open its files");
    p.haveModes = p.modes.found() != nullptr;
    if (p.haveModes) p.gameModes = gameModes(*p.modes.found());
    updateSize();

    // The second screen, the whole of it to scroll in, plain colours, no
    // insert mode, the wrap at the right margin on and keypad mode.
    const auto text = [&](CapabilityName name) { return capabilities::usable(description, name).value_or(""); };
    enterAlternate_ = text("smcup");
    p.takeOver = enterAlternate_;
    if (const std::optional<std::string> region = capabilities::usable(description, "csr"))
        p.takeOver += capabilities::filledIn(*region, 0, std::min(height_, kLargestSize) - 1);
    for (const CapabilityName name : {CapabilityName("sgr0"), CapabilityName("rmir"), CapabilityName("smam")})
        p.takeOver += text(name);
    p.keypadOn = text("smkx");
    p.takeOver += p.keypadOn;
    for (const CapabilityName name :
         {CapabilityName("sgr0"), CapabilityName("cnorm"), CapabilityName("rmkx"), CapabilityName("rmcup")})
        p.giveBack += text(name);
    p.due = p.takeOver;
    p.signals.setCrashRestore(p.modes.found(), p.giveBack);
    setModes();
}

TerminalSession::~TerminalSession() = default;

const TerminalDescription& TerminalSession::description() const { return parts_->found.description; }

void TerminalSession::addModes(std::string_view on, std::string_view off) {
    Parts& p = *parts_;
    p.takeOver += on;
    p.keypadOn += on;  // again after a continue
    p.due += on;
    p.giveBack.insert(0, off);
    p.signals.setCrashRestore(p.modes.found(), p.giveBack);
}

void TerminalSession::setModes() const {
    if (parts_->haveModes) ::tcsetattr(STDIN_FILENO, TCSANOW, &parts_->gameModes);
}

void TerminalSession::updateSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        height_ = size.ws_row;
        width_ = size.ws_col;
        return;
    }
    // A terminal that cannot tell its size has the one its description gives.
    if (height_ > 0 && width_ > 0 && parts_->haveModes) return;
    const int lines = description().number("lines");
    const int columns = description().number("cols");
    height_ = lines > 0 ? lines : 24;
    width_ = columns > 0 ? columns : 80;
}

std::string TerminalSession::takeSetUpText() { return std::exchange(parts_->due, std::string()); }

void TerminalSession::retakeModes() {
    setModes();
    parts_->due += parts_->keypadOn;
}

void TerminalSession::endWith(std::string before, std::string_view after) {
    before += parts_->giveBack;
    addLines(before, after);
    parts_->lastWrite = std::move(before);
}

std::optional<std::string> TerminalSession::visitNormalScreen(std::string_view text) const {
    const Parts& p = *parts_;
    std::optional<std::string> out = capabilities::usable(p.found.description, "rmcup");
    if (!usesAlternateScreen() || !out) return std::nullopt;
    addLines(*out, text);
    return *out + p.takeOver;
}

void TerminalSession::giveBack() {
    Parts& p = *parts_;
    p.writeLast();
    p.standardError.putBack();
    p.modes.giveBack();
}

void TerminalSession::stop(const std::string& before) {
    Parts& p = *parts_;
    // Run by a parent in the same job that waits for it (a script, `sh -c`),
    // the game may lose the terminal before it has given it back: Ctrl-Z
    // stops the parent at once, and the shell takes the terminal. Giving it
    // back from the background then stops the game itself (SIGTTOU) until
    // the shell's fg continues it; that was the stop, and a second one would
    // leave the game stopped while the shell holds the job for running.
    takeContinued();
    write(before + p.giveBack);
    p.modes.putBack();
    if (!takeContinued()) p.signals.stopNow();
    // The continue that ends this stop is answered here, by the one redraw
    // the caller makes.
    takeContinued();
    setModes();
    p.due = p.takeOver;
}

TerminalSession::Wake TerminalSession::wait(int timeoutMs, bool watchInput) {
    const TerminalSignals& signals = parts_->signals;
    pollfd fds[2] = {{signals.wakeDescriptor(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = ::poll(fds, watchInput ? 2 : 1, timeoutMs);
    if (fds[0].revents != 0) signals.drainWake();
    if (ready < 0 || fds[0].revents != 0) return Wake::Signal;
    if (watchInput && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wake::Hangup;
    if (watchInput && (fds[1].revents & POLLIN) != 0) return Wake::Input;
    return Wake::Timeout;
}

bool TerminalSession::write(std::string_view bytes) {
    const TerminalSignals& signals = parts_->signals;
    while (!bytes.empty()) {
        // A terminal that takes nothing (a stalled link, a frozen emulator)
        // holds the write until a signal says the game is to end.
        if (interruptSignal() != 0) return false;
        pollfd fds[2] = {{STDOUT_FILENO, POLLOUT, 0}, {signals.wakeDescriptor(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents != 0) signals.drainWake();
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
        if ((fds[0].revents & POLLOUT) == 0) continue;
        // A write that blocks part of the way is ended by a caught signal
        // (they do not restart it) with what it wrote so far.
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (written <= 0) return false;  // a terminal gone away: the wait sees the hang-up
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::size_t TerminalSession::readInput(std::span<char> buffer) {
    const ssize_t length = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    // An error (the keyboard gone: EIO) reads as nothing; the wait sees the hang-up.
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

bool TerminalSession::inputWithin(int gapMs) {
    pollfd keyboard{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&keyboard, 1, gapMs);
        if (ready >= 0) return ready > 0 && (keyboard.revents & POLLIN) != 0;
        if (errno != EINTR) return false;
    }
}

bool TerminalSession::awaitRestOfKey() { return inputWithin(escapeDelayMs_); }

}  // namespace trelk
