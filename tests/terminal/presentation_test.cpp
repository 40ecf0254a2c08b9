/*
 * Checks how a picture in the PC's sixteen colours is put on a terminal: the number and boldness
 * of each colour, the size of the palette, and the place of the picture. Each function gets plain
 * numbers and its result is compared directly. The palette and placement checks are tables whose
 * rows run as separate tests, named through test::rowName.
 */
#include "console/terminal/presentation.h"
#include "rows.h"

#include <gtest/gtest.h>

namespace trelk {
namespace {

using test::PrintTo;

// The terminal's colour numbers.
enum : int { COLOR_BLACK, COLOR_RED, COLOR_GREEN, COLOR_YELLOW, COLOR_BLUE, COLOR_MAGENTA, COLOR_CYAN, COLOR_WHITE };

// The PC has blue in bit 0 and red in bit 2, the terminal the reverse, so these bits change
// places: 3 (cyan) becomes 6. Bit 3 stays, so 14 becomes 8 + 3 = 11 without bold.
TEST(TerminalColours, FollowThePcOrderOnSixteenColours) {
    const int expected[16] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                              COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
                              8 + COLOR_BLACK, 8 + COLOR_BLUE, 8 + COLOR_GREEN, 8 + COLOR_CYAN,
                              8 + COLOR_RED, 8 + COLOR_MAGENTA, 8 + COLOR_YELLOW, 8 + COLOR_WHITE};
    for (int pc = 0; pc < 16; ++pc) {
        SCOPED_TRACE(pc);
        const TerminalColour colour = terminalColourFor(pc, 256);
        EXPECT_EQ(colour.foreground, expected[pc]);
        EXPECT_FALSE(colour.bold);
    }
}

TEST(TerminalColours, BrightColoursAreBoldOnEightColours) {
    // Eight colours have no 11, so 14 keeps the 3 and its bright bit turns into bold.
    EXPECT_EQ(terminalColourFor(4, 8).foreground, COLOR_RED);
    EXPECT_FALSE(terminalColourFor(4, 8).bold);
    EXPECT_EQ(terminalColourFor(14, 8).foreground, COLOR_YELLOW);  // yellow is bright brown
    EXPECT_TRUE(terminalColourFor(14, 8).bold);
    EXPECT_EQ(terminalColourFor(9, 8).foreground, COLOR_BLUE);
    EXPECT_TRUE(terminalColourFor(9, 8).bold);
    EXPECT_EQ(terminalColourFor(15, 0).foreground, COLOR_WHITE);  // no colour at all: bold only
    EXPECT_TRUE(terminalColourFor(15, 0).bold);
}

struct PaletteCase {
    const char* name;
    int colours;
    bool directColour;
    int indexed;
    int palette;
};

class PaletteColours : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteColours, CountOnlyThePalettesNumbers) {
    const PaletteCase& c = GetParam();
    EXPECT_EQ(paletteColours(c.colours, c.directColour, c.indexed), c.palette);
}

// A direct-colour terminal's count is not its palette's: the indexed count is taken instead, 8
// where that is -1, and no more than the terminal's colours, so 256 of 8 gives 8.
INSTANTIATE_TEST_SUITE_P(Terminals, PaletteColours, ::testing::Values(
    PaletteCase{"Indexed256", 256, false, -1, 256},
    PaletteCase{"Indexed8", 8, false, -1, 8},
    PaletteCase{"NoColours", -1, false, -1, -1},
    PaletteCase{"DirectWithoutCountHasEight", 0x1000000, true, -1, 8},
    PaletteCase{"DirectWithSixteen", 0x1000000, true, 16, 16},
    PaletteCase{"DirectCountPastItsColours", 8, true, 256, 8}),
    test::rowName);

struct PlacementCase {
    const char* name;
    int lines, columns;
    Placement placement;
};

class PicturePlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PicturePlacement, PutsThePictureOnTheTerminal) {
    const PlacementCase& c = GetParam();
    const Placement p = placementFor(c.lines, c.columns);
    EXPECT_EQ(p.fits, c.placement.fits);
    if (!p.fits) return;
    EXPECT_EQ(p.top, c.placement.top);
    EXPECT_EQ(p.left, c.placement.left);
    EXPECT_EQ(p.rowsShown, c.placement.rowsShown);
}

// The picture is 25 by 80 and a margin is half the spare: (30 - 25) / 2 = 2 and (100 - 80) / 2 =
// 10. One missing line is borne, two are not.
INSTANTIATE_TEST_SUITE_P(Sizes, PicturePlacement, ::testing::Values(
    PlacementCase{"Exact", 25, 80, {true, 0, 0, 25}},
    PlacementCase{"OneRowShortShowsRows1To24", 24, 80, {true, 0, 0, 24}},
    PlacementCase{"LargerIsCentred", 30, 100, {true, 2, 10, 25}},
    PlacementCase{"OddMarginsRoundDown", 26, 81, {true, 0, 0, 25}},
    PlacementCase{"TooNarrow", 25, 79, {}},
    PlacementCase{"TooShort", 23, 120, {}},
    PlacementCase{"Tiny", 1, 1, {}}),
    test::rowName);

}  // namespace
}  // namespace trelk
