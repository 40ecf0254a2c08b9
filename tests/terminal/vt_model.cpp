/*
 * Turns a byte stream into a grid of cells. At each position feed first tries the learned strings,
 * carried out by act, then escape sequences, controls, UTF-8 and single bytes. Escape sequences go
 * through escape to controlSequence and, for colours and attributes, on to selectGraphics. All
 * these paths share one cursor, pen, scroll region and set of character-set flags, which print,
 * scrollUp and erase read when they write cells. Strings have to be taught with learn before the
 * bytes that use them are fed.
 */
#include "tests/terminal/vt_model.h"

#include <algorithm>
#include <charconv>

namespace trelk::testing {
namespace {

constexpr char kEscape = '\x1b';

// The controls a terminal acts on even while its PC font shows the others
// as glyphs (NUL, BS, LF, FF, CR, SO, SI and ESC, as the Linux console has it).
bool alwaysControl(unsigned char byte) {
    // BEL and tab are not in the list, so while the PC font is on feed prints them as glyphs.
    return byte == 0 || byte == 8 || byte == 10 || byte == 12 || byte == 13 || byte == 14 || byte == 15 ||
           byte == 27;
}

}  // namespace

// Cells lie row after row, the cell at (line, column) at line * columns + column. The scroll
// region starts as the whole screen.
VtModel::VtModel(int lines, int columns, VtBehaviour behaviour)
    : lines_(lines), columns_(columns), behaviour_(behaviour),
      cells_(static_cast<std::size_t>(lines * columns)), bottom_(lines - 1) {}

// Keeps the offending bytes in readable form: ESC becomes \E and other unprintable bytes become
// hex, so 0x9b is shown as \x9b. The cast to unsigned comes first because a negative char would
// index the digit string out of range.
void VtModel::fault(std::string_view what, std::string_view bytes) {
    std::string shown;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == 0x1b)
            shown += "\\E";
        else if (byte < 0x20 || byte >= 0x7f)
            shown += "\\x" + std::string(1, "0123456789abcdef"[byte >> 4]) + "0123456789abcdef"[byte & 15];
        else
            shown += ch;
    }
    faults_.push_back(std::string(what) + ": " + shown);
}

// An empty string is refused because it has no first byte and would match without consuming
// anything. emplace keeps the first meaning when the same string is taught twice.
void VtModel::learn(const std::string& bytes, Meaning meaning) {
    if (bytes.empty()) return;
    learned_.emplace(bytes, meaning);
    learnedFirst_[static_cast<unsigned char>(bytes[0])] = true;
    longestLearned_ = std::max(longestLearned_, bytes.size());
}

std::size_t VtModel::feedLearned(std::string_view bytes) {
    // The table of first bytes spares the map lookups for ordinary text. The caller must pass at
    // least one byte.
    if (!learnedFirst_[static_cast<unsigned char>(bytes[0])]) return 0;
    // Longest first, so that a learned string which begins with another learned string is not cut
    // off at the shorter one.
    for (std::size_t length = std::min(longestLearned_, bytes.size()); length > 0; --length) {
        const auto found = learned_.find(bytes.substr(0, length));
        if (found == learned_.end()) continue;
        act(found->second);
        return length;
    }
    return 0;
}

// No partial sequence is carried over to the next call, so each call must hold whole escape
// sequences and whole UTF-8 characters.
void VtModel::feed(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (const std::size_t learned = feedLearned(bytes.substr(at))) {
            at += learned;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x1b) {
            const std::size_t length = escape(bytes.substr(at));
            // Zero means the bytes ran out inside the sequence. The rest is dropped, since
            // printing its parameters as text would only add false cells.
            if (length == 0) {
                fault("escape sequence cut short", bytes.substr(at));
                return;
            }
            at += length;
            continue;
        }
        // With the PC font or a learned alternate set on, low bytes are glyphs except for those in
        // alwaysControl. ESC has been dealt with above and never gets here.
        if ((byte < 0x20 || byte == 0x7f) && !((pcFont_ || learnedAlternate_) && !alwaysControl(byte))) {
            control(byte);
            ++at;
            continue;
        }
        if (behaviour_.utf8 && byte >= 0x80) {
            // The lead byte gives the length: 0xE2 means 3. A stray continuation byte such as 0x94
            // gives 0, is reported and is skipped alone, so reading picks up again at the next
            // byte.
            const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
            if (length == 0 || at + static_cast<std::size_t>(length) > bytes.size()) {
                fault("not UTF-8", bytes.substr(at, 4));
                ++at;
                continue;
            }
            // The mask keeps the payload bits of the lead byte. For E2 94 80 it is 0x0F, leaving
            // 2; adding six bits from each following byte gives 0x94 and then 0x2500.
            char32_t character = byte & (0x7F >> length);
            for (int i = 1; i < length; ++i) {
                const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
                if ((next & 0xC0) != 0x80) fault("not UTF-8", bytes.substr(at, static_cast<std::size_t>(length)));
                character = (character << 6) | (next & 0x3F);
            }
            print(character, false);
            at += static_cast<std::size_t>(length);
            continue;
        }
        print(byte, alternateActive(byte));
        ++at;
    }
}

// A learned alternate set or the PC font covers every byte. The DEC set counts only when
// designated for the slot that SO or SI has selected, and only for the bytes it redraws; digits
// other than 0 and capitals stay plain text.
bool VtModel::alternateActive(unsigned char byte) const {
    if (learnedAlternate_ || pcFont_) return true;
    // The DEC set's letters, and the arrows and block the Linux console
    // (and the multiplexers after it) add to them.
    return decGraphics_[shifted_] && ((byte >= 0x5f && byte <= 0x7e) || std::string_view("+,-.0").find(static_cast<char>(byte)) != std::string_view::npos);
}

void VtModel::control(unsigned char byte) {
    switch (byte) {
    case '\r':
        column_ = 0;
        // Cancels the wrap owed from the last column; otherwise the next character would also move
        // down a line.
        wrapPending_ = false;
        return;
    case '\n':
    case '\v':
    case '\f':
        lineFeed();
        wrapPending_ = false;
        return;
    case '\b':
        if (column_ > 0) --column_;
        wrapPending_ = false;
        return;
    case '\t':
        // Tab stops stand at every eighth column: from column 10 the cursor goes to 16. It stops
        // at the last column and does not wrap.
        column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
        wrapPending_ = false;
        return;
    case 0x0e:
        shifted_ = 1;
        return;
    case 0x0f:
        shifted_ = 0;
        return;
    case 0:
    case '\a':
        return;
    default:
        fault("unknown control", std::string_view(reinterpret_cast<const char*>(&byte), 1));
    }
}

// Returns the number of bytes used, counting the ESC, or 0 when the sequence is not complete.
// Unknown but complete sequences are reported and still consumed, so that feed moves on.
std::size_t VtModel::escape(std::string_view bytes) {
    if (bytes.size() < 2) return 0;
    const char kind = bytes[1];
    if (kind == '[') {
        std::size_t at = 2;
        char marker = 0;
        if (at < bytes.size() && std::string_view("<=>?").find(bytes[at]) != std::string_view::npos)
            marker = bytes[at++];
        // Splits the sequence into marker, parameters, intermediates and final byte: for \E[?25h
        // these are ?, 25, nothing and h.
        const std::size_t parametersStart = at;
        while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';' || bytes[at] == ':'))
            ++at;
        const std::size_t intermediatesStart = at;
        while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2f) ++at;
        if (at >= bytes.size()) return 0;
        const char final = bytes[at];
        if (final < 0x40 || final > 0x7e) {
            fault("malformed control sequence", bytes.substr(0, at + 1));
            return at + 1;
        }
        controlSequence(final, bytes.substr(parametersStart, intermediatesStart - parametersStart), marker,
                        bytes.substr(intermediatesStart, at - intermediatesStart));
        return at + 1;
    }
    if (std::string_view("]P_^X").find(kind) != std::string_view::npos) {
        // A string, ended by BEL or ST.
        for (std::size_t at = 2; at < bytes.size(); ++at) {
            // The content of the string is skipped unread. The terminator counts as part of the
            // length, or BEL would be handled again as a control.
            if (bytes[at] == '\a') return at + 1;
            if (bytes[at] == kEscape && at + 1 < bytes.size() && bytes[at + 1] == '\\') return at + 2;
        }
        return 0;
    }
    if (kind == '(' || kind == ')' || kind == '*' || kind == '+') {
        if (bytes.size() < 3) return 0;
        // Designating 0 turns line drawing on for G0 or G1, and any other set turns it off. The *
        // and + forms are consumed without being recorded.
        if (kind == '(' || kind == ')') decGraphics_[kind == '(' ? 0 : 1] = bytes[2] == '0';
        return 3;
    }
    if (kind == '#') return bytes.size() < 3 ? 0 : 3;
    switch (kind) {
    case '7':
        savedLine_ = line_;
        savedColumn_ = column_;
        return 2;
    case '8':
        line_ = savedLine_;
        column_ = savedColumn_;
        wrapPending_ = false;
        return 2;
    case 'D':
        lineFeed();
        return 2;
    case 'E':
        column_ = 0;
        lineFeed();
        return 2;
    case 'M':
        if (line_ > 0) --line_;
        return 2;
    case '=':
    case '>':
    case 'H':
        return 2;
    default:
        fault("unknown escape", bytes.substr(0, 2));
        return 2;
    }
}

namespace {
// Splits at semicolons, then at colons: 38:2::10:20:30;1 gives {38, 2, -1, 10, 20, 30} and {1}.
// Every item has at least one part, so callers may read item[0] unchecked. Empty text gives an
// empty list.
std::vector<std::vector<int>> parameterList(std::string_view text) {
    std::vector<std::vector<int>> list;
    if (text.empty()) return list;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(';', at), text.size());
        std::vector<int> parts;
        std::size_t part = at;
        for (;;) {
            const std::size_t partEnd = std::min(text.find(':', part), end);
            int value = -1;  // -1: left out
            // from_chars leaves value untouched on failure, so a number too large for an int also
            // reads as left out.
            if (partEnd > part) std::from_chars(text.data() + part, text.data() + partEnd, value);
            parts.push_back(value);
            if (partEnd >= end) break;
            part = partEnd + 1;
        }
        list.push_back(parts);
        if (end >= text.size()) break;
        at = end + 1;
    }
    return list;
}
}  // namespace

void VtModel::controlSequence(char final, std::string_view parameters, char marker, std::string_view intermediates) {
    const std::vector<std::vector<int>> list = parameterList(parameters);
    const auto parameter = [&](std::size_t index, int otherwise) {
        return index < list.size() && list[index][0] >= 0 ? list[index][0] : otherwise;
    };
    // For counts and positions, 0 and a missing parameter both mean 1: \E[C and \E[0C each move
    // one column.
    const auto positive = [&](std::size_t index) { return std::max(parameter(index, 1), 1); };
    const std::string whole = std::string("\x1b[") + (marker ? std::string(1, marker) : "") + std::string(parameters) +
                              std::string(intermediates) + final;
    if (!intermediates.empty() || (marker != 0 && marker != '?')) {
        // Cursor styles, soft resets, key modes: nothing a cell shows.
        if (std::string_view("qpmnc").find(final) == std::string_view::npos) fault("unknown control sequence", whole);
        return;
    }
    if (marker == '?') {
        if (final != 'h' && final != 'l' && final != 'c') fault("unknown private sequence", whole);
        if (final == 'c') return;  // the Linux console's cursor shape
        const bool set = final == 'h';
        // One sequence may carry several modes: \E[?7;25h turns on both the automatic wrap and the
        // cursor.
        for (const auto& item : list) {
            switch (item[0]) {
            case 25:
                cursorVisible_ = set;
                break;
            case 7:
                behaviour_.autoWrap = set;
                break;
            case 1049:
            case 1047:
            case 47:
                // The other screen, as this model has one: cleared on entry.
                if (set) erase(0, 0, lines_ * columns_ - 1);
                break;
            case 1: case 12: case 1000: case 1002: case 1006: case 2004: case 1034: case 1036: case 1039:
                break;
            default:
                fault("unknown private mode", whole);
            }
        }
        return;
    }
    // A colour change at the right margin must not lose the pending wrap. The other sequences that
    // get this far drop it, so a cursor move starts afresh from the column it reaches.
    wrapPending_ = wrapPending_ && final == 'm';
    switch (final) {
    case 'H':
    case 'f':
        line_ = std::clamp(positive(0) - 1, 0, lines_ - 1);
        column_ = std::clamp(positive(1) - 1, 0, columns_ - 1);
        return;
    case 'A':
        line_ = std::max(line_ - positive(0), 0);
        return;
    case 'B':
        line_ = std::min(line_ + positive(0), lines_ - 1);
        return;
    case 'C':
        column_ = std::min(column_ + positive(0), columns_ - 1);
        return;
    case 'D':
        column_ = std::max(column_ - positive(0), 0);
        return;
    case 'G':
    case '`':
        column_ = std::clamp(positive(0) - 1, 0, columns_ - 1);
        return;
    case 'd':
        line_ = std::clamp(positive(0) - 1, 0, lines_ - 1);
        return;
    case 'J': {
        const int here = line_ * columns_ + column_;
        const int mode = parameter(0, 0);
        if (mode == 0) erase(0, here, lines_ * columns_ - 1);
        else if (mode == 1) erase(0, 0, here);
        else erase(0, 0, lines_ * columns_ - 1);
        return;
    }
    case 'K': {
        const int mode = parameter(0, 0);
        if (mode == 0) erase(line_, column_, columns_ - 1);
        else if (mode == 1) erase(line_, 0, column_);
        else erase(line_, 0, columns_ - 1);
        return;
    }
    case 'X':
        // The count is cut at the end of the line: 5 cells from column 78 of 80 clears 78 and 79
        // and leaves the next line alone.
        erase(line_, column_, std::min(column_ + positive(0), columns_) - 1);
        return;
    case 'm': {
        std::vector<int> flat;
        for (const auto& item : list)
            for (const int value : item) flat.push_back(value);
        // A bare \E[m means reset, the same as \E[0m.
        if (list.empty()) flat.push_back(0);
        // Colon forms (38:5:n, 38:2::r:g:b) read as their semicolon ones.
        selectGraphics(flat);
        return;
    }
    case 'r':
        // With no parameters the region becomes the whole screen again. The bottom is held at or
        // below the top, which scrollUp relies on.
        top_ = std::clamp(parameter(0, 1) - 1, 0, lines_ - 1);
        bottom_ = std::clamp(parameter(1, lines_) - 1, top_, lines_ - 1);
        line_ = column_ = 0;
        return;
    case 'h':
    case 'l':
        // Insert mode off (rmir), screen's cursor: nothing a cell shows;
        // insert mode on would shift cells, which this model does not do.
        if ((parameter(0, 0) == 4 && final == 'l') || parameter(0, 0) == 34) return;
        fault("unknown mode", whole);
        return;
    case 't':
    case 'c':
    case 'n':
        return;
    default:
        fault("unknown control sequence", whole);
    }
}

void VtModel::selectGraphics(const std::vector<int>& parameters) {
    for (std::size_t at = 0; at < parameters.size(); ++at) {
        // A parameter left out is -1 here and counts as 0, a reset.
        const int value = std::max(parameters[at], 0);
        if (value == 0) {
            // The font choice is not part of the pen, so pcFont_ survives a reset until SGR 10.
            pen_.bold = pen_.reverse = false;
            pen_.foreground = pen_.background = -1;
        } else if (value == 1) {
            pen_.bold = true;
        } else if (value == 7) {
            pen_.reverse = true;
        } else if (value == 10) {
            pcFont_ = false;
        } else if (value == 11) {
            pcFont_ = true;
        } else if (value == 22) {
            pen_.bold = false;
        } else if (value == 27) {
            pen_.reverse = false;
        } else if (value >= 30 && value <= 37) {
            pen_.foreground = value - 30;
        } else if (value >= 40 && value <= 47) {
            pen_.background = value - 40;
        } else if (value >= 90 && value <= 97) {
            // The bright colours follow the first eight: 91 becomes 9.
            pen_.foreground = value - 90 + 8;
        } else if (value >= 100 && value <= 107) {
            pen_.background = value - 100 + 8;
        } else if (value == 39) {
            pen_.foreground = -1;
        } else if (value == 49) {
            pen_.background = -1;
        } else if (value == 38 || value == 48) {
            int colour = -1;
            if (at + 2 < parameters.size() && parameters[at + 1] == 5) {
                colour = parameters[at + 2];
                at += 2;
            } else if (at + 4 < parameters.size() && parameters[at + 1] == 2) {
                // 38;2;r;g;b, or 38:2::r:g:b with the colour space left out.
                const std::size_t first = at + 2 + (at + 5 < parameters.size() && parameters[at + 2] < 0 ? 1 : 0);
                // The bit above the 24 colour bits keeps direct colours apart from palette
                // numbers: blue 1 is stored as 0x1000001, not as palette entry 1.
                colour = 0x1000000 | (std::max(parameters[first], 0) << 16) | (std::max(parameters[first + 1], 0) << 8) |
                         std::max(parameters[first + 2], 0);
                // Stops on the last component; the loop's own step then moves to the next
                // attribute.
                at = first + 2;
            } else {
                // The end of a malformed colour is unknown, so the remaining parameters are
                // dropped and not misread as attributes.
                fault("malformed colour", "");
                return;
            }
            (value == 38 ? pen_.foreground : pen_.background) = colour;
        } else if (value == 2 || value == 3 || value == 4 || value == 5 || value == 8 || value == 23 || value == 24 ||
                   value == 25 || value == 28) {
            // Dim, italic, underline, blink, invisible: this picture uses none.
            fault("an attribute the picture never uses", std::to_string(value));
        } else {
            fault("unknown graphic rendition", std::to_string(value));
        }
    }
}

void VtModel::print(char32_t character, bool alternate) {
    // The delayed wrap happens here, before the cell is written. On 80 columns the 80th character
    // fills column 79 and only sets the flag; the 81st goes to column 0 of the next line.
    if (wrapPending_) {
        wrapPending_ = false;
        column_ = 0;
        lineFeed();
    }
    VtCell cell = pen_;
    cell.character = character;
    // A space looks the same in either set, so it is never marked and compares equal to a blank
    // cell with the same pen.
    cell.alternate = alternate && character != U' ';
    cells_[static_cast<std::size_t>(line_ * columns_ + column_)] = cell;
    if (column_ < columns_ - 1) {
        ++column_;
    } else if (behaviour_.autoWrap) {
        if (behaviour_.pendingWrap) {
            wrapPending_ = true;
        } else {
            column_ = 0;
            lineFeed();
        }
    }
}

// Scrolling happens only on the bottom line of the region. Below the region the cursor moves down
// as far as the last line and then stays. The column is left alone.
void VtModel::lineFeed() {
    if (line_ == bottom_)
        scrollUp();
    else if (line_ < lines_ - 1)
        ++line_;
}

void VtModel::scrollUp() {
    ++scrolls_;
    const auto rowStart = [&](int line) { return cells_.begin() + static_cast<std::ptrdiff_t>(line * columns_); };
    // The rows overlap, but copying forwards to an earlier place is valid for std::copy. Rows
    // outside the region do not move.
    std::copy(rowStart(top_ + 1), rowStart(bottom_ + 1), rowStart(top_));
    erase(bottom_, 0, columns_ - 1);
}

// Both ends are included and may reach past the given line. Erased cells lose bold and reverse,
// and keep the pen's background only on a terminal that erases to it.
void VtModel::erase(int line, int from, int to) {
    VtCell blank;
    if (behaviour_.erasesToBackground) blank.background = pen_.background;
    for (int at = line * columns_ + from; at <= line * columns_ + to; ++at)
        cells_[static_cast<std::size_t>(at)] = blank;
}

void VtModel::act(const Meaning& meaning) {
    switch (meaning.action) {
    case Action::MoveTo:
        wrapPending_ = false;
        // Learned positions count from 0, unlike those in control sequences, so nothing is
        // subtracted.
        line_ = std::clamp(meaning.first, 0, lines_ - 1);
        column_ = std::clamp(meaning.second, 0, columns_ - 1);
        return;
    case Action::Right:
        wrapPending_ = false;
        column_ = std::min(column_ + meaning.first, columns_ - 1);
        return;
    case Action::Home:
        wrapPending_ = false;
        line_ = column_ = 0;
        return;
    case Action::ClearScreen:
        wrapPending_ = false;
        erase(0, 0, lines_ * columns_ - 1);
        line_ = column_ = 0;
        return;
    case Action::EraseDown:
        erase(0, line_ * columns_ + column_, lines_ * columns_ - 1);
        return;
    case Action::EraseLine:
        erase(line_, column_, columns_ - 1);
        return;
    case Action::EraseCharacters:
        erase(line_, column_, std::min(column_ + meaning.first, columns_) - 1);
        return;
    case Action::Plain:
        // Resets colours and attributes only; a learned alternate set stays on until AlternateOff.
        pen_ = VtCell{};
        return;
    case Action::Bold:
        pen_.bold = true;
        return;
    case Action::Ink:
        pen_.foreground = meaning.first;
        return;
    case Action::Paper:
        pen_.background = meaning.first;
        return;
    case Action::AlternateOn:
        // Kept apart from pcFont_, so that SGR 10 cannot switch off a set which a learned string
        // turned on.
        learnedAlternate_ = true;
        return;
    case Action::AlternateOff:
        learnedAlternate_ = false;
        return;
    case Action::HideCursor:
        cursorVisible_ = false;
        return;
    case Action::ShowCursor:
        cursorVisible_ = true;
        return;
    case Action::Nothing:
        return;
    }
}

}  // namespace trelk::testing
