#include "console/terminal/terminal_session.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <term.h>
#include <termios.h>
#include <unistd.h>

namespace trelk {
namespace {

// A lone Esc must count at once, yet an arrow key's escape sequence must
// still arrive whole; a quarter of the usual second does both on any link
// faster than a modem.
constexpr int kEscapeDelayMs = 25;

volatile std::sig_atomic_t gInterruptSignal = 0;
volatile std::sig_atomic_t gResized = 0;
volatile std::sig_atomic_t gContinued = 0;
volatile int gWakeFd = -1;

// Only records the signal and wakes the wait; the next console call acts on it.
extern "C" void recordSignal(int signal) {
    const int savedErrno = errno;
    if (signal == SIGWINCH)
        gResized = 1;
    else if (signal == SIGCONT)
        gContinued = 1;
    else if (gInterruptSignal == 0)
        gInterruptSignal = signal;
    if (gWakeFd >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(gWakeFd, &byte, 1);
    }
    errno = savedErrno;
}

// Ctrl-\ (SIGQUIT) would otherwise dump core and leave the terminal raw.
constexpr int kCaughtSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};

std::string terminalName() {
    const char* term = std::getenv("TERM");
    return term ? term : "";
}

// setupterm() on its own, before curses takes the screen, so that a terminal
// the game cannot use gets one plain line instead of a garbled screen.
void checkTerminal() {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
        throw TerminalUnavailable("Trelk needs a terminal: its input and output must not be redirected");
    const std::string term = terminalName();
    if (term.empty()) throw TerminalUnavailable("Trelk needs to know the terminal type, but TERM is not set");
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK)
        throw TerminalUnavailable("Trelk does not know the terminal type \"" + term + "\"");
    char* cursorAddress = tigetstr(const_cast<char*>("cup"));
    const bool placesCursor = cursorAddress != nullptr && cursorAddress != reinterpret_cast<char*>(-1) &&
                              tigetflag(const_cast<char*>("hc")) <= 0 &&
                              tigetflag(const_cast<char*>("gn")) <= 0;
    del_curterm(cur_term);
    if (!placesCursor)
        throw TerminalUnavailable("Trelk needs a terminal that can place the cursor; \"" + term +
                                  "\" cannot");
}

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

// Installed before curses starts, so curses leaves Ctrl-C, SIGTERM and the
// resize signal to us (it keeps Ctrl-Z, which it handles well).
class SignalCatcher {
public:
    SignalCatcher() {
        gInterruptSignal = 0;
        gResized = 0;
        gContinued = 0;
        struct sigaction action {};
        action.sa_handler = recordSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no restart: a caught signal ends the wait at once
        for (int i = 0; i < count; ++i) ::sigaction(kCaughtSignals[i], &action, &saved_[i]);
    }
    ~SignalCatcher() {
        for (int i = 0; i < count; ++i) ::sigaction(kCaughtSignals[i], &saved_[i], nullptr);
    }
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

private:
    static constexpr int count = static_cast<int>(std::size(kCaughtSignals));
    struct sigaction saved_[count] {};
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
    TerminalModes() : saved_(::tcgetattr(STDIN_FILENO, &modes_) == 0) {}
    ~TerminalModes() {
        if (saved_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_);
    }
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

private:
    termios modes_{};
    bool saved_;
};

class CursesScreen {
public:
    CursesScreen() {
        use_tioctl(TRUE);  // the size comes from the terminal itself, whatever LINES says
        screen_ = newterm(nullptr, stdout, stdin);
        if (screen_ == nullptr)
            throw TerminalUnavailable("Trelk cannot start the terminal \"" + terminalName() + "\"");
        set_term(screen_);
        set_escdelay(kEscapeDelayMs);
        cbreak();  // Ctrl-C and Ctrl-Z keep their signals
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        curs_set(0);
    }
    ~CursesScreen() {
        curs_set(1);
        endwin();
        delscreen(screen_);
    }
    CursesScreen(const CursesScreen&) = delete;
    CursesScreen& operator=(const CursesScreen&) = delete;

private:
    SCREEN* screen_ = nullptr;
};

}  // namespace

// Built in this order and undone in the reverse one.
struct TerminalSession::Restorers {
    WakePipe wake;
    SignalCatcher signals;
    TerminalModes modes;
    StandardErrorAside standardError;
    CursesScreen curses;
};

TerminalSession::TerminalSession() {
    std::setlocale(LC_ALL, "");
    // The number forms and the game's files always use a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    utf8_ = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    checkTerminal();
    restorers_ = std::make_unique<Restorers>();
    const char* enterAlternate = tigetstr(const_cast<char*>("smcup"));
    alternateScreen_ = enterAlternate != nullptr && enterAlternate != reinterpret_cast<char*>(-1) &&
                       *enterAlternate != '\0';
}

TerminalSession::~TerminalSession() = default;

int TerminalSession::interruptSignal() const { return gInterruptSignal; }

bool TerminalSession::takeResize() {
    if (!gResized) return false;
    gResized = 0;
    return true;
}

bool TerminalSession::takeContinued() {
    if (!gContinued) return false;
    gContinued = 0;
    return true;
}

TerminalSession::Wake TerminalSession::wait(int timeoutMs, bool watchInput) {
    pollfd fds[2] = {{restorers_->wake.readEnd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = ::poll(fds, watchInput ? 2 : 1, timeoutMs);
    if (fds[0].revents != 0) restorers_->wake.drain();
    if (ready < 0 || fds[0].revents != 0) return Wake::Signal;
    if (watchInput && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wake::Hangup;
    if (watchInput && (fds[1].revents & POLLIN) != 0) return Wake::Input;
    return Wake::Timeout;
}

}  // namespace trelk
