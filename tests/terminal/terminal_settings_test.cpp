/*
 * Drives three lookups from tables: the UTF-8 question on the locale variables, the escape delay,
 * and the base terminal type of a family. Each table takes the same path, from a struct row
 * through a TEST_P body to one EXPECT_EQ, so a new case needs a new row and no new test code. The
 * rows share no state.
 */
#include "console/terminal/terminal_settings.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace trelk {
namespace {

using test::PrintTo;

// The three variables in the order the C library asks them, and whether the
// character set they give is UTF-8 without loading the locale.
struct LocaleCase {
    const char* name;
    // A null pointer is an unset variable; the row EmptyCountsAsUnset expects an empty one to be
    // passed over too.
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

// LcCtypeWinsOverLang expects false with POSIX second and C.UTF-8 third: a variable that is set
// ends the search even when it names no codeset.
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

// Zero is a valid delay, not a sign of a missing one. The number must fill the whole string: 100ms
// and a leading blank each give 25, not 100.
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

// A terminal type whose description is not installed plays with its
// family's base, which the base system has; a base is never its own stand-in.
struct FamilyCase {
    const char* name;
    const char* type;
    // nullopt means no base to fall back on: the family is unknown, or the type is the base
    // already.
    std::optional<std::string_view> base;
};

class FamilyBase : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FamilyBase, IsTheBaseOfTheFamilyTheTypeBelongsTo) {
    EXPECT_EQ(familyBase(GetParam().type), GetParam().base);
}

// A longer type matches its family only across a separator: foot-extra and screen.xterm-new do,
// xtermish does not. The base need not share the type's name, as foot maps to xterm-256color.
INSTANTIATE_TEST_SUITE_P(Types, FamilyBase, ::testing::Values(
    FamilyCase{"XtermVariant", "xterm-16color", "xterm-256color"},
    FamilyCase{"XtermKitty", "xterm-kitty", "xterm-256color"},
    FamilyCase{"Foot", "foot", "xterm-256color"},
    FamilyCase{"FootExtra", "foot-extra", "xterm-256color"},
    FamilyCase{"UnicodeRxvt", "rxvt-unicode-24bit", "rxvt-unicode-256color"},
    FamilyCase{"ScreenVariant", "screen.xterm-new", "screen"},
    FamilyCase{"TmuxDirect", "tmux-direct", "tmux-256color"},
    FamilyCase{"LinuxVariant", "linux-16color", "linux"},
    FamilyCase{"BaseItself", "xterm-256color", std::nullopt},
    FamilyCase{"OnlyAPrefixOfAWord", "stupid", std::nullopt},
    FamilyCase{"XtermAsAPrefix", "xtermish", std::nullopt},
    FamilyCase{"Unknown", "wyse50", std::nullopt},
    FamilyCase{"Empty", "", std::nullopt}),
    test::rowName);

}  // namespace
}  // namespace trelk
