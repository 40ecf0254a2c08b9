#include "config/configuration_mode.h"

#include <array>
#include <optional>
#include <string>

#include "config/config_file.h"
#include "console/numbers.h"
#include "game/catalogue.h"
#include "game/drawing.h"

namespace trelk {
namespace {

constexpr int kGridRows = 4;
constexpr int kGridColumns = 6;
constexpr int kLeastSelection = 9;

constexpr std::string_view kCheckMark = "\xFB";
constexpr std::string_view kSelectorGlyph = "\xB0";

constexpr int kMarkColour = 9;
constexpr int kSelectorColour = 14;
constexpr int kCubeColour = 2;
constexpr int kTextColour = 7;
constexpr int kAnswerColour = 15;

void clearRows(Console& console, int top, int bottom) {
    console.setTextViewport(top, bottom);
    console.clearTextViewport();
    console.resetTextViewport();
}

// The grid holds piece n = 6 (r - 1) + c in grid row r and grid column c.
// Each piece stands on a base place: its mark sits one row above and one
// column right of it, its 3x3 box starts on it, its value three rows below.
struct GridPlace {
    int baseRow;     // 3, 9, 15, 21
    int baseColumn;  // 1, 11, 21, 31, 41, 51
};

GridPlace placeOf(int piece) {
    const int gridRow = (piece - 1) / kGridColumns + 1;
    const int gridColumn = (piece - 1) % kGridColumns + 1;
    return {6 * gridRow - 3, 10 * gridColumn - 9};
}

int pieceAt(int selectorRow, int selectorColumn) {
    return kGridColumns * (selectorRow - 1) + selectorColumn;
}

// The mark and the selector share one cell: the selector blinks over the mark.
void writeAtMark(Console& console, int piece, int colour, std::string_view glyph) {
    const GridPlace place = placeOf(piece);
    writeAt(console, place.baseRow - 1, place.baseColumn + 1, colour, glyph);
}

void drawMark(Console& console, const PieceSelection& selection, int piece) {
    writeAtMark(console, piece, kMarkColour, selection[piece] == 1 ? kCheckMark : std::string_view(" "));
}

void drawSelector(Console& console, int piece) { writeAtMark(console, piece, kSelectorColour, kSelectorGlyph); }

void drawKeyPanel(Console& console) {
    struct PanelLine {
        int row;
        int column;
        int colour;
        std::string_view text;
    };
    static constexpr std::array<PanelLine, 13> kPanel{{
        {3, 62, 13, "Configuration Key"},
        {4, 70, 15, kCheckMark},
        {5, 62, 7, "valid puzzle piece"},
        {6, 67, 15, "<Enter>"},
        {7, 62, 7, "End configuration"},
        {8, 65, 15, "<Space Bar>"},
        {9, 64, 7, "toggle pieces"},
        {10, 66, 15, "Arrow keys"},
        {11, 64, 7, "Move selector"},
        {18, 62, 15, "Point Values are"},
        {19, 62, 15, "Bonus points for"},
        {20, 60, 15, "each of those pieces"},
        {21, 60, 15, "dispensed and placed."},
    }};
    for (const PanelLine& line : kPanel) writeAt(console, line.row, line.column, line.colour, line.text);
}

void drawGrid(Console& console, const PieceSelection& selection) {
    PieceMatrix matrix{};
    for (int piece = 1; piece <= kCataloguePieces; ++piece) {
        const GridPlace place = placeOf(piece);
        drawMark(console, selection, piece);
        fillPieceMatrix(matrix, piece);
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 3; ++y)
                if (matrix[x][y] != 0)
                    writeAt(console, place.baseRow + x - 1, place.baseColumn + 2 * y - 1, kCubeColour,
                            kCubeGlyph);
        writeAt(console, place.baseRow + 3, place.baseColumn, kTextColour,
                maskedNumberForm(kCatalogue[piece].points, " ##") + " pts");
    }
}

enum class SelectionEnd { Enter, Esc };

// The selector never waits for a key, so it blinks while the player thinks:
// each idle pass shows mark, selector, mark for one blink pause each. A pass
// that read a key skips the last two pauses so the answer comes at once,
// except a Space that selected a piece, which empties the key (it is also
// what keeps that Space from clearing the piece again in the same pass).
// The first pause goes too in that pass and the next: a move takes effect
// only in the next pass, and the two pauses before its selector shows would
// keep an arrow's answer half a second away.
SelectionEnd runSelector(Console& console, PieceSelection& selection) {
    int selectorRow = 1;
    int selectorColumn = 1;
    Key key = Key::none();
    bool keyLastPass = false;
    while (key != keys::enter) {
        const int piece = pieceAt(selectorRow, selectorColumn);
        key = console.readKey();
        drawMark(console, selection, piece);
        if (key.isNone() && !keyLastPass) console.pause(Pause::Blink);
        keyLastPass = !key.isNone();
        if (key == keys::esc) return SelectionEnd::Esc;

        if (key == keys::up && selectorRow > 1) --selectorRow;
        if (key == keys::down && selectorRow < kGridRows) ++selectorRow;
        if (key == keys::right && selectorColumn < kGridColumns) ++selectorColumn;
        if (key == keys::left && selectorColumn > 1) --selectorColumn;

        if (key == keys::space) {
            // Any flag but 1 (a hand-edited file may hold a 2) shows as
            // unselected, so Space selects it.
            if (selection[piece] == 1) {
                selection[piece] = 0;
            } else {
                selection[piece] = 1;
                key = Key::none();
            }
        }

        drawSelector(console, piece);
        if (key.isNone()) console.pause(Pause::Blink);
        drawMark(console, selection, piece);
        if (key.isNone()) console.pause(Pause::Blink);
    }
    return SelectionEnd::Enter;
}

void showTooFewPieces(Console& console, int selectedCount) {
    writeAt(console, 2, 1, kTextColour, "You have only selected");
    console.setColour(14);
    console.write(defaultNumberForm(static_cast<float>(selectedCount)));
    console.setColour(kTextColour);
    console.writeLine("pieces.");
    console.write("You must select at least");
    console.setColour(15);
    console.write(defaultNumberForm(static_cast<float>(kLeastSelection)));
    console.setColour(kTextColour);
    console.writeLine("pieces in order");
    console.writeLine("to play Trelk.");
    console.writeLine("Press any key...");
}

// One question: its heading, then its three choices, each shown with its
// answer letter (the choice's first character) highlighted.
struct Question {
    int row;
    std::string_view heading;
    std::array<std::string_view, 3> choices;
};

constexpr Question kGameSpeedQuestion{5, "Game Speed", {"Slow, ", "Medium, or ", "Fast."}};
constexpr Question kSkillLevelQuestion{8, "Skill Level", {"Low, ", "Medium, or ", "High."}};
constexpr Question kWellSizeQuestion{11, "Well Size", {"Narrow, ", "Standard, or ", "Wide."}};

// The answer letter in upper case, or nullopt for Esc.
std::optional<char> ask(Console& console, const Question& question) {
    console.locate(question.row, 1);
    console.setColour(kCubeColour);
    console.writeLine(question.heading);
    for (const std::string_view choice : question.choices) {
        console.setColour(kAnswerColour);
        console.write(choice.substr(0, 1));
        console.setColour(kTextColour);
        console.write(choice.substr(1));
    }
    console.writeLine();

    for (;;) {
        const Key key = upperCased(waitForKey(console));
        if (key == keys::esc) return std::nullopt;
        for (const std::string_view choice : question.choices)
            if (key.isPlain(static_cast<unsigned char>(choice[0]))) return choice[0];
    }
}

// Saves and tells the player where. A file that cannot be written leaves the
// old one whole; the player is told why and plays on with the configuration
// in memory.
void saveConfiguration(Console& console, FileStore& files, const PlayerConfiguration& configuration,
                       std::string_view initials) {
    console.locate(12, 1);
    console.setColour(kTextColour);
    console.writeLine("Saving configuration for " + std::string(initials) + ".");
    const WriteResult result = writePlayerConfiguration(files, initials, configuration);
    const std::string shownName = upperCasedName(configFileName(initials));
    if (result.ok) {
        console.writeLine("Configuration saved to " + shownName);
    } else {
        console.writeLine("Could not save the configuration to " + shownName + ".");
        console.writeLine(std::string_view(result.reason).substr(0, kScreenColumns));
    }
    console.locate(20, 1);
    console.writeLine("Press a key to continue....");
    waitForKey(console);
}

}  // namespace

ConfigurationOutcome configurationMode(Console& console, FileStore& files,
                                       PlayerConfiguration& configuration,
                                       std::string_view initials, int& selectedCount) {
    console.clearScreen();
    writeAt(console, 1, 1, kTextColour, "Trelk - Configuration Mode");

    // Too few pieces bring the grid back with the player's marks kept.
    for (;;) {
        drawKeyPanel(console);
        drawGrid(console, configuration.selected);
        if (runSelector(console, configuration.selected) == SelectionEnd::Esc)
            return ConfigurationOutcome::Quit;
        clearRows(console, 2, 24);
        selectedCount = countSelected(configuration.selected);
        if (selectedCount >= kLeastSelection) break;
        showTooFewPieces(console, selectedCount);
        waitForKey(console);
        clearRows(console, 2, 10);
    }

    writeAt(console, 3, 1, kAnswerColour, defaultNumberForm(static_cast<float>(selectedCount)));
    console.setColour(kTextColour);
    console.writeLine("pieces selected.");

    const std::optional<char> speed = ask(console, kGameSpeedQuestion);
    if (!speed) return ConfigurationOutcome::Quit;
    configuration.gameSpeed = *gameSpeedFromLetter(*speed);
    const std::optional<char> skill = ask(console, kSkillLevelQuestion);
    if (!skill) return ConfigurationOutcome::Quit;
    configuration.skillLevel = *skillLevelFromLetter(*skill);
    const std::optional<char> size = ask(console, kWellSizeQuestion);
    if (!size) return ConfigurationOutcome::Quit;
    configuration.wellSize = *wellSizeFromLetter(*size);

    saveConfiguration(console, files, configuration, initials);
    return ConfigurationOutcome::Saved;
}

}  // namespace trelk
