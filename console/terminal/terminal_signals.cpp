#include "console/terminal/terminal_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace trelk {
namespace {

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

// How long the crash handler waits for a terminal to take each part of its
// give-back: one that takes nothing that long (a stalled link) gets nothing,
// and the program still ends.
constexpr int kCrashWriteWaitMs = 100;

// What the fatal-signal handler gives back, made while the program can
// still allocate: the modes found at the start and the bytes that reset the
// colours, show the cursor and leave keypad mode and the second screen.
struct CrashRestore {
    termios modes{};
    std::atomic<bool> modesSaved{false};
    std::atomic<const char*> text{nullptr};
    std::atomic<std::size_t> textLength{0};
    std::atomic_flag restored = ATOMIC_FLAG_INIT;
    struct sigaction previous[NSIG]{};
};
CrashRestore gCrash;

// The signals that a faulting instruction raises again when the handler
// returns; sent by kill() or raise() they have to be sent again.
bool isFault(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL; }

bool isIgnored(const struct sigaction& action) { return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_IGN; }

// Only what a signal handler may call: poll() and write().
void writeWithin(const char* text, std::size_t length, int waitMs) {
    for (std::size_t done = 0; done < length;) {
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        const int ready = ::poll(&out, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (out.revents & POLLOUT) == 0) return;
        const ssize_t written = ::write(STDOUT_FILENO, text + done, length - done);
        if (written <= 0 && errno != EINTR) return;
        if (written > 0) done += static_cast<std::size_t>(written);
    }
}

extern "C" void restoreAndEnd(int signal, siginfo_t* info, void*) {
    // Caught in the moment before an ignored signal's own action was put
    // back: it is still to be ignored.
    if (isIgnored(gCrash.previous[signal])) return;
    const int savedErrno = errno;
    if (!gCrash.restored.test_and_set()) {
        if (gCrash.modesSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &gCrash.modes);
        if (const char* text = gCrash.text) writeWithin(text, gCrash.textLength, kCrashWriteWaitMs);
    }
    ::sigaction(signal, &gCrash.previous[signal], nullptr);
    // A real fault comes back at once under the previous action; any other
    // signal is sent again and arrives as soon as this handler returns.
    if (!isFault(signal) || info == nullptr || info->si_code <= 0) ::raise(signal);
    errno = savedErrno;
}

// The signals caught, held back while their handlers are put in place, so
// that one that comes meanwhile is handled then, not lost.
sigset_t caughtSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kCaughtSignals) sigaddset(&set, signal);
    sigaddset(&set, SIGTSTP);
    return set;
}

}  // namespace

int interruptSignal() { return gInterruptSignal; }
bool takeResize() { return gResized.exchange(false); }
bool takeContinued() { return gContinued.exchange(false); }
bool takeStopAsked() { return gStopAsked.exchange(false); }

struct TerminalSignals::Parts {
    int wake[2] = {-1, -1};
    struct sigaction saved[std::size(kCaughtSignals)]{};
    struct sigaction savedStop{};
    bool catchesStop = false;
    bool fatalInstalled[std::size(kFatalSignals)]{};
    struct sigaction ignoredBefore[std::size(kIgnoredSignals)]{};
    bool ownStack = false;
    // The give-back text now in force, and the one before it, which a
    // handler that started just before the change may still be reading.
    std::string crashText, retiredText;
    // A stack overflow's SIGSEGV needs a stack of its own to be handled.
    // Left uninitialised, so that its pages come into memory only if the
    // program crashes.
    static constexpr std::size_t kStackSize = 64 * 1024;
    std::unique_ptr<char[]> alternateStack = std::make_unique_for_overwrite<char[]>(kStackSize);
};

TerminalSignals::TerminalSignals() : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    gInterruptSignal = 0;
    gResized = false;
    gContinued = false;
    gStopAsked = false;
    gCrash.restored.clear();
    gCrash.modesSaved = false;
    gCrash.text = nullptr;
    gCrash.textLength = 0;

    if (::pipe2(p.wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw TerminalUnavailable(std::string("Trelk cannot set up its input: ") + std::strerror(errno));
    gWakeFd = p.wake[1];

    const sigset_t held = caughtSet();
    sigset_t before;
    const bool holding = ::sigprocmask(SIG_BLOCK, &held, &before) == 0;

    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        stack_t own{};
        own.ss_sp = p.alternateStack.get();
        own.ss_size = Parts::kStackSize;
        p.ownStack = ::sigaltstack(&own, nullptr) == 0;
    }
    struct sigaction fatal {};
    fatal.sa_sigaction = restoreAndEnd;
    sigfillset(&fatal.sa_mask);
    fatal.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Installed and asked for the action before in one call each.
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
        const int signal = kFatalSignals[i];
        struct sigaction& previous = gCrash.previous[signal];
        if (::sigaction(signal, &fatal, &previous) != 0) continue;
        // An ignored signal cannot end the program: it is ignored again.
        if (isIgnored(previous))
            ::sigaction(signal, &previous, nullptr);
        else
            p.fatalInstalled[i] = true;
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
        ::sigaction(kIgnoredSignals[i], &ignore, &p.ignoredBefore[i]);

    struct sigaction record {};
    record.sa_handler = recordSignal;
    sigemptyset(&record.sa_mask);
    record.sa_flags = 0;  // no restart: a caught signal ends a wait, or a blocked write, at once
    for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) ::sigaction(kCaughtSignals[i], &record, &p.saved[i]);
    // A shell without job control ignores Ctrl-Z for its children; so do we.
    if (::sigaction(SIGTSTP, nullptr, &p.savedStop) == 0 && p.savedStop.sa_handler != SIG_IGN)
        p.catchesStop = ::sigaction(SIGTSTP, &record, nullptr) == 0;
    if (holding) ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

TerminalSignals::~TerminalSignals() {
    Parts& p = *parts_;
    const sigset_t held = caughtSet();
    sigset_t before;
    const bool holding = ::sigprocmask(SIG_BLOCK, &held, &before) == 0;
    if (p.catchesStop) ::sigaction(SIGTSTP, &p.savedStop, nullptr);
    for (std::size_t i = 0; i < std::size(kCaughtSignals); ++i) ::sigaction(kCaughtSignals[i], &p.saved[i], nullptr);
    clearCrashRestore();
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (p.fatalInstalled[i]) ::sigaction(kFatalSignals[i], &gCrash.previous[kFatalSignals[i]], nullptr);
    for (std::size_t i = 0; i < std::size(kIgnoredSignals); ++i)
        ::sigaction(kIgnoredSignals[i], &p.ignoredBefore[i], nullptr);
    if (p.ownStack) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }
    gWakeFd = -1;
    ::close(p.wake[0]);
    ::close(p.wake[1]);
    // A signal that came meanwhile was recorded; the caller's normal end
    // goes on from here, as it would have without it.
    if (holding) ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalSignals::setCrashRestore(const termios* modes, std::string_view giveBack) {
    Parts& p = *parts_;
    if (modes) {
        gCrash.modesSaved = false;
        gCrash.modes = *modes;
    }
    gCrash.modesSaved = modes != nullptr;
    p.retiredText = std::move(p.crashText);
    p.crashText.assign(giveBack);
    gCrash.text = nullptr;
    gCrash.textLength = p.crashText.size();
    gCrash.text = p.crashText.c_str();
}

void TerminalSignals::clearCrashRestore() {
    gCrash.modesSaved = false;
    gCrash.text = nullptr;
    gCrash.textLength = 0;
}

int TerminalSignals::wakeDescriptor() const { return parts_->wake[0]; }

void TerminalSignals::drainWake() const {
    char buffer[64];
    while (::read(parts_->wake[0], buffer, sizeof buffer) > 0) {
    }
}

void TerminalSignals::stopNow() {
    Parts& p = *parts_;
    if (!p.catchesStop) return;
    struct sigaction ours {};
    ::sigaction(SIGTSTP, &p.savedStop, &ours);
    ::kill(::getpid(), SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace trelk
