#include "console/terminal/key_translation.h"

#include <array>
#include <curses.h>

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

}  // namespace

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

}  // namespace trelk
