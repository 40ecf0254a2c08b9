#pragma once
// The signals of a game on the terminal: the ones that end it, stop it,
// continue it or tell it of a new size are caught and only recorded (the
// console acts on them at its next call); every signal that would kill the
// program gives the terminal back first; and the wake pipe lets a wait in
// the kernel see a signal that came.

#include <memory>
#include <string_view>

#include <termios.h>

#include "console/terminal/terminal_unavailable.h"

namespace trelk {

// The first of SIGINT, SIGQUIT, SIGTERM and SIGHUP that arrived since the
// signals were taken, or 0.
int interruptSignal();
bool takeResize();     // the terminal changed size since last asked
bool takeContinued();  // the program was continued since last asked
bool takeStopAsked();  // Ctrl-Z (SIGTSTP) came since last asked

// Taken for as long as it lives, put back as it was found. Taken before the
// terminal is touched at all: from then on, whatever ends the program gives
// the terminal back.
class TerminalSignals {
public:
    TerminalSignals();  // throws TerminalUnavailable when the wake pipe cannot be made
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // What a fatal signal gives back before it ends the program: these modes
    // (none: the modes are left as they are) and these bytes, kept whole
    // however long they are. Made while the program can still allocate;
    // kept until the next call.
    void setCrashRestore(const termios* modes, std::string_view giveBack);
    // The terminal was given back the regular way: a fatal signal from now
    // on has nothing to give back.
    void clearCrashRestore();

    // Readable when a caught signal has come since the last drain.
    int wakeDescriptor() const;
    void drainWake() const;

    // Stops the program the way Ctrl-Z would have without the handler;
    // returns once it is continued. Nothing where Ctrl-Z was ignored when
    // the game started (a shell without job control).
    void stopNow();

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
};

}  // namespace trelk
