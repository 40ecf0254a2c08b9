#include "console/terminal/picture.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>
#include <set>

#include "console/terminal/capabilities.h"
#include "console/terminal/glyphs.h"

namespace trelk {
namespace {

constexpr Cell kBlank{' ', 0};

// Rows compared as the bytes they are: two to a cell, no padding between.
static_assert(sizeof(Cell) == 2 && std::has_unique_object_representations_v<Cell>);
template <typename Row>
bool sameRow(const Row& a, const Row& b) {
    return std::memcmp(a.data(), b.data(), sizeof(Row)) == 0;
}
// What the terminal shows is not known: it never matches a look.
constexpr Cell kUnknown{0, 0xFE};
// Erased to the terminal's own background, which need not be black.
constexpr Cell kOwnPaper{' ', 0xFF};

// The bits of ncv (attributes that do not go with colour) for bold and the
// alternate character set.
constexpr int kNoColourBold = 32;
constexpr int kNoColourAlternate = 256;

std::string capability(const TerminalDescription& description, CapabilityName name) {
    return capabilities::usable(description, name).value_or(std::string());
}

// Whether the alternate set draws a line-drawing character with this one:
// the DEC set's own (0x5f to 0x7e, and the arrows and block the Linux
// console adds). A byte of a PC font (a control or one past ASCII, as the
// ansi and linux descriptions give) draws only on a PC's own console: an
// emulator shows nothing for it (tmux, xterm), and a control among them
// (CAN, EM) would cut short what follows; the plain stand-in is used
// instead. A plain letter or digit besides those is what some descriptions
// give (rxvt's "0E" for the block) and what a terminal that follows the DEC
// set shows as that letter: a cube drawn as "EE".
bool drawsLineCharacter(char character) {
    const auto byte = static_cast<unsigned char>(character);
    if (byte < 0x20 || byte >= 0x7f) return false;
    return byte >= 0x5f || std::string_view("+,-.0").find(character) != std::string_view::npos;
}

// The description's line-drawing letters, each with the character that
// draws it in the alternate set (0 where it has none it can use).
std::array<char, 128> alternateCharacters(std::string_view acsc) {
    std::array<char, 128> drawnWith{};
    for (std::size_t at = 0; at + 1 < acsc.size(); at += 2) {
        const auto letter = static_cast<unsigned char>(acsc[at]);
        if (letter < drawnWith.size() && drawsLineCharacter(acsc[at + 1])) drawnWith[letter] = acsc[at + 1];
    }
    return drawnWith;
}

// Whether the cursor moves of `cup` tell every line and column of the
// picture apart: some terminals address only their own 40 columns, or fewer
// lines, and a move past them lands on a cell already used.
bool reachesEveryCell(const std::string& cup) {
    if (capabilities::plainCursorMove(cup, 0, 0)) return true;
    std::set<std::string> moves;
    for (int column = 0; column < kScreenColumns; ++column) moves.insert(capabilities::filledIn(cup, 0, column));
    for (int line = 1; line < kScreenRows; ++line) moves.insert(capabilities::filledIn(cup, line, 0));
    return moves.size() == kScreenColumns + kScreenRows - 1 && !moves.contains("");
}

}  // namespace

std::optional<std::string> pictureRefusal(const TerminalDescription& description, bool) {
    if (description.flag("hc")) return "it is a printing terminal, with no screen to draw on";
    if (description.flag("gn")) return "its description is a generic one, of no particular screen";
    const std::string cup = capability(description, "cup");
    if (cup.empty() || capabilities::filledIn(cup, 0, 0).empty())
        return "it cannot place the cursor (its cup is missing, empty or takes a string)";
    if (!reachesEveryCell(cup)) return "it cannot place the cursor on every cell of an 80x25 picture";
    if (capability(description, "clear").empty() && capability(description, "ed").empty())
        return "it cannot clear its screen (it has neither clear nor ed)";
    return std::nullopt;
}

Picture::Picture(const TerminalDescription& description, bool utf8) : utf8_(utf8) {
    assert(!pictureRefusal(description, utf8));
    sgr0_ = capability(description, "sgr0");
    bold_ = capability(description, "bold");
    civis_ = capability(description, "civis");
    cnorm_ = capability(description, "cnorm");
    clear_ = capability(description, "clear");
    home_ = capability(description, "home");
    ed_ = capability(description, "ed");
    el_ = capability(description, "el");
    cup_ = capability(description, "cup");
    plainCup_ = capabilities::plainCursorMove(cup_, 0, 0).has_value();
    cuf_ = capability(description, "cuf");
    plainCuf_ = capabilities::plainCursorMove(cuf_, 1, 0).has_value();
    setaf_ = capability(description, "setaf");
    const std::string setab = capability(description, "setab");

    // RGB may be given as a flag, a number or a string.
    const bool directColour =
        description.flag("RGB") || description.number("RGB") > 0 || description.string("RGB").has_value();
    const int palette = paletteColours(description.number("colors"), directColour, description.number("CO"));
    if (!setab.empty()) blackPaper_ = capabilities::filledIn(setab, 0);
    colourful_ = palette >= 8 && !setaf_.empty() && !blackPaper_.empty();
    if (!colourful_) {
        setaf_.clear();
        blackPaper_.clear();
    }
    const int noColour = colourful_ ? std::max(description.number("ncv"), 0) : 0;
    // Bold is of use only where it can be ended again, and takes no cell of
    // its own (xmc, a "magic cookie" terminal).
    const bool boldUsable = !bold_.empty() && !sgr0_.empty() && bold_ != sgr0_ && description.number("xmc") < 0 &&
                            (noColour & kNoColourBold) == 0;
    if (!boldUsable) bold_.clear();
    for (int colour = 0; colour < 16; ++colour) {
        colours_[colour] = terminalColourFor(colour, colourful_ ? palette : 0);
        if (!boldUsable) colours_[colour].bold = false;
        if (!colourful_) colours_[colour].foreground = -1;
    }
    clearsToPaper_ = description.flag("bce");
    wrapsAtOnce_ = description.flag("am") && !description.flag("xenl");
    cleared_ = !colourful_ || clearsToPaper_ ? kBlank : kOwnPaper;

    std::array<char, 128> drawnWith{};
    if (!utf8) {
        const std::string smacs = capability(description, "smacs");
        const std::string rmacs = capability(description, "rmacs");
        const std::optional<std::string_view> acsc = description.string("acsc");
        if (!smacs.empty() && !rmacs.empty() && acsc && (noColour & kNoColourAlternate) == 0) {
            drawnWith = alternateCharacters(*acsc);
            smacs_ = smacs;
            rmacs_ = rmacs;
            enacs_ = capability(description, "enacs");
        }
    }
    for (int code = 0; code < 256; ++code) {
        const auto byte = static_cast<unsigned char>(code);
        Glyph& glyph = glyphs_[code];
        if (utf8) {
            glyph.bytes = utf8OfCp437(byte);
            glyph.blank = unicodeFromCp437(byte) == U' ';
            continue;
        }
        const NarrowGlyph narrow = narrowGlyphFromCp437(byte);
        const char alternate = narrow.acs != 0 ? drawnWith[static_cast<unsigned char>(narrow.acs)] : 0;
        glyph.alternate = alternate != 0;
        glyph.bytes = Utf8Bytes{{glyph.alternate ? alternate : narrow.ascii}, 1};
        glyph.blank = !glyph.alternate && narrow.ascii == ' ';
    }
    for (Row& row : shown_) row.fill(kUnknown);
}

void Picture::clearAll(std::string& out, int lines, int columns) {
    lines_ = lines;
    columns_ = columns;
    moves_.clear();
    cursorLine_ = cursorColumn_ = -1;
    cursorShown_ = -1;
    pen_ = Pen{};
    // Whoever had the terminal before may have left it in the alternate set,
    // or with another set in its place.
    out += enacs_;
    out += rmacs_;
    alternate_ = false;
    clearPicture(out);
}

inline Cell Picture::lookOf(const Cell& cell) const {
    const int colour = cell.colour & 15;
    if (colour == 0 || glyphs_[cell.code].blank) return kBlank;
    // Without colour only bold tells one colour from another.
    if (!colourful_) return Cell{cell.code, static_cast<std::uint8_t>(colours_[colour].bold ? 15 : 7)};
    return Cell{cell.code, static_cast<std::uint8_t>(colour)};
}

bool Picture::drawsWithPen(const Cell& look) const {
    if (!pen_.known || look == kUnknown || look == kOwnPaper) return false;
    if (look == kBlank) return true;
    const TerminalColour& colour = colours_[look.colour];
    return colour.foreground == pen_.foreground && colour.bold == pen_.bold &&
           glyphs_[look.code].alternate == alternate_;
}

void Picture::alternate(std::string& out, bool on) {
    if (on == alternate_) return;
    out += on ? smacs_ : rmacs_;
    alternate_ = on;
}

// Plain attributes on black paper. The alternate set is left first: whether
// sgr0 leaves it too differs from terminal to terminal.
void Picture::resetPen(std::string& out) {
    alternate(out, false);
    out += sgr0_;
    out += blackPaper_;
    pen_ = Pen{true, -1, false};
}

void Picture::penFor(std::string& out, const Cell& look) {
    if (look == kBlank) {
        // A blank is a blank in either character set, in any ink.
        if (!pen_.known) resetPen(out);
        return;
    }
    const TerminalColour& wanted = colours_[look.colour];
    if (!pen_.known || (pen_.bold && !wanted.bold)) resetPen(out);
    if (wanted.bold && !pen_.bold) out += bold_;
    if (wanted.foreground != pen_.foreground) out += ink(look.colour);
    pen_ = Pen{true, wanted.foreground, wanted.bold};
    alternate(out, glyphs_[look.code].alternate);
}

void Picture::put(std::string& out, const Cell& look) {
    penFor(out, look);
    out += glyphs_[look.code].bytes.text();
    // After the last column the cursor waits at the edge or has wrapped,
    // as the terminal does it: where it is then is not to be relied on.
    if (cursorColumn_ + 1 >= columns_)
        cursorLine_ = cursorColumn_ = -1;
    else
        ++cursorColumn_;
}

std::string Picture::cursorMove(int line, int column) {
    // The common form is written out at once, cheaper than looking it up.
    if (plainCup_) return *capabilities::plainCursorMove(cup_, line, column);
    auto found = moves_.find({line, column});
    if (found == moves_.end()) found = moves_.emplace(std::pair{line, column}, capabilities::filledIn(cup_, line, column)).first;
    return found->second;
}

const std::string& Picture::ink(int colour) {
    std::string& made = ink_[colour];
    if (made.empty()) made = capabilities::filledIn(setaf_, colours_[colour].foreground);
    return made;
}

bool Picture::isUnwritable(int line, int column) const {
    return wrapsAtOnce_ && line == lines_ - 1 && column == columns_ - 1;
}

void Picture::moveTo(std::string& out, int line, int column, const Placement& placement) {
    if (line == cursorLine_ && column == cursorColumn_) return;
    const std::string move = cursorMove(line, column);
    std::string_view best = move;
    std::string forward, again;  // the other ways, kept while `best` may point into them
    if (line == cursorLine_ && cursorColumn_ >= 0 && column > cursorColumn_) {
        if (plainCuf_) {
            forward = *capabilities::plainCursorMove(cuf_, column - cursorColumn_, 0);
            if (forward.size() < best.size()) best = forward;
        } else if (!cuf_.empty()) {
            auto found = moves_.find({-1, column - cursorColumn_});
            if (found == moves_.end())
                found = moves_.emplace(std::pair{-1, column - cursorColumn_},
                                       capabilities::filledIn(cuf_, column - cursorColumn_))
                            .first;
            if (!found->second.empty() && found->second.size() < best.size()) best = found->second;
        }
        // Writing the cells in between again, when the pen draws them as
        // they are, may be shorter still.
        bool drawable = true;
        const int row = line - placement.top;
        for (int at = cursorColumn_; at < column && drawable && again.size() < best.size(); ++at) {
            const int col = at - placement.left;
            drawable = row >= 0 && row < placement.rowsShown && col >= 0 && col < kScreenColumns &&
                       drawsWithPen(shown_[row][col]);
            if (drawable) again += glyphs_[shown_[row][col].code].bytes.text();
        }
        if (drawable && again.size() < best.size()) best = again;
    }
    out += best;
    cursorLine_ = line;
    cursorColumn_ = column;
}

void Picture::clearPicture(std::string& out) {
    resetPen(out);
    if (!clear_.empty()) {
        out += clear_;
    } else {
        out += home_.empty() ? cursorMove(0, 0) : home_;
        out += ed_;
    }
    cursorLine_ = cursorColumn_ = 0;
    for (Row& row : shown_) row.fill(cleared_);
    // A terminal that clears to its own background, which may be any
    // colour, has its cells written black instead, line by line in case the
    // margin does not wrap: up to a size a few pictures large, so that the
    // work stays bounded whatever size is reported (past it, the margins keep
    // the terminal's own background, and the picture's own blanks are still
    // written black).
    constexpr long kMostCellsBlanked = 8L * kScreenRows * kScreenColumns;
    if (cleared_ == kOwnPaper && !wrapsAtOnce_ && static_cast<long>(lines_) * columns_ <= kMostCellsBlanked) {
        const std::string blanks(static_cast<std::size_t>(columns_), ' ');
        for (int line = 0; line < lines_; ++line) {
            out += cursorMove(line, 0);
            out += blanks;
        }
        cursorLine_ = cursorColumn_ = -1;
        for (Row& row : shown_) row.fill(kBlank);
    }
}

void Picture::render(std::string& out, const ScreenModel& screen, std::uint32_t dirtyRows,
                     const Placement& placement) {
    if (!placement.fits) return;
    if (dirtyRows != 0) drawRows(out, screen, dirtyRows, placement);
    const int rows = placement.rowsShown;
    const int row = screen.cursorRow();
    const int column = std::min(screen.cursorColumn(), kScreenColumns);
    const int visible = screen.cursorVisible() && row <= rows ? 1 : 0;
    if (visible != cursorShown_) {
        out += visible ? cnorm_ : civis_;
        cursorShown_ = visible;
    }
    // A hidden cursor can stay where the last cell left it; one that cannot
    // be hidden (a VT100) is put out of the way, in the picture's bottom
    // right corner.
    if (visible == 1)
        moveTo(out, placement.top + std::min(row, rows) - 1, placement.left + column - 1, placement);
    else if (civis_.empty())
        moveTo(out, placement.top + rows - 1, placement.left + kScreenColumns - 1, placement);
}

void Picture::drawRows(std::string& out, const ScreenModel& screen, std::uint32_t dirtyRows,
                       const Placement& placement) {
    const int rows = placement.rowsShown;
    std::array<Row, kScreenRows> wanted;
    // A new screen: where the change would write more cells than the new
    // picture has on a cleared terminal (more of what is there goes than
    // stays), clearing and drawing it whole costs fewer bytes, and the erase
    // repaints every pixel of the old glyphs (a glyph may reach into the
    // cell beside it, which a blank written over that cell leaves). A change
    // of less than a row never counts, so a nearly empty screen is not
    // cleared for every few letters.
    // Only the rows marked dirty are looked at, unless the change is that
    // large: a wake that changed nothing (a key, a drop) reads no cell.
    const auto look = [&](int r) {
        for (int c = 0; c < kScreenColumns; ++c) wanted[r][c] = lookOf(screen.cell(r + 1, c + 1));
    };
    const auto differing = [](const Row& a, const Row& b) {
        int count = 0;
        for (int c = 0; c < kScreenColumns; ++c) count += a[c] != b[c] ? 1 : 0;
        return count;
    };
    int changed = 0;
    for (int r = 0; r < rows; ++r) {
        if ((dirtyRows & (1u << r)) == 0) continue;
        look(r);
        // A row as it is shown (most of a new screen's blank ones) is
        // passed over whole.
        if (!sameRow(wanted[r], shown_[r])) changed += differing(wanted[r], shown_[r]);
    }
    if (changed >= kScreenColumns) {
        Row clearedRow;
        clearedRow.fill(cleared_);
        int afterClearing = 0;
        // Counted only as far as it takes to tell.
        for (int r = 0; r < rows && afterClearing < changed; ++r) {
            if ((dirtyRows & (1u << r)) == 0) look(r);
            if (!sameRow(wanted[r], clearedRow)) afterClearing += differing(wanted[r], clearedRow);
        }
        if (changed > afterClearing) {
            for (int r = 0; r < rows; ++r)
                if ((dirtyRows & (1u << r)) == 0) look(r);
            clearPicture(out);
            dirtyRows = ~0u;
        }
    }
    // Blanks up to the end of a row go out as one erase, where erasing
    // gives black (or the only paper there is).
    const bool erasesToBlank = !el_.empty() && cleared_ == kBlank;
    for (int r = 0; r < rows; ++r) {
        if ((dirtyRows & (1u << r)) == 0 || sameRow(wanted[r], shown_[r])) continue;
        const int line = placement.top + r;
        int eraseFrom = kScreenColumns;
        if (erasesToBlank) {
            int lastShowing = -1;
            for (int c = 0; c < kScreenColumns; ++c)
                if (wanted[r][c] != kBlank) lastShowing = c;
            for (int c = lastShowing + 1; c < kScreenColumns; ++c)
                if (shown_[r][c] != kBlank) {
                    eraseFrom = c;
                    break;
                }
        }
        for (int c = 0; c < kScreenColumns; ++c) {
            const int column = placement.left + c;
            if (c == eraseFrom) {
                moveTo(out, line, column, placement);
                if (!pen_.known) resetPen(out);
                out += el_;
                std::fill(shown_[r].begin() + c, shown_[r].end(), kBlank);
                break;
            }
            if (wanted[r][c] == shown_[r][c]) continue;
            if (!isUnwritable(line, column)) {
                moveTo(out, line, column, placement);
                put(out, wanted[r][c]);
            }
            shown_[r][c] = wanted[r][c];
        }
    }
}

void Picture::text(std::string& out, int line, int column, std::u32string_view text) {
    if (line < 0 || line >= lines_ || column < 0 || column >= columns_) return;
    resetPen(out);
    if (colourful_) {
        out += ink(7);
        pen_.foreground = colours_[7].foreground;
    }
    out += cursorMove(line, column);
    const int room = columns_ - column - (wrapsAtOnce_ && line == lines_ - 1 ? 1 : 0);
    for (const char32_t character : text.substr(0, static_cast<std::size_t>(std::max(room, 0)))) {
        if (utf8_)
            out += utf8FromUnicode(character);
        else
            out.push_back(character < 0x7F && character >= ' ' ? static_cast<char>(character) : '?');
    }
    cursorLine_ = cursorColumn_ = -1;
}

void Picture::hideCursor(std::string& out) {
    if (cursorShown_ != 0) out += civis_;
    cursorShown_ = 0;
}

void Picture::leaveCursorAt(std::string& out, int line) {
    out += cursorMove(line, 0);
    cursorLine_ = line;
    cursorColumn_ = 0;
}

void Picture::finish(std::string& out) {
    alternate(out, false);
    out += sgr0_;
    pen_ = Pen{true, -1, false};
}

}  // namespace trelk
