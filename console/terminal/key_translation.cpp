#include "console/terminal/key_translation.h"

#include <array>
#include <curses.h>
#include <string_view>

#include "console/terminal/glyphs.h"

namespace trelk {
namespace {

struct ScanCode {
    int cursesKey;
    unsigned char scan;
};

// The keypad's corner keys (A1, A3, B2, C1, C3) are Home, PgUp, the centre
// key, End and PgDn of the PC's number pad.
constexpr std::array kScanCodes{
    ScanCode{KEY_UP, 72},     ScanCode{KEY_DOWN, 80},   ScanCode{KEY_LEFT, 75},
    ScanCode{KEY_RIGHT, 77},  ScanCode{KEY_HOME, 71},   ScanCode{KEY_PPAGE, 73},
    ScanCode{KEY_END, 79},    ScanCode{KEY_NPAGE, 81},  ScanCode{KEY_IC, 82},
    ScanCode{KEY_DC, 83},     ScanCode{KEY_A1, 71},     ScanCode{KEY_A3, 73},
    ScanCode{KEY_B2, 76},     ScanCode{KEY_C1, 79},     ScanCode{KEY_C3, 81},
    ScanCode{KEY_BTAB, 15},   ScanCode{KEY_F(11), 133}, ScanCode{KEY_F(12), 134},
};

constexpr std::uint32_t kEscape = 27;

bool isPlainInput(const TerminalInput& input, std::uint32_t low, std::uint32_t high) {
    return !input.functionKey && input.code >= low && input.code <= high;
}

std::optional<Key> arrowFromFinal(std::uint32_t final) {
    switch (final) {
    case 'A': return keys::up;
    case 'B': return keys::down;
    case 'C': return keys::right;
    case 'D': return keys::left;
    default: return std::nullopt;
    }
}

// The length of the escape sequence at the start of inputs (Esc included),
// and the key it stands for; 0 when the Esc there begins none.
struct Sequence {
    std::size_t length = 0;
    std::optional<Key> key;
};

Sequence sequenceAt(std::span<const TerminalInput> inputs) {
    if (inputs.size() < 2 || inputs[1].functionKey) return {};
    if (inputs[1].code == 'O') {
        // SS3: one final character, as the cursor keys send in keypad mode.
        if (inputs.size() < 3 || !isPlainInput(inputs[2], 0x40, 0x7E)) return {2, std::nullopt};
        return {3, arrowFromFinal(inputs[2].code)};
    }
    if (inputs[1].code == ']') {
        // OSC: a terminal's report (its title, a colour), not a key, up to
        // BEL or the Esc of ST; the text of it must not be typed.
        std::size_t at = 2;
        while (at < inputs.size() && !isPlainInput(inputs[at], 7, 7) && !isPlainInput(inputs[at], kEscape, kEscape)) ++at;
        if (at < inputs.size() && inputs[at].code == 7) ++at;
        else if (at + 1 < inputs.size() && isPlainInput(inputs[at + 1], '\\', '\\')) at += 2;
        return {at, std::nullopt};
    }
    if (inputs[1].code != '[') return {};
    // CSI: parameter bytes, intermediate bytes, one final byte.
    std::size_t at = 2;
    while (at < inputs.size() && isPlainInput(inputs[at], 0x30, 0x3F)) ++at;
    const bool parameters = at > 2;
    while (at < inputs.size() && isPlainInput(inputs[at], 0x20, 0x2F)) ++at;
    if (at == inputs.size() || !isPlainInput(inputs[at], 0x40, 0x7E)) return {at, std::nullopt};
    // A mouse report of the oldest kind, from a terminal that an earlier
    // program left reporting clicks: three characters of button and place
    // follow, whatever they are.
    if (at == 2 && inputs[at].code == 'M') return {std::min(at + 4, inputs.size()), std::nullopt};
    // With parameters it is a cursor key with Shift, Ctrl or Alt held.
    return {at + 1, parameters ? std::nullopt : arrowFromFinal(inputs[at].code)};
}

// Alt with a letter or a digit gave the PC's scan code of that key, which no
// screen of the game answers; Alt with anything else gave nothing.
std::optional<Key> altKey(const TerminalInput& input) {
    static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890"};
    static constexpr unsigned char kFirstScan[] = {16, 30, 44, 120};
    if (input.functionKey || input.code > 0x7F) return std::nullopt;
    const char typed = static_cast<char>(input.code >= 'A' && input.code <= 'Z' ? input.code - 'A' + 'a' : input.code);
    for (std::size_t row = 0; row < std::size(kRows); ++row)
        if (const auto at = kRows[row].find(typed); at != std::string_view::npos)
            return Key::extended(static_cast<unsigned char>(kFirstScan[row] + at));
    return std::nullopt;
}

}  // namespace

std::vector<Key> keysFromTerminal(std::span<const TerminalInput> inputs) {
    std::vector<Key> keys;
    while (!inputs.empty()) {
        const TerminalInput& input = inputs.front();
        if (!input.functionKey && input.code == kEscape) {
            if (const Sequence sequence = sequenceAt(inputs); sequence.length > 0) {
                if (sequence.key) keys.push_back(*sequence.key);
                inputs = inputs.subspan(sequence.length);
                continue;
            }
            // Terminals send Alt held with a key as Esc and that key at once.
            if (inputs.size() >= 2) {
                if (const std::optional<Key> key = altKey(inputs[1])) keys.push_back(*key);
                inputs = inputs.subspan(2);
                continue;
            }
        }
        // KEY_RESIZE, like every code the PC keyboard had no key for, gives nullopt.
        if (const std::optional<Key> key = keyFromTerminal(input.functionKey, input.code)) keys.push_back(*key);
        inputs = inputs.subspan(1);
    }
    return keys;
}

std::optional<Key> keyFromTerminal(bool functionKey, std::uint32_t code) {
    if (functionKey) {
        const int key = static_cast<int>(code);
        if (key == KEY_ENTER) return keys::enter;
        if (key == KEY_BACKSPACE) return keys::backspace;
        if (key >= KEY_F(1) && key <= KEY_F(10))
            return Key::extended(static_cast<unsigned char>(59 + key - KEY_F(1)));
        for (const ScanCode& entry : kScanCodes)
            if (entry.cursesKey == key) return Key::extended(entry.scan);
        return std::nullopt;
    }
    // Terminals send LF or CR for Enter and DEL or BS for Backspace; the PC
    // sent 13 and 8.
    if (code == '\n' || code == '\r') return keys::enter;
    if (code == 127 || code == 8) return keys::backspace;
    if (code < 32) return Key::plain(static_cast<unsigned char>(code));
    if (const auto cp437 = cp437FromUnicode(static_cast<char32_t>(code))) return Key::plain(*cp437);
    return std::nullopt;
}

namespace {
// A run is cut only before an Esc: an escape sequence never goes on past the
// next Esc, so every sequence before the cut is whole. One that has no Esc
// near its end is cut at its end.
constexpr std::size_t kRun = 64;
constexpr std::size_t kLongestSequence = 16;
}  // namespace

void TypeAhead::add(TerminalInput input) {
    pending_.push_back(input);
    if (pending_.size() < kRun) return;
    std::size_t cut = pending_.size();
    for (std::size_t at = pending_.size(); at-- > pending_.size() - kLongestSequence;) {
        if (!pending_[at].functionKey && pending_[at].code == kEscape) {
            cut = at;
            break;
        }
    }
    translate(cut);
}

void TypeAhead::finish() { translate(pending_.size()); }

void TypeAhead::translate(std::size_t count) {
    for (const Key& key : keysFromTerminal(std::span(pending_).first(count))) {
        if (key == kInterruptKey)
            interrupted_ = true;
        else if (!full())
            keys_.push_back(key);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
}

std::optional<Key> TypeAhead::take() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void TypeAhead::clear() {
    pending_.clear();
    keys_.clear();
}

}  // namespace trelk
