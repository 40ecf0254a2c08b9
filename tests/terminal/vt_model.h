#pragma once
// A small model of a video terminal, for the tests of the picture: it reads
// the bytes a program writes as an ECMA-48 / VT100 terminal does (cursor
// moves, erases, SGR, the DEC line-drawing set through SO/SI and ESC ( 0,
// the PC font through SGR 11, UTF-8, the right margin with a pending or an
// immediate wrap, scrolling) and keeps what each cell shows. Anything it
// does not know is kept as a fault, so a stray byte cannot pass unseen.
// A terminal that is no ECMA-48 one is taught its own strings with learn().

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace trelk::testing {

struct VtCell {
    char32_t character = U' ';
    bool alternate = false;  // drawn in the line-drawing set or the PC font
    int foreground = -1;     // -1: the terminal's own
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const VtCell&) const = default;
};

struct VtBehaviour {
    bool autoWrap = true;              // am
    bool pendingWrap = true;           // xenl: the wrap waits for the next character
    bool erasesToBackground = true;    // bce: erased cells take the background set
    bool utf8 = true;
};

class VtModel {
public:
    VtModel(int lines, int columns, VtBehaviour behaviour);

    void feed(std::string_view bytes);

    const VtCell& at(int line, int column) const { return cells_[static_cast<std::size_t>(line * columns_ + column)]; }
    int lines() const { return lines_; }
    int columns() const { return columns_; }
    int cursorLine() const { return line_; }
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    int scrolls() const { return scrolls_; }
    const std::vector<std::string>& faults() const { return faults_; }

    // What one of a terminal's own strings does, for learn().
    enum class Action {
        MoveTo, Right, Home, ClearScreen, EraseDown, EraseLine, EraseCharacters, Plain, Bold, Ink, Paper,
        AlternateOn, AlternateOff, HideCursor, ShowCursor, Nothing,
    };
    struct Meaning {
        Action action = Action::Nothing;
        int first = 0;
        int second = 0;
    };
    // Teaches the model a string of the terminal's own; a learned string is
    // matched (the longest first) before the ECMA-48 reading.
    void learn(const std::string& bytes, Meaning meaning);

private:
    void print(char32_t character, bool alternate);
    std::size_t escape(std::string_view bytes);
    void control(unsigned char byte);
    void lineFeed();
    void scrollUp();
    void erase(int line, int from, int to);
    void controlSequence(char final, std::string_view parameters, char privateMarker, std::string_view intermediates);
    void selectGraphics(const std::vector<int>& parameters);
    void act(const Meaning& meaning);
    void fault(std::string_view what, std::string_view bytes);
    bool alternateActive(unsigned char byte) const;
    std::size_t feedLearned(std::string_view bytes);

    int lines_, columns_;
    VtBehaviour behaviour_;
    std::vector<VtCell> cells_;
    int line_ = 0;
    int column_ = 0;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    int top_ = 0;
    int bottom_;
    int savedLine_ = 0, savedColumn_ = 0;
    VtCell pen_;  // the attributes new characters take
    bool pcFont_ = false;           // SGR 11
    bool decGraphics_[2] = {false, false};  // G0, G1 designated as the DEC set
    int shifted_ = 0;               // 0: G0 in use, 1: G1 (SO)
    int scrolls_ = 0;
    std::vector<std::string> faults_;
    std::map<std::string, Meaning, std::less<>> learned_;
    bool learnedFirst_[256] = {};  // the first bytes of the learned strings
    std::size_t longestLearned_ = 0;
    bool learnedAlternate_ = false;  // a learned string turned the alternate set on
};

}  // namespace trelk::testing
