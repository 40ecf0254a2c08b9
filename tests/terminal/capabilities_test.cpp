/*
 * Checks the filling in of terminal capability strings against fixed results and against the
 * terminal library itself. It starts with the helpers that refuse string parameters and strip
 * padding, goes on to the shortcut for plain cursor moves, and then takes the parameter language
 * one directive at a time from tables. The last suite runs the installed terminal descriptions
 * through both interpreters. That suite works on the library's process-wide cur_term, which
 * libraryReads replaces and the test clears when it reaches its end.
 */
#include "console/terminal/capabilities.h"
#include "console/terminal/parameters.h"
#include "rows.h"
#include "tests/terminal/picture_helpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trelk::capabilities {
namespace {

using test::PrintTo;

struct FormCase {
    const char* name;
    const char* capability;
    bool integersOnly;
};

class CapabilityForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(CapabilityForm, AStringParameterIsRefused) {
    EXPECT_EQ(takesIntegersOnly(GetParam().capability), GetParam().integersOnly);
}

// A search for the letter s would not do. "100%%s" is a percent sign and a plain letter, and %'s'
// is a character constant, so both are accepted; flags, width or precision before the s still make
// a string directive. %l takes a string as well, and a directive cut short is refused.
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
    test::rowName);

TEST(WithoutPadding, LeavesOutEveryDelay) {
    EXPECT_EQ(withoutPadding("\x1b[H\x1b[J$<50>"), "\x1b[H\x1b[J");
    // The * and / after the digits belong to the delay, and a string may hold several delays.
    EXPECT_EQ(withoutPadding("$<2*/>\x1b[m$<5>x"), "\x1b[mx");
    EXPECT_EQ(withoutPadding("cost $< 5"), "cost $< 5");  // not closed: no padding
}

// The terminal library's interpreter, with every parameter it may read given.
std::optional<std::string> libraryFilledIn(const std::string& capability, int first, int second) {
    // The arguments are variadic and read as long, so an int has to be converted here. Zeros fill
    // the rest of the nine parameters.
    const char* text = ::tiparm(capability.c_str(), static_cast<long>(first), static_cast<long>(second), 0L, 0L, 0L,
                                0L, 0L, 0L, 0L);
    if (text == nullptr) return std::nullopt;
    // Copied at once, because the library may reuse its buffer in the next call.
    return std::string(text);
}

// The plain forms filled in at once agree with the interpreter, and with
// the library's.
TEST(FilledIn, PlainMovesAgreeWithTheInterpreter) {
    for (const char* form : {"\x1b[%i%p1%d;%p2%dH", "\x1b[%p1%dC"})
        for (const auto& [first, second] : {std::pair{0, 0}, std::pair{24, 79}, std::pair{999, 65534}}) {
            const int parameters[] = {first, second};
            // Without this, the shortcut and the interpreter could agree by both giving nothing.
            ASSERT_TRUE(plainCursorMove(form, first, second));
            EXPECT_EQ(plainCursorMove(form, first, second), withParameters(form, parameters)) << form;
            EXPECT_EQ(plainCursorMove(form, first, second), libraryFilledIn(form, first, second)) << form;
        }
    // The shortcut does not take this form and says so with nullopt; filledIn still fills it in,
    // as the next check shows.
    EXPECT_EQ(plainCursorMove("\x1b[%p1%dD", 3), std::nullopt);
    EXPECT_EQ(filledIn("\x1b[%p1%dD", 12), "\x1b[12D");
    // A blank has the code 32, so 2 and 3 become 34 and 35, the characters " and #. The delay at
    // the end is dropped.
    EXPECT_EQ(filledIn("\x1b=%p1%' '%+%c%p2%' '%+%c$<5>", 2, 3), "\x1b=\"#");
    EXPECT_EQ(filledIn("\x1b[%p1%dX$<%p1%d>", 4), "\x1b[4X");  // padding the parameters make
    EXPECT_EQ(filledIn("%p1%5000d", 1), "");                     // too long: nothing
}

struct LanguageCase {
    const char* name;
    const char* capability;
    int first, second;
    std::optional<std::string> expected;  // nothing: not filled in
    bool asTheLibrary;                    // where the library gives the same
};

class ParameterLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(ParameterLanguage, FillsIn) {
    const LanguageCase& row = GetParam();
    const int parameters[] = {row.first, row.second};
    EXPECT_EQ(withParameters(row.capability, parameters), row.expected);
    // Where the flag is set, the library has to give the expected text too, which checks the table
    // as well as the interpreter.
    if (row.asTheLibrary) {
        EXPECT_EQ(libraryFilledIn(row.capability, row.first, row.second), row.expected);
    }
}

// Exactly kLongestFilledIn characters, the longest text accepted. The row that uses it asks for a
// width of 4096, so the two have to change together.
const std::string kWidest = std::string(kLongestFilledIn - 1, ' ') + "7";

// Some results need working out. 300 as a character keeps 300 - 256 = 44, a comma, and 4294967297
// is 2^32 + 1 and wraps to 1. In "%p1%i%d%p1%d" the 0 is pushed before %i, so it prints as 0 and
// only the second reading gives 1. A minus without a colon is the operator, which leaves "5d" as
// plain text.
INSTANTIATE_TEST_SUITE_P(Directives, ParameterLanguage, ::testing::Values(
    LanguageCase{"Percent", "100%%", 0, 0, "100%", true},
    LanguageCase{"ParametersInAnyOrder", "%p2%d,%p1%d", 1, 2, "2,1", true},
    LanguageCase{"ParameterNineIsZero", "%p9%d", 1, 2, "0", true},
    LanguageCase{"NoSuchParameterPushesNothing", "%p1%p0%d", 7, 0, "7", true},
    LanguageCase{"Increment", "%i%p1%d;%p2%d", 0, 9, "1;10", true},
    LanguageCase{"IncrementLeavesTheStack", "%p1%i%d%p1%d", 0, 0, "01", true},
    LanguageCase{"Character", "%p1%c", 65, 0, "A", true},
    LanguageCase{"CharacterOfZeroIs0200", "%p1%c", 0, 0, "\200", true},
    LanguageCase{"CharacterKeepsTheLowByte", "%{300}%c", 0, 0, ",", true},
    LanguageCase{"CharacterConstant", "%p1%' '%+%c", 1, 0, "!", true},
    LanguageCase{"Constant", "%{42}%d", 0, 0, "42", true},
    LanguageCase{"ConstantWraps", "%{4294967297}%d", 0, 0, "1", true},
    LanguageCase{"Width", "%p1%3d|", 7, 0, "  7|", true},
    LanguageCase{"ZeroFilled", "%p1%02d", 7, 0, "07", true},
    LanguageCase{"Precision", "%p1%.3d", -7, 0, "-007", true},
    LanguageCase{"ZeroPrecisionOfZero", "%p1%.0d|", 0, 0, "|", true},
    LanguageCase{"LeftAlignedAfterColon", "%p1%:-5d|", 7, 0, "7    |", true},
    LanguageCase{"SignAfterColon", "%p1%:+d", 7, 0, "+7", false},
    LanguageCase{"SpaceForTheSign", "%p1% d", 7, 0, " 7", true},
    LanguageCase{"Octal", "%p1%#o", 8, 0, "010", true},
    LanguageCase{"Hexadecimal", "%p1%x,%p1%#X", 255, 0, "ff,0XFF", true},
    LanguageCase{"HexadecimalOfANegative", "%p1%x", -3, 0, "fffffffd", true},
    LanguageCase{"WidthAndPrecision", "%p1%5.3x|", 255, 0, "  0ff|", true},
    LanguageCase{"MinusWithoutColonSubtracts", "%p1%-5d", 7, 0, "5d", true},
    LanguageCase{"UnknownDirectiveMakesNothing", "x%zy", 0, 0, "xy", true},
    LanguageCase{"TrailingPercentMakesNothing", "abc%", 0, 0, "abc", true},
    LanguageCase{"StringParameter", "%p1%s", 0, 0, std::nullopt, false},
    LanguageCase{"StringLength", "%p1%l%d", 0, 0, std::nullopt, false}),
    test::rowName);

// The operand pushed last is the right-hand one: "%p2%p1%/" is 15 / 7 = 2. An empty stack gives 0,
// so a lone 7 under %- becomes 0 - 7. In the overflow row the parameter and the constants 1 to 19
// fill the twenty places; 20 and 21 are dropped, and the two %d print 19 and then 18.
INSTANTIATE_TEST_SUITE_P(Arithmetic, ParameterLanguage, ::testing::Values(
    LanguageCase{"Add", "%p1%p2%+%d", 7, 15, "22", true},
    LanguageCase{"Subtract", "%p1%p2%-%d", 7, 15, "-8", true},
    LanguageCase{"Multiply", "%p1%p2%*%d", 7, 15, "105", true},
    LanguageCase{"Divide", "%p2%p1%/%d", 7, 15, "2", true},
    LanguageCase{"DivideTowardsZero", "%{0}%p1%-%{2}%/%d", 7, 0, "-3", true},
    LanguageCase{"Remainder", "%p2%p1%m%d", 7, 15, "1", true},
    LanguageCase{"DivisionByZero", "%p1%p2%/%d", 7, 0, "0", true},
    LanguageCase{"RemainderByZero", "%p1%p2%m%d", 7, 0, "0", true},
    LanguageCase{"AdditionWraps", "%{2147483647}%{1}%+%d", 0, 0, "-2147483648", true},
    LanguageCase{"MultiplicationWraps", "%{2147483647}%{2}%*%d", 0, 0, "-2", true},
    // The library stops the program with a floating-point exception here.
    LanguageCase{"MostNegativeOverMinusOne", "%{2147483647}%{1}%+%{0}%{1}%-%/%d", 0, 0, "-2147483648", false},
    LanguageCase{"MostNegativeModuloMinusOne", "%{2147483647}%{1}%+%{0}%{1}%-%m%d", 0, 0, "0", false},
    LanguageCase{"And", "%p1%p2%&%d", 12, 10, "8", true},
    LanguageCase{"Or", "%p1%p2%|%d", 12, 10, "14", true},
    LanguageCase{"ExclusiveOr", "%p1%p2%^%d", 12, 10, "6", true},
    LanguageCase{"Complement", "%p1%~%d", 0, 0, "-1", true},
    LanguageCase{"Not", "%p1%!%d%p2%!%d", 0, 5, "10", true},
    LanguageCase{"Equal", "%p1%p2%=%d%p1%p1%=%d", 7, 15, "01", true},
    LanguageCase{"Greater", "%p1%p2%>%d%p2%p1%>%d", 7, 15, "01", true},
    LanguageCase{"Less", "%p1%p2%<%d%p2%p1%<%d", 7, 15, "10", true},
    LanguageCase{"LogicalAnd", "%p1%p2%A%d%p1%p1%A%d", 3, 0, "01", true},
    LanguageCase{"LogicalOr", "%p1%p2%O%d%p2%p2%O%d", 3, 0, "10", true},
    LanguageCase{"UnderflowGivesZero", "%p1%d%d", 7, 0, "70", true},
    LanguageCase{"UnderflowOfAnOperator", "%p1%-%d", 7, 0, "-7", true},
    // Twenty values fit; the pushes beyond them are dropped.
    LanguageCase{"OverflowDropsPushes",
                 "%p1%{1}%{2}%{3}%{4}%{5}%{6}%{7}%{8}%{9}%{10}%{11}%{12}%{13}%{14}%{15}%{16}%{17}%{18}%{19}%{20}"
                 "%{21}%d%d",
                 0, 0, "1918", true}),
    test::rowName);

// Lower-case and upper-case letters name two kinds of variable. With another name neither %P nor
// %g touches the stack, so the 7 pushed first is still there to be printed.
INSTANTIATE_TEST_SUITE_P(Variables, ParameterLanguage, ::testing::Values(
    LanguageCase{"Dynamic", "%p1%Pa%p2%Pz%ga%gz%-%d", 7, 15, "-8", true},
    LanguageCase{"Static", "%p1%PA%p2%PZ%gA%gZ%+%d", 7, 15, "22", true},
    LanguageCase{"ReadTwice", "%p1%Pa%ga%ga%+%d", 7, 0, "14", true},
    LanguageCase{"UnsetIsZero", "%p1%gq%d", 7, 0, "0", true},
    LanguageCase{"NoSuchName", "%p1%P1%g1%d", 7, 0, "7", true}),
    test::rowName);

// A skipped part has to be read directive by directive. In "%t%%;x%;y" the pair %% is one
// directive; taking its second % together with the semicolon would end the condition early and
// print "xy" instead of "y". Nested conditions are passed over whole, so that an inner %; does not
// close the outer one.
INSTANTIATE_TEST_SUITE_P(Conditionals, ParameterLanguage, ::testing::Values(
    LanguageCase{"Then", "%?%p1%tyes%eno%;!", 1, 0, "yes!", true},
    LanguageCase{"Else", "%?%p1%tyes%eno%;!", 0, 0, "no!", true},
    LanguageCase{"NoElse", "%?%p1%tyes%;!", 0, 0, "!", true},
    LanguageCase{"ElseIfFirst", "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", 1, 0, "one", true},
    LanguageCase{"ElseIfSecond", "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", 2, 0, "two", true},
    LanguageCase{"ElseIfLast", "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", 5, 0, "other", true},
    LanguageCase{"ElseIfNoneWithoutElse", "%?%p1%tone%e%p2%ttwo%;!", 0, 0, "!", true},
    LanguageCase{"NestedInThen", "%?%p1%t%?%p2%tA%eB%;%eC%;", 1, 0, "B", true},
    LanguageCase{"NestedThenSkipped", "%?%p1%t%?%p2%tA%eB%;%eC%;D", 0, 1, "CD", true},
    LanguageCase{"NestedElseSkipped", "%?%p1%tA%e%?%p2%tB%eC%;%;D", 1, 1, "AD", true},
    LanguageCase{"PercentInASkippedPart", "%?%p1%t%%;x%;y", 0, 0, "y", true},
    LanguageCase{"PercentInAPartCarriedOut", "%?%p1%t%%;x%;y", 1, 0, "%;xy", true},
    LanguageCase{"ColoursBelowEight", "\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", 7, 0, "\x1b[37m", true},
    LanguageCase{"ColoursFromEight", "\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m", 255, 0, "\x1b[38;5;255m", true},
    LanguageCase{"EmptyConditionIsFalse", "%?%t%;x", 0, 0, "x", true},
    LanguageCase{"Unterminated", "%?%p1%tyes", 0, 0, "", true},
    LanguageCase{"UnterminatedElse", "%?%p1%t1%e2", 0, 0, "2", true},
    LanguageCase{"StrayElseSkipsToItsEnd", "%e1%;2", 0, 0, "2", true},
    LanguageCase{"StrayEnd", "%;3", 0, 0, "3", true}),
    test::rowName);

// What a hostile description may try: the text stays bounded, and the
// malformed forms end without reading past the string.
INSTANTIATE_TEST_SUITE_P(Bounds, ParameterLanguage, ::testing::Values(
    LanguageCase{"WidestNumber", "%p1%4096d", 7, 0, kWidest, true},
    LanguageCase{"HugeWidth", "%p1%999999d", 7, 0, std::nullopt, false},
    LanguageCase{"HugePrecision", "%p1%.999999999999d", 7, 0, std::nullopt, false},
    LanguageCase{"WidthsAddingUpTooFar", "%p1%3000d%p1%3000d", 7, 0, std::nullopt, false},
    LanguageCase{"UnterminatedConstant", "x%{12", 0, 0, "x", true},
    LanguageCase{"ConstantEndedOtherwise", "%{12x%d", 0, 0, "12", true},
    LanguageCase{"UnterminatedCharacter", "x%'a", 0, 0, "x", true},
    LanguageCase{"CharacterAtTheEnd", "x%'", 0, 0, "x", true},
    LanguageCase{"VariableAtTheEnd", "x%P", 0, 0, "x", true},
    LanguageCase{"ParameterAtTheEnd", "x%p", 0, 0, "x", true},
    LanguageCase{"WidthAtTheEnd", "x%p1%12", 0, 0, "x", true}),
    test::rowName);

TEST(ParameterLanguage, StaticVariablesStartAtZeroInEveryCall) {
    const int parameters[] = {7};
    EXPECT_EQ(withParameters("%p1%PB%gB%d", parameters), "7");
    // The 7 stored by the call before must not be seen here, unlike in the library, which keeps
    // static variables between calls.
    EXPECT_EQ(withParameters("%gB%d", parameters), "0");
}

TEST(ParameterLanguage, LongTextIsRefusedNotCut) {
    const std::string text(kLongestFilledIn, 'x');
    const int parameters[] = {0};
    EXPECT_EQ(withParameters(text, parameters), text);
    // One digit beyond the limit gives no text at all, rather than a sequence without its end.
    EXPECT_EQ(withParameters(text + "%p1%d", parameters), std::nullopt);
}

// The parameter sets filled into every installed string: the first and
// second of a move, a colour, numbers wider than a terminal.
constexpr std::pair<int, int> kParameterSets[] = {{0, 0}, {1, 2}, {24, 79}, {7, 15}, {255, 0}, {999, 999}};

class InstalledParameters : public ::testing::TestWithParam<testing::Installed> {};

// The terminal library's reading of the description, afresh. It refuses
// a hard-copy or a generic terminal, and keeps what it read of it.
bool libraryReads(const std::string& terminal) {
    if (cur_term != nullptr) del_curterm(cur_term);
    // With no terminal left over from the call before, a set cur_term at the end can only come
    // from this reading.
    set_curterm(nullptr);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int status = 0;
    // Given a status pointer, setupterm reports a failure through it; with a null pointer it would
    // print a message and end the program.
    setupterm(terminal.c_str(), null, &status);
    ::close(null);
    // The return value and the status would count the refused but readable terminals as failures,
    // so cur_term decides.
    return cur_term != nullptr;
}

// Looks for %g followed by a capital letter and ignores a %g cut off at the end. The search is
// textual, so "%%gA" counts as well; that costs a needless reading and changes no result.
bool readsAStaticVariable(std::string_view capability) {
    for (std::size_t at = capability.find("%g"); at != std::string_view::npos; at = capability.find("%g", at + 1))
        if (at + 2 < capability.size() && capability[at + 2] >= 'A' && capability[at + 2] <= 'Z') return true;
    return false;
}

// A string of directives that names no parameter (termcap's "\E[%i%d;%dR"
// of a cursor report), to which the library gives the parameters unasked.
bool namesNoParameter(std::string_view capability) {
    return capability.find('%') != std::string_view::npos && capability.find("%p") == std::string_view::npos;
}

// Every string capability of every installed description that takes
// integers only, filled in as the terminal library fills it in. Where the
// string reads a static variable the library is given the description
// afresh for each call, as it keeps them from call to call; where the
// library's text ends at a %c of a zero byte, the rest is not compared.
TEST_P(InstalledParameters, FilledInAsTheLibraryDoes) {
    if (!libraryReads(GetParam().terminal)) GTEST_SKIP() << "not a description the library reads";
    std::vector<const char*> names;
    for (NCURSES_CONST char* const* name = strnames; *name != nullptr; ++name) names.push_back(*name);
    const TERMTYPE& library = cur_term->type;
    // ext_Names lists the names of the extended booleans, then the numbers, then the strings, so
    // the strings begin after the first two counts.
    for (int index = library.ext_Booleans + library.ext_Numbers;
         index < library.ext_Booleans + library.ext_Numbers + library.ext_Strings; ++index)
        names.push_back(library.ext_Names[index]);
    for (const char* name : names) {
        const char* value = tigetstr(const_cast<char*>(name));
        // tigetstr gives null for an absent string and -1 for a name that is not a string
        // capability.
        if (value == nullptr || value == reinterpret_cast<char*>(-1)) continue;
        const std::string capability(value);
        if (!takesIntegersOnly(capability) || namesNoParameter(capability)) continue;
        for (const auto& [first, second] : kParameterSets) {
            if (readsAStaticVariable(capability)) {
                ASSERT_TRUE(libraryReads(GetParam().terminal));
            }
            // A refusal by the library becomes empty text, which is also what filledIn gives when
            // it fails. Padding goes because filledIn removes it too.
            const std::string theirs = withoutPadding(libraryFilledIn(capability, first, second).value_or(""));
            std::string ours = filledIn(capability, first, second);
            // Ours is shortened only if it agrees up to the end of theirs and goes on with the
            // byte \200; other longer text still fails the comparison.
            if (ours.size() > theirs.size() && ours.starts_with(theirs) && ours[theirs.size()] == '\200')
                ours.resize(theirs.size());
            EXPECT_EQ(ours, theirs) << name << "=" << ::testing::PrintToString(capability) << " (" << first << ", "
                                    << second << ")";
        }
        // Stops after the first capability that differs, but leaves only the loop, so the clearing
        // below still runs.
        if (HasFailure()) break;
    }
    del_curterm(cur_term);
    set_curterm(nullptr);
}

// One test for each description found, so their number depends on the machine.
INSTANTIATE_TEST_SUITE_P(Installed, InstalledParameters, ::testing::ValuesIn(testing::installedDescriptions()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace trelk::capabilities
