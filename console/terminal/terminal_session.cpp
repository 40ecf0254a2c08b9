#include "console/terminal/terminal_session.h"
// Before term.h, whose macros (tone) would rewrite the console's names.
#include "console/terminal/keyboard.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <iterator>
#include <langinfo.h>
#include <poll.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "console/terminal/terminal_description.h"

namespace trelk {
namespace {

// Sleeps until the keyboard has input (true) or the time is up; a caught
// signal does not cut the wait short.
bool inputWithin(int timeoutMs) {
    pollfd keyboard{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&keyboard, 1, timeoutMs);
        if (ready >= 0) return ready > 0 && (keyboard.revents & POLLIN) != 0;
        if (errno != EINTR) return false;
    }
}

// Written by the signal handlers, which may run on any thread.
std::atomic<int> gInterruptSignal{0};
std::atomic<bool> gResized{false};
std::atomic<bool> gContinued{false};
std::atomic<bool> gStopAsked{false};
std::atomic<int> gWakeFd{-1};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handlers may only touch lock-free atomics");

// Only records the signal and wakes the wait; the next console call acts on it.
extern "C" void recordSignal(int signal) {
    const int savedErrno = errno;
    if (signal == SIGWINCH) {
        gResized = true;
    } else if (signal == SIGCONT) {
        gContinued = true;
    } else if (signal == SIGTSTP) {
        gStopAsked = true;
    } else {
        int none = 0;
        gInterruptSignal.compare_exchange_strong(none, signal);
    }
    if (const int fd = gWakeFd; fd >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

// Ctrl-\ (SIGQUIT) would otherwise dump core and leave the terminal raw.
constexpr int kCaughtSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};

// Every other signal whose default action ends the program. Their handler
// gives the terminal back and then lets the signal end the program as it
// would have, through the action that was there before (a sanitizer's, which
// reports the crash, or the default one).
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGTRAP,   SIGSYS, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSTKFLT, SIGPWR, SIGIO};
// A write past a closed reader or past the file-size limit then fails with
// EPIPE or EFBIG, which the code reports, instead of killing the program.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// What the fatal-signal handler needs, prepared while the program can still
// allocate: the terminal modes found at the start and the bytes that reset
// the colours, show the cursor, leave keypad mode and the second screen.
struct CrashRestore {
    termios modes{};
    std::atomic<bool> modesSaved{false};
    char text[512]{};
    std::atomic<std::size_t> textLength{0};
    std::atomic_flag restored = ATOMIC_FLAG_INIT;
    struct sigaction previous[NSIG]{};
};
CrashRestore gCrash;

// The signals that a faulting instruction raises again when the handler
// returns; sent by kill() or raise() they have to be sent again.
bool isFault(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL; }

bool isIgnored(const struct sigaction& action) { return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN; }

extern "C" void restoreAndEnd(int signal, siginfo_t* info, void*) {
    // Caught in the moment before an ignored signal's own action was put
    // back: it is still to be ignored.
    if (isIgnored(gCrash.previous[signal])) return;
    const int savedErrno = errno;
    if (!gCrash.restored.test_and_set()) {
        if (gCrash.modesSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &gCrash.modes);
        const std::size_t length = gCrash.textLength;
        for (std::size_t done = 0; done < length;) {
            const ssize_t written = ::write(STDOUT_FILENO, gCrash.text + done, length - done);
            if (written <= 0 && errno != EINTR) break;
            if (written > 0) done += static_cast<std::size_t>(written);
        }
    }
    ::sigaction(signal, &gCrash.previous[signal], nullptr);
    // A real fault comes back at once under the previous action; any other
    // signal is sent again and arrives as soon as this handler returns.
    if (!isFault(signal) || info == nullptr || info->si_code <= 0) ::raise(signal);
    errno = savedErrno;
}

// Reads the strings from the terminal description now in force.
void prepareCrashText() {
    std::string text;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) text += terminalString(name);
    text += pasteBracketsOf(*descriptionInForce()).giveBack;
    if (text.size() > sizeof gCrash.text) text.clear();
    std::memcpy(gCrash.text, text.data(), text.size());
    gCrash.textLength = text.size();
}

std::string terminalName() {
    const char* term = std::getenv("TERM");
    return term ? term : "";
}

// With no file descriptor left the terminal's description cannot even be
// opened; that, not the terminal type, is what to tell (`cannot` says what
// could not be done). Asked after the failure by taking a descriptor, since
// the library's later tries (other directories) leave errno at some other
// error.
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

// The terminal's description read on its own, before anything is written,
// so that a terminal the game cannot use gets one plain line instead of a
// garbled screen. The description stays in force.
void checkTerminal() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        throw TerminalUnavailable("Trelk needs a terminal: its input and output must not be redirected");
    const std::string term = terminalName();
    if (term.empty())
        throw TerminalUnavailable(std::string("Trelk needs to know the terminal type, but TERM is ") +
                                  (std::getenv("TERM") ? "empty" : "not set"));
    std::optional<TerminalDescription> description =
        findDescription(term, descriptionDirectoriesOfEnvironment());
    if (!description) {
        throwIfOutOfFiles();
        // No name is that long; a value past it is cut, not poured out whole.
        constexpr std::size_t kQuoted = 64;
        const std::string quoted = term.size() > kQuoted ? term.substr(0, kQuoted) + "..." : term;
        throw TerminalUnavailable("Trelk does not know the terminal type \"" + quoted + "\"");
    }
    const bool placesCursor = description->string("cup").has_value() && !description->flag("hc") &&
                              !description->flag("gn");
    if (!placesCursor)
        throw TerminalUnavailable("Trelk needs a terminal that can place the cursor; \"" + term + "\" cannot");
    putDescriptionInForce(std::move(description));
    prepareCrashText();
}

// The modes the game runs in, made from the ones it found, as curses sets
// them: key at a time, no echo, no translation of line ends either way, and
// Ctrl-C and Ctrl-Z keep their signals (with no flush of the output). Flow
// control is off, so that Ctrl-S and Ctrl-Q are keys like any other instead
// of freezing the output, and a read returns at once with what waits,
// nothing when nothing does, so that looking costs one call.
termios gameModes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
    modes.c_lflag |= ISIG | NOFLSH;
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// The signals the session catches, held back from the start until their
// handlers are in place (see completeSetUp()): one that comes meanwhile is
// handled then, not lost, and cannot end the program on a half-set terminal.
// The faults cannot wait, and the terminal's own job-control signals
// (SIGTTIN, SIGTTOU) must not: held, they would let a game started in the
// background take the terminal from the shell.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : kCaughtSignals) sigaddset(&held, signal);
        sigaddset(&held, SIGTSTP);
        for (const int signal : kFatalSignals)
            if (!isFault(signal)) sigaddset(&held, signal);
        holding_ = ::sigprocmask(SIG_BLOCK, &held, &before_) == 0;
    }
    ~HeldSignals() { release(); }
    void release() {
        if (holding_) ::sigprocmask(SIG_SETMASK, &before_, nullptr);
        holding_ = false;
    }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t before_{};
    bool holding_ = false;
};

class WakePipe {
public:
    WakePipe() {
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
            throw TerminalUnavailable(std::string("Trelk cannot set up its input: ") + std::strerror(errno));
        gWakeFd = fds_[1];
    }
    ~WakePipe() {
        gWakeFd = -1;
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;
    int readEnd() const { return fds_[0]; }
    void drain() const {
        char buffer[64];
        while (::read(fds_[0], buffer, sizeof buffer) > 0) {
        }
    }

private:
    int fds_[2] = {-1, -1};
};

// Installed before curses starts, so curses leaves Ctrl-C, SIGTERM, Ctrl-Z
// and the resize signal to us. A Ctrl-Z is answered in the main loop, which
// gives the terminal back, stops and then draws everything again, also when
// the stop never came (an orphaned process group does not stop).
class SignalCatcher {
public:
    SignalCatcher() {
        gInterruptSignal = 0;
        gResized = false;
        gContinued = false;
        gStopAsked = false;
        struct sigaction action {};
        action.sa_handler = recordSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no restart: a caught signal ends the wait at once
        for (int i = 0; i < count; ++i) ::sigaction(kCaughtSignals[i], &action, &saved_[i]);
        // A shell without job control ignores Ctrl-Z for its children; so do we.
        if (::sigaction(SIGTSTP, nullptr, &savedStop_) == 0 && savedStop_.sa_handler != SIG_IGN)
            catchesStop_ = ::sigaction(SIGTSTP, &action, nullptr) == 0;
    }
    ~SignalCatcher() {
        if (catchesStop_) ::sigaction(SIGTSTP, &savedStop_, nullptr);
        for (int i = 0; i < count; ++i) ::sigaction(kCaughtSignals[i], &saved_[i], nullptr);
    }
    // Stops the program the way Ctrl-Z would have without the handler;
    // returns once it is continued.
    void stopNow() {
        if (!catchesStop_) return;
        struct sigaction ours {};
        ::sigaction(SIGTSTP, &savedStop_, &ours);
        ::kill(::getpid(), SIGTSTP);
        ::sigaction(SIGTSTP, &ours, nullptr);
    }
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

private:
    static constexpr int count = static_cast<int>(std::size(kCaughtSignals));
    struct sigaction saved_[count] {};
    struct sigaction savedStop_ {};
    bool catchesStop_ = false;
};

// Installed once the terminal modes are saved and before curses changes
// anything, and taken away before the terminal is given back the regular way.
class CrashGuard {
public:
    CrashGuard() {
        gCrash.restored.clear();
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
            // A stack overflow's SIGSEGV needs a stack of its own to be handled.
            stack_t own{};
            own.ss_sp = alternateStack_;
            own.ss_size = sizeof alternateStack_;
            ownStack_ = ::sigaltstack(&own, nullptr) == 0;
        }
        struct sigaction action {};
        action.sa_sigaction = restoreAndEnd;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        // Installed and asked for the action before in one call each.
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
            const int signal = kFatalSignals[i];
            struct sigaction& previous = gCrash.previous[signal];
            if (::sigaction(signal, &action, &previous) != 0) continue;
            // An ignored signal cannot end the program: it is ignored again.
            if (isIgnored(previous))
                ::sigaction(signal, &previous, nullptr);
            else
                installed_[i] = true;
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
            ::sigaction(kIgnoredSignals[i], &ignore, &ignoredBefore_[i]);
    }
    ~CrashGuard() {
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
            if (installed_[i]) ::sigaction(kFatalSignals[i], &gCrash.previous[kFatalSignals[i]], nullptr);
        for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
            ::sigaction(kIgnoredSignals[i], &ignoredBefore_[i], nullptr);
        if (ownStack_) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
    }
    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

private:
    bool installed_[std::size(kFatalSignals)]{};
    struct sigaction ignoredBefore_[std::size(kIgnoredSignals)]{};
    bool ownStack_ = false;
    alignas(16) char alternateStack_[64 * 1024];
};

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
    ~StandardErrorAside() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    StandardErrorAside(const StandardErrorAside&) = delete;
    StandardErrorAside& operator=(const StandardErrorAside&) = delete;

private:
    int saved_;
};

class TerminalModes {
public:
    TerminalModes() : saved_(::tcgetattr(STDIN_FILENO, &modes_) == 0) {
        gCrash.modes = modes_;
        gCrash.modesSaved = saved_;
    }
    ~TerminalModes() {
        gCrash.modesSaved = false;
        if (saved_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_);
    }
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

private:
    termios modes_{};
    bool saved_;
};

// Where curses draws the picture.
class CursesScreen {
public:
    CursesScreen() {
        use_tioctl(TRUE);  // the size comes from the terminal itself, whatever LINES says
        // Asked first: a failed start leaves the library's memory behind.
        throwIfOutOfFiles();
        // Curses reads the description for a screen of its own.
        screen_ = newterm(nullptr, stdout, stdin);
        if (screen_ == nullptr)
            throw TerminalUnavailable("Trelk cannot start the terminal \"" + terminalName() + "\"");
        set_term(screen_);
        cbreak();  // Ctrl-C and Ctrl-Z keep their signals
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        // The terminal sends its keys as the description has them. Curses
        // itself never reads the keyboard: the console does.
        keypad(stdscr, TRUE);
        // The game's own modes on top of curses' (the same but for flow
        // control and the non-blocking read); the saved modes bring all of
        // it back.
        termios modes{};
        if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
            modes = gameModes(modes);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
            def_prog_mode();
        }
        // The cursor is hidden by the first picture, in the same write.
        writeOut(paste_.enable);
    }
    ~CursesScreen() {
        if (lastWrite_.empty()) {
            writeOut(paste_.giveBack);
            curs_set(1);
            endwin();
        } else {
            writeOut(lastWrite_);
        }
        delscreen(screen_);
    }
    // Ends with these bytes instead of curses' own ending (the modes are put
    // back by TerminalModes either way).
    void endWith(std::string bytes) { lastWrite_ = std::move(bytes); }
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

private:
    SCREEN* screen_ = nullptr;
    PasteBrackets paste_ = pasteBracketsOf(*descriptionInForce());
    std::string lastWrite_;
};

// Where the console draws the picture itself, the terminal is set up and
// given back here, with the strings curses would send, and curses never
// starts: its screens, their memory and its second reading of the
// description would only slow the start and the end.
class DirectScreen {
public:
    DirectScreen() {
        // The game's files need a descriptor at least; better said now than
        // at the first save.
        throwIfOutOfFiles("Trelk cannot open its files");
        haveModes_ = ::tcgetattr(STDIN_FILENO, &modes_) == 0;
        if (haveModes_) modes_ = gameModes(modes_);
        setModes();
        size_ = sizeNow().value_or(describedSize());
        // The second screen, the whole of it to scroll in, plain colours, no
        // insert mode, the wrap at the right margin on and keypad mode: as
        // curses starts.
        takeOver_ = terminalString("smcup");
        if (const std::string region = terminalString("csr"); !region.empty())
            takeOver_ += terminalParameterised(region, 0, size_.height - 1);
        for (const char* name : {"sgr0", "rmir", "smam"}) takeOver_ += terminalString(name);
        // Keypad mode and the paste's brackets, again after a continue.
        const PasteBrackets paste = pasteBracketsOf(*descriptionInForce());
        keypadOn_ = terminalString("smkx") + paste.enable;
        takeOver_ += keypadOn_;
        for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) giveBack_ += terminalString(name);
        giveBack_ += paste.giveBack;
        due_ = takeOver_;
    }
    ~DirectScreen() {
        writeOut(lastWrite_.empty() ? giveBack_ : lastWrite_);
    }
    DirectScreen(const DirectScreen&) = delete;
    DirectScreen& operator=(const DirectScreen&) = delete;

    struct Size {
        int height = 0;  // lines
        int width = 0;   // columns
    };
    const Size& size() const { return size_; }
    void updateSize() {
        if (const std::optional<Size> now = sizeNow()) size_ = *now;
    }

    void endWith(std::string bytes) { lastWrite_ = std::move(bytes); }
    std::string takeDue() { return std::exchange(due_, std::string()); }

    // Gives the terminal back for a stop, in the modes it was found in;
    // takeBack() takes it again.
    void giveBack() const {
        writeOut(giveBack_);
        if (gCrash.modesSaved) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gCrash.modes);
    }
    void takeBack() {
        setModes();
        due_ = takeOver_;
    }
    // After a continue: the same screen, its modes set again.
    void retakeModes() {
        setModes();
        due_ += keypadOn_;
    }

private:
    void setModes() const {
        if (haveModes_) ::tcsetattr(STDIN_FILENO, TCSANOW, &modes_);
    }
    static std::optional<Size> sizeNow() {
        winsize size{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
            return std::nullopt;
        return Size{size.ws_row, size.ws_col};
    }
    // A terminal that cannot tell its size has the one its description gives.
    static Size describedSize() {
        const int height = terminalNumber("lines");
        const int width = terminalNumber("cols");
        return Size{height > 0 ? height : 24, width > 0 ? width : 80};
    }

    termios modes_{};
    bool haveModes_ = false;
    Size size_;
    std::string takeOver_, keypadOn_, giveBack_, due_, lastWrite_;
};

}  // namespace

void writeOut(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a terminal gone away: the wait sees the hang-up
        done += static_cast<std::size_t>(written);
    }
}

std::string terminalString(const char* name) {
    const TerminalDescription* description = descriptionInForce();
    const std::optional<std::string_view> capability = description ? description->string(name) : std::nullopt;
    return capability ? withoutPadding(*capability) : std::string();
}

bool terminalHas(const char* name) {
    const TerminalDescription* description = descriptionInForce();
    return description != nullptr && description->flag(name);
}

int terminalNumber(const char* name) {
    const TerminalDescription* description = descriptionInForce();
    return description ? description->number(name) : -1;
}

std::optional<std::string> plainCursorMove(const std::string& capability, int first, int second) {
    // The library's interpreter, run anew for every move of a first picture,
    // costs more than the rest of that picture; the numbers are written in
    // place, as a first picture makes a hundred of these.
    char text[2 + 2 * 12] = {'\x1b', '['};
    char* at = text + 2;
    const auto number = [&](int value, char after) {
        at = std::to_chars(at, std::end(text) - 1, value).ptr;
        *at++ = after;
    };
    if (capability == "\x1b[%i%p1%d;%p2%dH") {
        number(first + 1, ';');
        number(second + 1, 'H');
    } else if (capability == "\x1b[%p1%dC") {
        number(first, 'C');
    } else {
        return std::nullopt;
    }
    return std::string(text, at);
}

std::string terminalParameterised(const std::string& capability, int first, int second) {
    if (std::optional<std::string> plain = plainCursorMove(capability, first, second)) return *std::move(plain);
    const char* text = tiparm(capability.c_str(), first, second);
    return text ? withoutPadding(text) : std::string();
}

std::string withoutPadding(std::string_view capability) {
    std::string text;
    for (std::size_t at = 0; at < capability.size(); ++at) {
        if (capability.substr(at).starts_with("$<")) {
            if (const std::size_t end = capability.find('>', at); end != std::string_view::npos) {
                at = end;
                continue;
            }
        }
        text.push_back(capability[at]);
    }
    return text;
}

// Undone in the reverse order of these. Where the console draws itself the
// signal handlers and the crash guard come only after the first picture (in
// completeSetUp()), their signals held until then. Standard error is moved
// at once: the descriptor that takes needs to be free before the game counts
// on one for its files.
struct TerminalSession::Restorers {
    HeldSignals held;
    WakePipe wake;
    std::optional<SignalCatcher> signals;
    TerminalModes modes;
    std::optional<CrashGuard> crashes;
    StandardErrorAside standardError;
    std::optional<CursesScreen> curses;
    std::optional<DirectScreen> direct;
};

bool localeNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
    const char* name = nullptr;
    for (const char* value : {lcAll, lcCtype, lang}) {
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) return false;
    const std::string_view text(name);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return false;
    // The codeset as the C library compares it: letters in either case and
    // digits only ("UTF-8", "utf8").
    std::string codeset;
    const std::size_t modifier = text.find('@', dot);
    for (const char ch : text.substr(dot + 1, modifier == std::string_view::npos ? modifier : modifier - dot - 1)) {
        if (ch >= 'A' && ch <= 'Z')
            codeset += static_cast<char>(ch - 'A' + 'a');
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
            codeset += ch;
    }
    return codeset == "utf8";
}

int escapeDelayMs(const char* setting) {
    // A lone Esc must count at once, yet an arrow key's escape sequence must
    // still arrive whole; 25 ms does both on any link faster than a modem.
    constexpr int kDefault = 25;
    // Past a minute a lone Esc would seem not to count at all.
    constexpr int kLongest = 60'000;
    if (setting == nullptr || *setting == '\0') return kDefault;
    int delay = 0;
    const char* end = setting + std::strlen(setting);
    const auto [stop, error] = std::from_chars(setting, end, delay);
    return error == std::errc() && stop == end && delay >= 0 && delay <= kLongest ? delay : kDefault;
}

namespace {

// Only the character set is taken from the environment: the number forms
// and the game's files always use a decimal point, and loading every other
// category would only slow the start.
bool loadCharacterSet() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

TerminalSession::TerminalSession(DrawsItself drawsItself) : escapeDelayMs_(escapeDelayMs(std::getenv("ESCDELAY"))) {
    fillClosedStandardDescriptors();
    // Loading a locale costs more than all the rest of the start-up; one
    // named UTF-8 is taken at its word.
    const bool namedUtf8 = localeNamesUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    utf8_ = namedUtf8 || loadCharacterSet();
    checkTerminal();
    drawsItself_ = drawsItself(utf8_);
    // Curses draws through the C library's wide characters, which need the
    // locale itself (one that is not installed leaves plain ASCII).
    if (!drawsItself_ && namedUtf8) utf8_ = loadCharacterSet();
    // Default-initialised: value-initialising would first zero the whole
    // object, the crash handler's 64 KiB stack included, and so bring every
    // page of it into memory at the start for a stack that is never used
    // unless the program crashes.
    restorers_ = std::make_unique_for_overwrite<Restorers>();
    if (drawsItself_) {
        restorers_->direct.emplace();
    } else {
        // Curses must find the handlers in place, to leave the signals to us.
        completeSetUp();
        restorers_->curses.emplace();
    }
    alternateScreen_ = !terminalString("smcup").empty();
}

TerminalSession::~TerminalSession() = default;

// Up to here nothing has waited: the first picture has gone out in the
// meantime, sooner by the thirty-odd system calls this takes.
void TerminalSession::completeSetUp() {
    Restorers& restorers = *restorers_;
    if (restorers.signals) return;
    restorers.signals.emplace();
    restorers.crashes.emplace();
    restorers.held.release();
}

bool TerminalSession::endWith(std::string before, std::string after) {
    // Without those strings (a description whose strings did not fit the
    // space kept for them) curses ends as usual.
    if (gCrash.textLength == 0) return false;
    before.append(gCrash.text, gCrash.textLength);
    // The terminal's own newline translation is still off at this point.
    for (const char ch : after) {
        if (ch == '\n') before += '\r';
        before += ch;
    }
    if (drawsItself_)
        restorers_->direct->endWith(std::move(before));
    else
        restorers_->curses->endWith(std::move(before));
    return true;
}

int TerminalSession::height() const { return drawsItself_ ? restorers_->direct->size().height : LINES; }

int TerminalSession::width() const { return drawsItself_ ? restorers_->direct->size().width : COLS; }

void TerminalSession::updateSize() {
    if (drawsItself_) return restorers_->direct->updateSize();
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
}

std::string TerminalSession::takeSetUpText() { return drawsItself_ ? restorers_->direct->takeDue() : std::string(); }

void TerminalSession::retakeModes() {
    if (drawsItself_) return restorers_->direct->retakeModes();
    reset_prog_mode();
}

int TerminalSession::interruptSignal() { return gInterruptSignal; }

bool TerminalSession::takeResize() { return gResized.exchange(false); }

bool TerminalSession::takeContinued() { return gContinued.exchange(false); }

bool TerminalSession::takeStopAsked() { return gStopAsked.exchange(false); }

void TerminalSession::stop() {
    completeSetUp();
    // Run by a parent in the same job that waits for it (a script, `sh -c`),
    // the game may lose the terminal before it has given it back: Ctrl-Z
    // stops the parent at once, and the shell takes the terminal. Giving it
    // back from the background then stops the game itself (SIGTTOU) until
    // the shell's fg continues it; that was the stop, and a second one would
    // leave the game stopped while the shell holds the job for running.
    gContinued = false;
    if (drawsItself_) {
        restorers_->direct->giveBack();
        if (!gContinued) restorers_->signals->stopNow();
        restorers_->direct->takeBack();
        return;
    }
    endwin();
    if (!gContinued) restorers_->signals->stopNow();
    // The next update takes the terminal again, as curses set it up.
    doupdate();
    // Curses leaves keypad mode when it gives the terminal back and enters it
    // again only when it reads a key, which it no longer does.
    keypad(stdscr, TRUE);
}

TerminalSession::Wake TerminalSession::wait(int timeoutMs, bool watchInput) {
    completeSetUp();
    pollfd fds[2] = {{restorers_->wake.readEnd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = ::poll(fds, watchInput ? 2 : 1, timeoutMs);
    if (fds[0].revents != 0) restorers_->wake.drain();
    if (ready < 0 || fds[0].revents != 0) return Wake::Signal;
    if (watchInput && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wake::Hangup;
    if (watchInput && (fds[1].revents & POLLIN) != 0) return Wake::Input;
    return Wake::Timeout;
}

std::size_t TerminalSession::readInput(std::span<char> buffer) {
    const ssize_t length = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    // An error (the keyboard gone: EIO) reads as nothing; the wait sees the hang-up.
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

bool TerminalSession::awaitRestOfKey() {
    completeSetUp();
    return inputWithin(escapeDelayMs_);
}

}  // namespace trelk
