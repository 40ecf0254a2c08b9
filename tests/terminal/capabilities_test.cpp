#include "console/terminal/capabilities.h"

#include <gtest/gtest.h>

#include "rows.h"

#include <string>
#include <term.h>

namespace trelk {
namespace {

using test::PrintTo;

// The plain cursor moves are filled in without the library; every position
// of a large terminal must come out as the library's own interpreter has it.
TEST(FilledIn, FillsInThePlainCursorMovesAsTheLibraryDoes) {
    for (const std::string capability : {"\x1b[%i%p1%d;%p2%dH", "\x1b[%p1%dC"}) {
        for (int first = 0; first < 300; ++first) {
            for (int second = 0; second < 300; second += first % 7 + 1) {
                const char* library = tiparm(capability.c_str(), first, second);
                ASSERT_NE(library, nullptr);
                ASSERT_EQ(filledIn(capability, first, second).value(), library)
                    << capability.substr(1) << " " << first << " " << second;
            }
        }
    }
    // Any other form is the library's to fill in.
    EXPECT_EQ(filledIn("\x1b[%p1%dD", 12), "\x1b[12D");
    EXPECT_EQ(filledIn("\x1b[%i%p1%d;%p2%df", 2, 3), "\x1b[3;4f");
}

// A parameter taken as a string would make the interpreter read memory at
// the address of a number: such a capability is no capability.
struct ParameterCase {
    const char* name;
    const char* capability;
    bool numbersOnly;
};

class Parameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(Parameters, AreNumbersOnlyUnlessAConversionTakesAString) {
    const ParameterCase& c = GetParam();
    EXPECT_EQ(takesNumbersOnly(c.capability), c.numbersOnly);
    if (!c.numbersOnly) {
        EXPECT_EQ(filledIn(c.capability, 1, 2), std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(Capabilities, Parameters, ::testing::Values(
    ParameterCase{"CursorMove", "\x1b[%i%p1%d;%p2%dH", true},
    ParameterCase{"Colour", "\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", true},
    ParameterCase{"PercentLiteral", "100%%s", true},
    ParameterCase{"Character", "\x1b=%p1%' '%+%c%p2%' '%+%c", true},
    ParameterCase{"Width", "%p1%03d", true},
    ParameterCase{"StringParameter", "\x1b[%p1%s;%p2%dH", false},
    ParameterCase{"StringWithWidth", "%p1%:-10s", false},
    ParameterCase{"StringLength", "%p1%l%d", false},
    ParameterCase{"TrailingPercent", "\x1b[%", true}),
    test::rowName);

}  // namespace
}  // namespace trelk
