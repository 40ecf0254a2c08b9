/*
 * Works out from a terminfo description how each cell of the screen model should look, and
 * compares that with what the terminal model shows. A description is found as installed or
 * compiled with changes, its flags set how the terminal model behaves, and once output has been
 * fed to that model expectShows asks lookOf about the cells inside the picture and wants blanks
 * elsewhere. Variants compiled in one process share a temporary directory and a counter that keeps
 * their names apart.
 */
#include "tests/terminal/picture_helpers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "console/terminal/capabilities.h"
#include "console/terminal/glyphs.h"
#include "console/terminal/presentation.h"

namespace trelk::testing {
namespace {

// The static is filled on first use and kept, so one process makes one directory. Test processes
// running side by side get different ones, and their trelk-variant-1 files do not collide.
const std::string& compiledDirectory() {
    static const std::string directory = [] {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/trelk-picture-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::string(made ? made : "");
    }();
    return directory;
}

std::vector<std::string> systemDirectories() { return descriptionDirectories(nullptr, nullptr, nullptr, true); }

}  // namespace

std::optional<TerminalDescription> describedTerminal(const std::string& name, const std::string& changes) {
    const std::vector<std::string> system = systemDirectories();
    if (changes.empty()) return findDescription(name, system);
    static int made = 0;
    const std::string variant = "trelk-variant-" + std::to_string(++made);
    const std::string source = compiledDirectory() + "/" + variant + ".src";
    // The changes stand before use= because an entry's own capabilities win over those it takes
    // in: "bce@," cancels bce only from there. The stream is a temporary, closed at the end of
    // this statement, so the source is complete on disk before tic reads it.
    std::ofstream(source) << variant << "|a variant made by a test,\n\t" << changes << "\n\tuse=" << name << ",\n";
    const std::string command = "tic -x -o " + compiledDirectory() + " " + source + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    const std::vector<std::string> directories{compiledDirectory()};
    return findDescription(variant, directories);
}

// The set merges a terminal found in several directories into one row and sorts the names, so the
// order does not depend on how the directories are read.
std::vector<Installed> installedDescriptions() {
    std::set<std::string> terminals;
    for (const std::string& directory : systemDirectories()) {
        // With an error code, a directory that cannot be opened gives an empty walk instead of an
        // exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory, error))
            // Each under its first letter (or its code in hex); nothing else
            // in the tree (a README) is a description.
            if (entry.is_regular_file() && entry.path().parent_path().filename().string().size() <= 2)
                terminals.insert(entry.path().filename().string());
    }
    std::vector<Installed> installed;
    std::set<std::string> names;
    for (const std::string& terminal : terminals) {
        std::string name;
        // Different terminals can end up with one name: a+b and a-b both become a_b. The second
        // then gets underscores added until it is new, here a_b_, since row names must be unique.
        for (const char ch : terminal) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        while (!names.insert(name).second) name += '_';
        installed.push_back({name, terminal});
    }
    return installed;
}

VtBehaviour behaviourOf(const TerminalDescription& description, bool utf8) {
    return VtBehaviour{description.flag("am"), description.flag("xenl"), description.flag("bce"), utf8};
}

namespace {

// The defaults are a blank cell without ink. While blank is true, expectShows compares neither
// foreground nor bold, as a space shows neither.
struct Look {
    char32_t character = U' ';
    bool alternate = false;
    int foreground = -1;
    bool bold = false;
    bool blank = true;
};

Look lookOf(const Cell& cell, const TerminalDescription& description, bool utf8, Expectation expectation) {
    Look look;
    const int colour = cell.colour & 15;
    if (utf8) {
        look.character = unicodeFromCp437(cell.code);
    } else {
        const NarrowGlyph narrow = narrowGlyphFromCp437(cell.code);
        look.character = static_cast<unsigned char>(narrow.ascii);
        const std::optional<std::string_view> acsc = description.string("acsc");
        // Bit 256 of ncv says that the alternate character set cannot be combined with colour. The
        // max matters because a negative number such as -1 has that bit set too.
        const bool noColourAlternate =
            expectation.colours > 0 && (std::max(description.number("ncv"), 0) & 256) != 0;
        const bool drawsLines = capabilities::usable(description, "smacs") &&
                                capabilities::usable(description, "rmacs") && acsc && !noColourAlternate;
        if (narrow.acs != 0 && drawsLines) {
            // acsc is a list of pairs, the line character's name and then the byte that draws it.
            // For the name q, the pair "qq" gives an alternate q; a pair ending in byte 0xC4 is
            // passed over, and without another match the cell keeps its ASCII glyph.
            for (std::size_t at = 0; at + 1 < acsc->size(); at += 2) {
                // Only what the alternate set draws as a line character on
                // an emulator too: the DEC set's own; a plain letter shows as
                // that letter, and a PC font's byte as nothing.
                const auto drawn = static_cast<unsigned char>((*acsc)[at + 1]);
                const bool drawsLines = (drawn >= 0x5f && drawn < 0x7f) ||
                                        std::string_view("+,-.0").find(static_cast<char>(drawn)) != std::string_view::npos;
                if ((*acsc)[at] != narrow.acs || !drawsLines || drawn == 0x1b || drawn == 0x7f) continue;
                look.character = static_cast<unsigned char>((*acsc)[at + 1]);
                look.alternate = true;
                break;
            }
        }
    }
    // Ink 0 on black paper cannot be seen, so even a full block in colour 0 is expected as a plain
    // space.
    look.blank = colour == 0 || (look.character == U' ' && !look.alternate);
    if (look.blank) return Look{};
    if (expectation.colours > 0) {
        const TerminalColour terminal = terminalColourFor(colour, expectation.colours);
        look.foreground = terminal.foreground;
        look.bold = terminal.bold && expectation.boldForBright;
    } else {
        // Without colours only bold can tell bright from dark: colour 10 is wanted bold and colour
        // 2 is not, both with ink -1.
        look.bold = expectation.boldForBright && colour >= 8;
    }
    return look;
}

std::string hex(char32_t character) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(character));
    return text;
}

std::string describe(const VtCell& cell) {
    return "U+" + hex(cell.character) + (cell.alternate ? " alternate" : "") +
           " ink " + std::to_string(cell.foreground) + " paper " + std::to_string(cell.background) +
           (cell.bold ? " bold" : "") + (cell.reverse ? " reverse" : "");
}

}  // namespace

// A failed ASSERT here returns from this function only, so a caller that goes on drawing must look
// at HasFailure itself.
void expectShows(const VtModel& terminal, const ScreenModel& screen, const Placement& placement,
                 const TerminalDescription& description, bool utf8, Expectation expectation,
                 const std::string& context) {
    ASSERT_TRUE(terminal.faults().empty()) << context << ": " << terminal.faults().front();
    ASSERT_EQ(terminal.scrolls(), 0) << context;
    // Such a terminal wraps as soon as its last column is written, so filling the bottom right
    // cell would scroll the screen. That cell is therefore expected to stay blank.
    const bool wrapsAtOnce = description.flag("am") && !description.flag("xenl");
    const int blackPaper = expectation.colours > 0 ? 0 : -1;
    int wrong = 0;
    for (int line = 0; line < terminal.lines() && wrong < 3; ++line) {
        for (int column = 0; column < terminal.columns() && wrong < 3; ++column) {
            const VtCell& shown = terminal.at(line, column);
            const int row = line - placement.top + 1;
            const int col = column - placement.left + 1;
            const bool inPicture = row >= 1 && row <= placement.rowsShown && col >= 1 && col <= kScreenColumns;
            const bool corner = wrapsAtOnce && line == terminal.lines() - 1 && column == terminal.columns() - 1;
            Look wanted;
            if (inPicture && !corner) wanted = lookOf(screen.cell(row, col), description, utf8, expectation);
            bool right = shown.character == wanted.character && shown.alternate == wanted.alternate && !shown.reverse;
            // Paper is compared only inside the picture; margins and the skipped corner may have
            // any.
            if (inPicture && !corner) right = right && shown.background == blackPaper;
            if (!wanted.blank) right = right && shown.foreground == wanted.foreground && shown.bold == wanted.bold;
            if (!right) {
                ++wrong;
                ADD_FAILURE() << context << ": line " << line << " column " << column << " (picture row " << row
                              << " column " << col << ") shows " << describe(shown) << ", not U+"
                              << hex(wanted.character) << (wanted.alternate ? " alternate" : "")
                              << " ink " << wanted.foreground << (wanted.bold ? " bold" : "");
            }
        }
    }
    // The cursor: where the screen model has it when it shows; else hidden,
    // or out of the way where it cannot be hidden.
    const bool visible = screen.cursorVisible() && screen.cursorRow() <= placement.rowsShown;
    const bool hides = description.string("civis").has_value();
    if (visible) {
        EXPECT_TRUE(terminal.cursorVisible()) << context;
        EXPECT_EQ(terminal.cursorLine(), placement.top + screen.cursorRow() - 1) << context;
        EXPECT_EQ(terminal.cursorColumn(), placement.left + std::min(screen.cursorColumn(), kScreenColumns) - 1)
            << context;
    } else if (hides) {
        EXPECT_FALSE(terminal.cursorVisible()) << context;
    } else {
        EXPECT_EQ(terminal.cursorLine(), placement.top + placement.rowsShown - 1) << context;
        EXPECT_EQ(terminal.cursorColumn(), placement.left + kScreenColumns - 1) << context;
    }
}

}  // namespace trelk::testing
