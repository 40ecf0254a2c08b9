#include "console/terminal/capabilities.h"

#include <gtest/gtest.h>

#include <term.h>

namespace trelk::capabilities {
namespace {

struct FormCase {
    const char* name;
    const char* capability;
    bool integersOnly;
};

class CapabilityForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(CapabilityForm, AStringParameterIsRefused) {
    EXPECT_EQ(takesIntegersOnly(GetParam().capability), GetParam().integersOnly);
}

INSTANTIATE_TEST_SUITE_P(Forms, CapabilityForm, ::testing::Values(
    FormCase{"CursorMove", "\x1b[%i%p1%d;%p2%dH", true},
    FormCase{"Conditional", "\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", true},
    FormCase{"Variables", "%p1%Pa%ga%d", true},
    FormCase{"PercentSign", "100%%s", true},
    FormCase{"CharacterConstantOfLetterS", "%p1%'s'%+%c", true},
    FormCase{"Padding", "\x1b[H$<5>", true},
    FormCase{"StringParameter", "\x1b]0;%p1%s\a", false},
    FormCase{"FormattedString", "%p1%:-10s", false},
    FormCase{"StringWithPrecision", "%p1%.3s", false},
    FormCase{"StringLength", "%p1%l%d", false},
    FormCase{"EndsInADirective", "\x1b[%", false},
    FormCase{"VariableNameCutShort", "%p1%P", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithoutPadding, LeavesOutEveryDelay) {
    EXPECT_EQ(withoutPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
    EXPECT_EQ(withoutPadding("$<2*/>\x1b[m$<5>x"), "\x1b[mx");
    EXPECT_EQ(withoutPadding("cost $< 5"), "cost $< 5");  // not closed: no padding
}

// The plain forms filled in at once agree with the library's interpreter.
TEST(FilledIn, PlainMovesAgreeWithTheLibrary) {
    for (const char* form : {"\x1b[%i%p1%d;%p2%dH", "\x1b[%p1%dC"})
        for (const auto& [first, second] : {std::pair{0, 0}, std::pair{24, 79}, std::pair{999, 65534}}) {
            ASSERT_TRUE(plainCursorMove(form, first, second));
            EXPECT_EQ(*plainCursorMove(form, first, second), ::tiparm(form, first, second)) << form;
        }
    EXPECT_EQ(plainCursorMove("\x1b[%p1%dD", 3), std::nullopt);
    EXPECT_EQ(filledIn("\x1b[%p1%dD", 12), "\x1b[12D");
    EXPECT_EQ(filledIn("\x1b=%p1%' '%+%c%p2%' '%+%c$<5>", 2, 3), "\x1b=\"#");
}

}  // namespace
}  // namespace trelk::capabilities
