/*
 * Sets up a new game's screen and waits for the starting level. The settings are derived before
 * the walls, which are placed from them, and the panel is filled from the game values and the
 * sound state. The choice of level comes last and leads to the first deal, unless Esc ends the
 * game.
 */
#include "game/play_screen.h"

#include <string>

#include "game/drawing.h"
#include "game/texts.h"

namespace trelk {
namespace {

constexpr int kWallColour = 10;
constexpr int kLabelColour = 4;
constexpr int kKeyColour = 14;
constexpr int kRightWallColumn = 46;
constexpr int kPromptRow = 17;

void drawWallsAndFloor(Console& console, const GameSettings& settings) {
    // Each Well cell takes two screen columns. With a width of 10 the left wall stands at 26 and
    // 27 and the right one at 46 and 47, leaving 28 to 45 for nine cells; that fits a box that
    // stops at column 10 - 3 = 7 and covers 7 to 9.
    const int leftWall = kRightWallColumn - 2 * static_cast<int>(settings.wellWidth);
    console.setColour(kWallColour);
    for (int y = 1; y <= 24; ++y) {
        console.locate(y, leftWall);
        console.write(kCubeGlyph);
        console.locate(y, kRightWallColumn);
        console.write(kCubeGlyph);
    }
    // One column at a time: the glyphs overlap, and the last one ends at 47.
    for (int s = leftWall; s <= kRightWallColumn; ++s) {
        // The floor starts at row 23, just below the lowest cube row, 22.
        console.locate(23, s);
        console.write(kCubeGlyph);
        console.locate(24, s);
        console.write(kCubeGlyph);
    }
}

void drawSidePanel(Game& game) {
    Console& console = game.console;
    const std::pair<int, const char*> labels[] = {{kScoreRow, "Score:"}, {kLevelRow, "Level:"}, {kRowsRow, "Rows :"}};
    const float values[] = {game.score, game.level, game.rows};
    for (int i = 0; i < 3; ++i) {
        writeAt(console, labels[i].first, kPanelColumn, kLabelColour, labels[i].second);
        writePanelValue(console, labels[i].first, values[i]);
    }
    writeAt(console, kSoundRow, kPanelColumn, kLabelColour, "Sound: ");
    writeSoundState(console, game.soundOn);

    writeAt(console, 9, kPanelColumn, kKeyColour, "Keys:");
    writeAt(console, 10, 51, kKeyColour, "\x18");
    writeAt(console, 11, 51, kKeyColour, "\x1B\x1A");
    writeAt(console, 12, 51, kKeyColour, "Space");
    writeAt(console, 10, 56, kPanelColour, "   Rotate cube shapes");
    writeAt(console, 11, 57, kPanelColour, "  Move the cube sideways");
    writeAt(console, 12, 56, kPanelColour, "   Place the cube");
    writeAt(console, 13, kPanelColumn, kKeyColour, " Esc     Quit to DOS");
}

}  // namespace

GameStep startPlayScreen(Game& game) {
    Console& console = game.console;
    console.clearScreen();
    writeAt(console, 21, kPanelColumn, kPanelColour, kVersionLine);
    writeAt(console, 22, kPanelColumn, kPanelColour, kCreditLine);
    game.settings = settingsFor(game.wellSize, game.gameSpeed, game.skillLevel);
    drawWallsAndFloor(console, game.settings);
    drawSidePanel(game);

    writeAt(console, kPromptRow, kPanelColumn, kPanelColour, "Choose level (0-9)?");
    for (;;) {
        game.lastKey = console.readKey();
        const Key key = game.lastKey;
        if (key == keys::esc) return GameStep::Quit;
        if (key.kind == Key::Kind::Plain && key.code >= '0' && key.code <= '9') break;
        // Pauses only when no key waits; a wrong key is dropped and the next one read at once.
        if (key.isNone()) console.pause(Pause::UntilKey);
    }
    // The loop breaks only on a digit, so '7' - '0' gives level 7.
    game.level = static_cast<float>(game.lastKey.code - '0');
    // The 25 spaces cover the 19 characters of the prompt.
    writeAt(console, kPromptRow, kPanelColumn, kPanelColour, std::string(25, ' '));
    // The panel was drawn before the choice and still shows the earlier level.
    writePanelValue(console, kLevelRow, game.level);
    return GameStep::DealPiece;
}

}  // namespace trelk
