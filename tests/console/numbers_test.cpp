/*
 * Pins down how single-precision numbers are turned into text and back. Three ways of writing are
 * covered, a default form, a short form derived from it and a form laid out by a mask, along with
 * valueOf, which reads a number from the start of a text. Most tests are tables run through one
 * parameterised check, so a new case is a new row. The default form and valueOf are also checked
 * against each other, because text written by one has to be readable by the other.
 */
#include "console/numbers.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace trelk {
namespace {

using test::PrintTo;

// ---- Default and short number forms -------------------------------------

struct FormCase {
    const char* name;
    float value;
    const char* form;  // the default form; the short form drops its last blank
};

// GoogleTest picks this up by argument-dependent lookup, so a failing row is reported by its name.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class NumberForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(NumberForms, WritesTheDefaultForm) {
    EXPECT_EQ(defaultNumberForm(GetParam().value), GetParam().form);
}

TEST_P(NumberForms, ShortFormDropsTheTrailingBlank) {
    std::string form = GetParam().form;
    // The leading blank, which holds the place of a minus sign, stays: " 5 " becomes " 5" and "-5
    // " becomes "-5".
    form.pop_back();
    EXPECT_EQ(shortNumberForm(GetParam().value), form);
}

// Whatever the default form shows reads back as the value it shows.
TEST_P(NumberForms, ReadsBackThroughValueOf) {
    // Compares forms and not values, because the form keeps seven digits. 12345678 is shown as "
    // 1.234568E+07 ", which reads as 12345680; that is a different number, but it has the same
    // form.
    EXPECT_EQ(defaultNumberForm(valueOf(GetParam().form)), GetParam().form);
}

// At most seven significant digits are shown, without trailing zeros and without a zero before the
// point. A value stays in fixed form while those digits fit in seven places: 1e-7 is " .0000001 ",
// but 1/300 would need nine places for its seven digits and becomes " 3.333333E-03 ". Above
// 9999999 the exponent form takes over. The literal 99999999 is already 100000000 as a single,
// hence " 1E+08 ". Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Values, NumberForms, ::testing::Values(
    FormCase{"Zero",                   0.0f,         " 0 "},
    FormCase{"NegativeZero",          -0.0f,         " 0 "},
    FormCase{"Five",                   5.0f,         " 5 "},
    FormCase{"MinusFive",             -5.0f,         "-5 "},
    FormCase{"One",                    1.0f,         " 1 "},
    FormCase{"Twelve",                12.0f,         " 12 "},
    FormCase{"TableScore",          3450.0f,         " 3450 "},
    FormCase{"NegativeScore",        -35.0f,         "-35 "},
    FormCase{"Half",                   0.5f,         " .5 "},
    FormCase{"MinusHalf",             -0.5f,         "-.5 "},
    FormCase{"OneAndAQuarter",         1.25f,        " 1.25 "},
    FormCase{"SpeedFactor",            1.5f,         " 1.5 "},
    FormCase{"OneThird",           1.0f / 3.0f,      " .3333333 "},
    FormCase{"TwoThirdsRoundsUp",  2.0f / 3.0f,      " .6666667 "},
    FormCase{"SevenDigits",      1234567.0f,         " 1234567 "},
    FormCase{"LargestFixed",     9999999.0f,         " 9999999 "},
    FormCase{"TenMillion",      10000000.0f,         " 1E+07 "},
    FormCase{"EightDigits",     12345678.0f,         " 1.234568E+07 "},
    FormCase{"NegativeExponent",-12345678.0f,        "-1.234568E+07 "},
    FormCase{"TrailingZerosDropped", 12000000.0f,    " 1.2E+07 "},
    FormCase{"RoundsUpIntoNextPower", 99999999.0f,   " 1E+08 "},
    FormCase{"LargestSingle", 3.4028235e38f,         " 3.402823E+38 "},
    FormCase{"SmallFixed",             0.001f,       " .001 "},
    FormCase{"SevenPlacesFixed",       1e-7f,        " .0000001 "},
    FormCase{"EightPlacesExponent",    1e-8f,        " 1E-08 "},
    FormCase{"SmallWithManyDigits", 1.0f / 300.0f,   " 3.333333E-03 "},
    FormCase{"TinyNegative",          -2.5e-9f,      "-2.5E-09 "}),
    test::rowName);

// ---- Masked form ----------------------------------------------------------

struct MaskCase {
    const char* name;
    // Each # is a place for a digit or the minus sign, and a comma in the mask turns on thousands
    // separators.
    const char* mask;
    float value;
    const char* form;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class MaskedForms : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskedForms, FillsTheMask) {
    EXPECT_EQ(maskedNumberForm(GetParam().value, GetParam().mask), GetParam().form);
}

// The number is rounded to a whole one, halves away from zero, and set to the right. One that does
// not fit is written in full behind a %: -123 needs four places, so "###" gives "%-123", and
// 1234567 gets both its commas although "###,###" has one. A blank in the mask is copied as it is,
// so it comes before the % in " %100". All digits of the single are shown, not seven: 123456789 is
// held as 123456792. A value that rounds to zero has no minus sign.
INSTANTIATE_TEST_SUITE_P(Masks, MaskedForms, ::testing::Values(
    MaskCase{"RowsInFour",         "####",        12.0f,      "  12"},
    MaskCase{"RowsFillFour",       "####",        9999.0f,    "9999"},
    MaskCase{"RowsTooWide",        "####",        12345.0f,   "%12345"},
    MaskCase{"ZeroInThree",        "###",         0.0f,       "  0"},
    MaskCase{"ThreeTooWide",       "###",         1234.0f,    "%1234"},
    MaskCase{"MinusTakesAPlace",   "###",         -12.0f,     "-12"},
    MaskCase{"MinusMakesItTooWide","###",         -123.0f,    "%-123"},
    MaskCase{"RoundsHalfUp",       "###",         2.5f,       "  3"},
    MaskCase{"RoundsHalfDownAway", "###",         -2.5f,      " -3"},
    MaskCase{"RoundsDown",         "###",         2.4f,       "  2"},
    MaskCase{"SmallNegativeIsZero","###",         -0.4f,      "  0"},
    MaskCase{"SeparatorsUnused",   "###,###",     999.0f,     "    999"},
    MaskCase{"OneSeparator",       "###,###",     1000.0f,    "  1,000"},
    MaskCase{"SeparatorFull",      "###,###",     999999.0f,  "999,999"},
    MaskCase{"NegativeSeparated",  "###,###",     -5000.0f,   " -5,000"},
    MaskCase{"SeparatedTooWide",   "###,###",     1234567.0f, "%1,234,567"},
    MaskCase{"Million",            "##,###,###",  1200000.0f, " 1,200,000"},
    MaskCase{"TableScore",         "##,###,###",  3450.0f,    "     3,450"},
    MaskCase{"TableScoreWide",     "##,###,###",  9999999.0f, " 9,999,999"},
    MaskCase{"TableScoreTooWide",  "##,###,###",  123456789.0f,"%123,456,792"},
    MaskCase{"PointsOneDigit",     " ##",         5.0f,       "  5"},
    MaskCase{"PointsTwoDigits",    " ##",         85.0f,      " 85"},
    MaskCase{"PointsTooWide",      " ##",         100.0f,     " %100"}),
    test::rowName);

// ---- valueOf ----------------------------------------------------------------

struct ValueCase {
    const char* name;
    const char* text;
    // 0 is also the result for text with no number in it, so a caller cannot tell "abc" from "0"
    // by the value.
    float value;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ValueOf : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueOf, ReadsTheNumberAtTheStart) {
    EXPECT_EQ(valueOf(GetParam().text), GetParam().value);
}

// Leading blanks and tabs are skipped, and reading stops at the first character that cannot belong
// to the number. An exponent counts once it has digits, so "3E+x" is 3; D works as E does. Too
// large a value becomes the largest single with its sign, not infinity, and too small a one
// becomes 0.
INSTANTIATE_TEST_SUITE_P(Texts, ValueOf, ::testing::Values(
    ValueCase{"Digit",               "7",           7.0f},
    ValueCase{"PatternZero",         "0",           0.0f},
    ValueCase{"DefaultForm",         " 12 ",        12.0f},
    ValueCase{"TrailingLetters",     "12abc",       12.0f},
    ValueCase{"Letters",             "abc",         0.0f},
    ValueCase{"Empty",               "",            0.0f},
    ValueCase{"Blanks",              "   ",         0.0f},
    ValueCase{"SignOnly",            "-",           0.0f},
    ValueCase{"PointOnly",           ".",           0.0f},
    ValueCase{"NegativeFraction",    " -3.5",       -3.5f},
    ValueCase{"PlusSign",            "+4",          4.0f},
    ValueCase{"LeadingPoint",        ".25",         0.25f},
    ValueCase{"Exponent",            "1E+07",       10000000.0f},
    ValueCase{"ExponentForm",        " 1.234568E+07 ", 12345680.0f},
    ValueCase{"LowerCaseExponent",   "2e3",         2000.0f},
    ValueCase{"DoubleExponent",      "1.5D2",       150.0f},
    ValueCase{"NegativeExponent",    "25E-1",       2.5f},
    ValueCase{"ExponentWithoutDigits","3E",         3.0f},
    ValueCase{"ExponentSignOnly",    "3E+x",        3.0f},
    ValueCase{"Tab",                 "\t9",         9.0f},
    ValueCase{"Overflow",            "1E999",       3.4028235e38f},
    ValueCase{"NegativeOverflow",    "-1E999",      -3.4028235e38f},
    ValueCase{"Underflow",           "1E-999",      0.0f},
    ValueCase{"SecondNumberIgnored", "1 2",         1.0f}),
    test::rowName);

TEST(ValueOf, ReadsAVeryLongNumber) {
    // The size of the number decides, not the length of the text: 100,000 ones are too large, but
    // the same count of leading zeros before a 1 is still 1. The last two exponents do not fit a
    // 64-bit integer and must not wrap round to the other sign.
    EXPECT_EQ(valueOf(std::string(100000, '1')), 3.4028235e38f);
    EXPECT_EQ(valueOf("0." + std::string(100000, '0') + "1"), 0.0f);
    EXPECT_EQ(valueOf(std::string(100000, '0') + "1"), 1.0f);
    EXPECT_EQ(valueOf("1E-99999999999999999999999"), 0.0f);
    EXPECT_EQ(valueOf("1E+99999999999999999999999"), 3.4028235e38f);
}

// Exponents at and around the end of a 64-bit integer read as any huge
// exponent does, whatever the digits before them.
TEST(ValueOf, SaturatesTheLargestExponents) {
    EXPECT_EQ(valueOf("1E9223372036854775807"), 3.4028235e38f);
    EXPECT_EQ(valueOf("-1E9223372036854775807"), -3.4028235e38f);
    // One more than the largest signed 64-bit integer, so the exponent's own digits already go
    // past the range.
    EXPECT_EQ(valueOf("1E9223372036854775808"), 3.4028235e38f);
    EXPECT_EQ(valueOf("1E-9223372036854775807"), 0.0f);
    EXPECT_EQ(valueOf("1E-9223372036854775808"), 0.0f);
    // The digits shift the exponent as well. The three decimal places would take it to 3 below
    // -9223372036854775807, which a signed 64-bit sum cannot hold; if it wrapped, the result would
    // be huge instead of 0.
    EXPECT_EQ(valueOf("0.001E-9223372036854775807"), 0.0f);
    // The same exponent shifted the other way: three extra digits before the point leave it far
    // below what a single can hold.
    EXPECT_EQ(valueOf("1000E-9223372036854775807"), 0.0f);
    EXPECT_EQ(valueOf("0.001E9223372036854775807"), 3.4028235e38f);
    EXPECT_EQ(valueOf(std::string(1000, '9') + "E-9223372036854775807"), 0.0f);
    // A thousand zeros after the point take about 1000 off the exponent, which changes nothing at
    // this size: the value still ends at the largest single.
    EXPECT_EQ(valueOf("0." + std::string(1000, '0') + "1E9223372036854775807"), 3.4028235e38f);
}

}  // namespace
}  // namespace trelk
