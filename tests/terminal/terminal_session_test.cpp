/*
 * Tests three helpers through their return values alone. Two are table-driven: each row of a case
 * struct becomes one parameterised test that hands its fields to the helper and compares the
 * answer. The third compares terminalParameterised with tiparm from the curses library over a grid
 * of positions.
 */
#include "console/terminal/terminal_session.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <curses.h>
#include <string>
#include <term.h>

namespace trelk {
namespace {

using test::PrintTo;

// The three variables in the order the C library asks them, and whether the
// character set they give is UTF-8 without loading the locale.
struct LocaleCase {
    const char* name;
    // Null stands for an unset variable; an empty string counts the same, so the question passes
    // to the next one.
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
};

class LocaleName : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleName, NamesUtf8OnlyWhenItsCodesetSaysSo) {
    const LocaleCase& c = GetParam();
    EXPECT_EQ(localeNamesUtf8(c.lcAll, c.lcCtype, c.lang), c.utf8);
}

// The codeset is the text after the dot and before any @: de_DE@euro has a modifier but no
// codeset, so false. In LcAllWinsOverUtf8 the C in the first variable settles it although both
// others name UTF-8.
INSTANTIATE_TEST_SUITE_P(Environments, LocaleName, ::testing::Values(
    LocaleCase{"CUtf8", nullptr, nullptr, "C.UTF-8", true},
    LocaleCase{"LowerCaseWithoutDash", nullptr, nullptr, "en_GB.utf8", true},
    LocaleCase{"WithModifier", nullptr, nullptr, "de_DE.UTF-8@euro", true},
    LocaleCase{"ModifierOnly", nullptr, nullptr, "de_DE@euro", false},
    LocaleCase{"NoCodeset", nullptr, nullptr, "en_US", false},
    LocaleCase{"Latin1", nullptr, nullptr, "de_DE.ISO-8859-1", false},
    LocaleCase{"Utf16IsNotUtf8", nullptr, nullptr, "xx.UTF-16", false},
    LocaleCase{"PlainC", nullptr, nullptr, "C", false},
    LocaleCase{"NothingSet", nullptr, nullptr, nullptr, false},
    LocaleCase{"AllSet", "C.UTF-8", "C", "C", true},
    LocaleCase{"LcAllWinsOverUtf8", "C", "C.UTF-8", "C.UTF-8", false},
    LocaleCase{"LcCtypeWinsOverLang", nullptr, "POSIX", "C.UTF-8", false},
    LocaleCase{"EmptyCountsAsUnset", "", "", "C.UTF-8", true}),
    test::rowName);

struct EscapeDelayCase {
    const char* name;
    const char* setting;
    int delayMs;
};

class EscapeDelay : public ::testing::TestWithParam<EscapeDelayCase> {};

TEST_P(EscapeDelay, IsTheSettingWhenItIsAWholeNumberInRangeAndOtherwiseTheDefault) {
    EXPECT_EQ(escapeDelayMs(GetParam().setting), GetParam().delayMs);
}

// 60000 is the largest value taken as given; 60001 falls back to 25. The last row must also give
// 25, not a wrapped or clamped number.
INSTANTIATE_TEST_SUITE_P(Settings, EscapeDelay, ::testing::Values(
    EscapeDelayCase{"Unset", nullptr, 25},
    EscapeDelayCase{"Empty", "", 25},
    EscapeDelayCase{"Slow", "300", 300},
    EscapeDelayCase{"Zero", "0", 0},
    EscapeDelayCase{"AMinute", "60000", 60000},
    EscapeDelayCase{"OverAMinute", "60001", 25},
    EscapeDelayCase{"Negative", "-5", 25},
    EscapeDelayCase{"TrailingText", "100ms", 25},
    EscapeDelayCase{"LeadingBlank", " 100", 25},
    EscapeDelayCase{"Fraction", "2.5", 25},
    EscapeDelayCase{"BeyondAnInt", "99999999999999999999", 25}),
    test::rowName);

// The plain cursor moves are filled in without the library; every position
// of a large terminal must come out as the library's own interpreter has it.
TEST(TerminalParameterised, FillsInThePlainCursorMovesAsTheLibraryDoes) {
    for (const std::string capability : {"\x1b[%i%p1%d;%p2%dH", "\x1b[%p1%dC"}) {
        for (int first = 0; first < 300; ++first) {
            // The stride grows with first % 7: row 0 tries all 300 columns, row 6 every seventh.
            // That thins the grid but still mixes numbers of one, two and three digits.
            for (int second = 0; second < 300; second += first % 7 + 1) {
                const char* library = tiparm(capability.c_str(), first, second);
                ASSERT_NE(library, nullptr);
                ASSERT_EQ(terminalParameterised(capability, first, second), library)
                    << capability.substr(1) << " " << first << " " << second;
            }
        }
    }
    // Any other form is the library's to fill in.
    EXPECT_EQ(terminalParameterised("\x1b[%p1%dD", 12), "\x1b[12D");
    // %i adds one to both parameters, so 2 and 3 come out as 3 and 4.
    EXPECT_EQ(terminalParameterised("\x1b[%i%p1%d;%p2%df", 2, 3), "\x1b[3;4f");
}

}  // namespace
}  // namespace trelk
