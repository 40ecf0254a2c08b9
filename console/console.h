#pragma once
// The console the whole game talks to: a DOS-style 80x25 text screen with 16
// colours, a non-blocking keyboard, a speaker and a clock. Two implementations
// exist: the real terminal (console/terminal/) and the in-memory screen the
// tests read (console/memory_console.h). Nothing outside console/ knows which.

#include <string>
#include <string_view>

namespace trelk {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// One key press as the PC keyboard reports it: an ordinary character, or an
// extended key given by its scan code (the arrows are 72 up, 80 down, 75 left,
// 77 right). Kind::None means that no key was waiting.
struct Key {
    enum class Kind { None, Plain, Extended };
    Kind kind = Kind::None;
    unsigned char code = 0;  // the character, or the scan code when Extended

    static constexpr Key none() { return {}; }
    static constexpr Key plain(unsigned char c) { return {Kind::Plain, c}; }
    static constexpr Key extended(unsigned char scan) { return {Kind::Extended, scan}; }

    constexpr bool isNone() const { return kind == Kind::None; }
    constexpr bool isPlain(unsigned char c) const { return kind == Kind::Plain && code == c; }
    constexpr bool operator==(const Key&) const = default;
};

namespace keys {
inline constexpr Key esc = Key::plain(27);
inline constexpr Key enter = Key::plain(13);
inline constexpr Key space = Key::plain(32);
inline constexpr Key backspace = Key::plain(8);
inline constexpr Key up = Key::extended(72);
inline constexpr Key down = Key::extended(80);
inline constexpr Key left = Key::extended(75);
inline constexpr Key right = Key::extended(77);
}  // namespace keys

// Letters are taken in either case: menus upper-case a non-empty plain key.
constexpr Key upperCased(Key key) {
    if (key.kind == Key::Kind::Plain && key.code >= 'a' && key.code <= 'z')
        key.code = static_cast<unsigned char>(key.code - 'a' + 'A');
    return key;
}

// The real waits of the game. Each has one fixed duration on the terminal and
// none at all on the memory console; every wait ends early when a key arrives,
// so the answer to a key always comes at once.
enum class Pause {
    KeyboardPass,      // one idle pass of the keyboard loop
    Blink,             // one phase of the configuration selector's blink
    TripleBonus,       // the short pause after the triple-bonus tune starts
    UntilKey,          // a wait for a key: sleeps until one comes or a signal acts
};

// Thrown out of any console call once Ctrl-C, SIGTERM or SIGHUP has arrived.
// It unwinds the whole program to main(), where destructors restore the
// terminal; nothing is saved on the way.
struct ProgramInterrupted {
    ProgramInterrupted() = default;
    ProgramInterrupted(int signal) : signal(signal) {}  // thrown as ProgramInterrupted{SIGINT}
    int signal = 0;
    // What the way out left undone, said once the terminal is given back.
    std::string note;
};

class Console {
public:
    virtual ~Console() = default;

    // Places are (row, column) from (1, 1). The cursor is hidden unless asked.
    virtual void locate(int row, int column, bool cursorVisible = false) = 0;
    virtual void setColour(int colour) = 0;            // 0..15, foreground only
    virtual int colour() const = 0;                    // the colour now in force
    // Text is code page 437 bytes: "\xDB\xDB" is the cube glyph.
    virtual void write(std::string_view cp437) = 0;
    // Writes, then goes to column 1 of the next row, scrolling the text
    // viewport when the cursor stands on its last row.
    virtual void writeLine(std::string_view cp437 = {}) = 0;
    virtual void clearScreen() = 0;
    virtual void setTextViewport(int top, int bottom) = 0;
    virtual void clearTextViewport() = 0;
    virtual void resetTextViewport() = 0;

    // Never waits: Key::none() when no key is waiting.
    virtual Key readKey() = 0;
    // Writes the prompt and "? ", reads an edited line ended by Enter and
    // returns it without leading and trailing blanks. An answer holding a
    // comma gets "Redo from start" and is asked again.
    virtual std::string inputLine(std::string_view prompt) = 0;
    virtual void pause(Pause kind) = 0;
    // Up to `passes` idle passes of the keyboard loop, slept as one wait (the
    // first pass's key read has already come up empty). Ends when a key
    // arrives or the last pass is over; returns the passes that went by,
    // 1..passes: all of them when no key came, else up to and including the
    // pass during which the key arrived. Each pass is one KeyboardPass long;
    // while the terminal holds the game still (too small to show it) the
    // wait stands for one pass, key or none.
    virtual int idlePasses(int passes) = 0;

    // A tick is 1/18.2 s. The caller waits for the tone's end unless a tune
    // has switched background music on.
    virtual void tone(float hertz, float ticks) = 0;
    virtual void playTune(std::string_view macro) = 0;

    // Seconds since midnight, with hundredths.
    virtual float clock() = 0;

    // What the screen shows now is what stays on the terminal after the end
    // (the farewell, its cursor where the shell is to go on): a terminal
    // console puts it out at once, so that the end has only the terminal to
    // give back. Nothing for a console that leaves nothing behind.
    virtual void keepOnScreen() {}
};

// Waits for a key and returns it: the title, "Press any key" and the like.
Key waitForKey(Console& console);

// The screens' most common drawing: text at a place in a colour.
void writeAt(Console& console, int row, int column, int colour, std::string_view cp437);

}  // namespace trelk
