#pragma once
// The terminal while the game runs: checked first, then switched to
// key-at-a-time input without echo, the cursor hidden, the stop signals
// caught and standard error pointed away from the screen. The destructor puts
// all of it back, however the program ends.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trelk {

// This terminal cannot run the game; what() is the one line to tell the user.
struct TerminalUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes all of a buffer to the terminal, in as few write() calls as it
// takes; a terminal gone away is left to the next wait to notice.
void writeOut(const std::string& bytes);

// A string capability of the terminal description now in force, without its
// padding ("$<5>"), which only the library's own output routine can honour;
// empty when the terminal has none.
std::string terminalString(const char* name);
// A capability's text as it comes from the description or from tiparm(),
// its padding left out.
std::string withoutPadding(std::string_view capability);
// Whether the terminal has a boolean capability.
bool terminalHas(const char* name);
// A numeric capability of the terminal; -1 when it has none.
int terminalNumber(const char* name);
// A string capability filled in with its parameters.
std::string terminalParameterised(const std::string& capability, int first, int second = 0);
// A capability in one of the two plain cursor-move forms nearly every
// terminal uses, filled in without the library; nothing for any other.
std::optional<std::string> plainCursorMove(const std::string& capability, int first, int second = 0);

// Whether the locale that sets the character set (the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty) names UTF-8 as its codeset,
// as in "C.UTF-8" or "de_DE.utf8@euro". Such a locale needs nothing loaded:
// the console reads and writes UTF-8 itself.
bool localeNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang);

// How long the rest of a key's escape sequence is awaited after its Esc
// before the Esc counts as a key of its own, in milliseconds: ESCDELAY's
// value, as curses programs take it, or 25 where it is unset or no whole
// number from 0 to 60000.
int escapeDelayMs(const char* setting);

class TerminalSession {
public:
    // Asked once the terminal's description is in force: whether the console
    // writes the picture itself on this terminal. Curses is then never
    // started: the session sets the terminal up and gives it back alone.
    using DrawsItself = bool (*)(bool utf8);
    explicit TerminalSession(DrawsItself drawsItself);  // throws TerminalUnavailable
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool utf8() const { return utf8_; }
    bool drawsItself() const { return drawsItself_; }
    // The terminal's size, as last found.
    int height() const;
    int width() const;
    // Asks the terminal for its size again (after a resize signal).
    void updateSize();
    // Where the console draws itself: the bytes that take the terminal for
    // the game (its second screen, keypad mode, plain colours), due with the
    // first picture and the first one after a stop or a continue; empty when
    // nothing is due.
    std::string takeSetUpText();
    // After a continue: whoever had the terminal meanwhile may have changed
    // its modes; the game's are set again.
    void retakeModes();
    // Whether the game ran on the terminal's second screen, which vanishes at
    // the end together with the last picture.
    bool usesAlternateScreen() const { return alternateScreen_; }

    // The first of SIGINT, SIGQUIT, SIGTERM and SIGHUP that arrived, or 0.
    static int interruptSignal();
    bool takeResize();     // the terminal changed size since last asked
    bool takeContinued();  // the program was stopped and continued since last asked
    bool takeStopAsked();  // Ctrl-Z (SIGTSTP) came since last asked
    // Gives the terminal back, stops the program until it is continued and
    // takes the terminal again; the picture must then be drawn anew.
    void stop();

    enum class Wake { Timeout, Signal, Input, Hangup };
    // Sleeps until the timeout (none when negative), a caught signal or, when watchInput is set,
    // input on the keyboard (or the keyboard going away).
    Wake wait(int timeoutMs, bool watchInput);

    // The regular end where the picture is written directly: instead of
    // curses' own ending, one write of `before`, the strings that give the
    // terminal back (plain colours, the cursor, keypad mode off, the normal
    // screen) and `after`, when the session ends. False when this terminal's
    // strings for that are not at hand; curses then ends as usual.
    bool endWith(std::string before, std::string after);

    // One read of the keyboard input that waits, without waiting for any:
    // its length, 0 when there is none (or the keyboard has gone away).
    std::size_t readInput(std::span<char> buffer);
    // Sleeps for the escape delay or until more keyboard input comes (true),
    // which is when the rest of a key's escape sequence is due.
    bool awaitRestOfKey();

private:
    // What is left of setting the terminal up, due before the first wait.
    void completeSetUp();

    struct Restorers;
    std::unique_ptr<Restorers> restorers_;
    bool utf8_ = false;
    bool drawsItself_ = false;
    bool alternateScreen_ = false;
    int escapeDelayMs_;
};

}  // namespace trelk
