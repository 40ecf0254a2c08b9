/*
 * Checks that items written as text lines come back as the same values, and that the reader copes
 * with input the writer would not produce. The writer tests compare exact bytes, and one feeds its
 * bytes straight to a reader, so the two must agree on blanks, line ends and number forms. A read
 * takes one item and moves on even when the item is no number, so the expectations within a test
 * depend on their order. An empty item ("") and no item at all (nullopt) are kept apart
 * throughout.
 */
#include "console/items.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

namespace trelk {
namespace {

using test::PrintTo;

// Loads a test data file whole. The checks are EXPECT because GoogleTest's ASSERT macros need a
// function that returns void; a failed open is therefore reported and still returns an empty
// string, which the caller has to test for. Binary mode keeps CR, LF and CR LF as they stand in
// the file, which the line end cases rely on.
std::string fixture(const std::string& name) {
    const char* dir = std::getenv("TRELK_TEST_DATA");
    EXPECT_NE(dir, nullptr) << "TRELK_TEST_DATA is not set";
    std::ifstream in(std::string(dir ? dir : ".") + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- ItemWriter -------------------------------------------------------------

TEST(ItemWriter, WritesTextAndNumbersWithCrLf) {
    ItemWriter writer;
    writer.writeItem("ABC");
    writer.writeItem(12.0f);
    writer.writeItem(0.0f);
    writer.writeItem(-35.0f);
    writer.writeItem(12345678.0f);
    // Empty text leaves a bare CR LF. A reader skips that as a blank line, so an empty string does
    // not survive a round trip unless it is written as something visible.
    writer.writeItem("");
    EXPECT_EQ(writer.bytes(), "ABC\r\n 12 \r\n 0 \r\n-35 \r\n 1.234568E+07 \r\n\r\n");
}

// A configuration file as the game writes it is 129 bytes: 24 lines of 5
// bytes, 3 of 3.
TEST(ItemWriter, WritesAConfigurationOf129Bytes) {
    ItemWriter writer;
    for (int n = 1; n <= 24; ++n) writer.writeItem(n % 2 == 0 ? 1.0f : 0.0f);
    writer.writeItem("S");
    writer.writeItem("M");
    writer.writeItem("M");
    EXPECT_EQ(writer.bytes().size(), 129u);
    EXPECT_EQ(writer.bytes().substr(0, 10), " 0 \r\n 1 \r\n");
    EXPECT_EQ(writer.bytes().substr(120), "S\r\nM\r\nM\r\n");
}

TEST(ItemWriter, WhatItWritesReadsBack) {
    ItemWriter writer;
    writer.writeItem("<Empty>");
    writer.writeItem(0.0f);
    writer.writeItem(-5.0f);
    // Goes out as " 1E+07 ", so the read back also covers the exponent form.
    writer.writeItem(10000000.0f);
    writer.writeItem(12345678.0f);
    ItemReader reader(writer.bytes());
    EXPECT_EQ(reader.readString(), "<Empty>");
    EXPECT_EQ(reader.readNumber(), 0.0f);
    EXPECT_EQ(reader.readNumber(), -5.0f);
    EXPECT_EQ(reader.readNumber(), 10000000.0f);
    EXPECT_EQ(reader.readNumber(), 12345680.0f);  // the value the form shows
    EXPECT_TRUE(reader.atEnd());
    // Past the end a string read gives nullopt and not "", which would look like an empty item.
    EXPECT_EQ(reader.readString(), std::nullopt);
}

// ---- ItemReader on a file --------------------------------------------------------

TEST(ItemReader, ReadsTheMixedFixture) {
    const std::string bytes = fixture("items_mixed.txt");
    // Ends the test here when the file could not be read, instead of failing once more for each
    // item below.
    ASSERT_FALSE(bytes.empty());
    ItemReader reader(bytes);
    EXPECT_EQ(reader.readString(), "ABC");
    EXPECT_EQ(reader.readNumber(), 12.0f);
    EXPECT_EQ(reader.readNumber(), 3450.0f);
    EXPECT_EQ(reader.readString(), "SMITH, J");        // the comma is quoted
    EXPECT_EQ(reader.readNumber(), 5.0f);
    EXPECT_EQ(reader.readNumber(), 10000000.0f);
    EXPECT_EQ(reader.readString(), "DOE");             // blank lines skipped
    EXPECT_EQ(reader.readString(), "JANE");            // trailing blanks dropped
    EXPECT_EQ(reader.readNumber(), -35.0f);
    EXPECT_EQ(reader.readString(), "<Empty>");
    EXPECT_EQ(reader.readNumber(), 0.0f);
    EXPECT_EQ(reader.readNumber(), 0.0f);              // LF alone ends a line
    EXPECT_EQ(reader.readString(), "MAC");             // and so does CR alone
    EXPECT_EQ(reader.readNumber(), 7.0f);
    EXPECT_EQ(reader.readString(), "two\r\nlines");    // to the closing quote
    EXPECT_EQ(reader.readNumber(), std::nullopt);      // "12x" is used up
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readString(), "last");            // no line end at the end
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readString(), std::nullopt);
    EXPECT_EQ(reader.readNumber(), std::nullopt);
}

// ---- ItemReader, one item at a time -----------------------------------------------

struct NumberItemCase {
    const char* name;
    const char* bytes;
    // nullopt stands both for an item that is not a number and for no item left.
    std::optional<float> number;
};

void PrintTo(const NumberItemCase& c, std::ostream* os) { *os << c.name; }

class NumberItems : public ::testing::TestWithParam<NumberItemCase> {};

TEST_P(NumberItems, ReadsTheWholeItemAsANumber) {
    ItemReader reader(GetParam().bytes);
    EXPECT_EQ(reader.readNumber(), GetParam().number);
}

// The whole item has to be a number, which is stricter than valueOf: "12x" and "1E" give nullopt
// here, while valueOf takes 12 from "12abc" and 3 from "3E". A comma ends the item, so "4,5" gives
// 4 and ",5" gives an empty item and no number. Quotes are taken off before the number is read.
INSTANTIATE_TEST_SUITE_P(Items, NumberItems, ::testing::Values(
    NumberItemCase{"DefaultForm",      " 12 \r\n",        12.0f},
    NumberItemCase{"Negative",         "-35 \r\n",        -35.0f},
    NumberItemCase{"Fraction",         " .5 \r\n",        0.5f},
    NumberItemCase{"ExponentForm",     " 1E+07 \r\n",     10000000.0f},
    NumberItemCase{"BeforeAComma",     "4,5",             4.0f},
    NumberItemCase{"Letters",          "abc\r\n",         std::nullopt},
    NumberItemCase{"TrailingLetter",   "12x\r\n",         std::nullopt},
    NumberItemCase{"TwoNumbers",       "1 2\r\n",         std::nullopt},
    NumberItemCase{"SignAlone",        "-\r\n",           std::nullopt},
    NumberItemCase{"ExponentAlone",    "1E\r\n",          std::nullopt},
    NumberItemCase{"EmptyItem",        ",5",              std::nullopt},
    NumberItemCase{"Quoted",           "\"7\"\r\n",       7.0f},
    NumberItemCase{"NothingLeft",      " \r\n \r\n",      std::nullopt},
    NumberItemCase{"Empty",            "",                std::nullopt}),
    test::rowName);

TEST(ItemReader, ANumberThatIsNotANumberIsUsedUp) {
    ItemReader reader("abc\r\n 9 \r\n");
    // The failed read has to move past "abc"; if it stayed there, a caller reading on would meet
    // the same item for ever.
    EXPECT_EQ(reader.readNumber(), std::nullopt);
    EXPECT_EQ(reader.readNumber(), 9.0f);
}

TEST(ItemReader, CommasSeparateItemsAndEmptyItemsExist) {
    ItemReader reader("a,,b , c\r\n");
    EXPECT_EQ(reader.readString(), "a");
    // Two commas in a row enclose an empty item, unlike blank lines, which are skipped.
    EXPECT_EQ(reader.readString(), "");
    EXPECT_EQ(reader.readString(), "b");
    EXPECT_EQ(reader.readString(), "c");  // leading blanks skipped
    EXPECT_EQ(reader.readString(), std::nullopt);
}

TEST(ItemReader, QuotedItemKeepsItsBlanksAndDropsWhatFollows) {
    // After a closing quote the rest up to the next comma is dropped, so " junk" vanishes and
    // "next" is the following item. A quote that is never closed takes everything to the end of
    // the data, commas included.
    ItemReader reader("\"  two  \" junk, next\r\n\"unclosed, to the end");
    EXPECT_EQ(reader.readString(), "  two  ");
    EXPECT_EQ(reader.readString(), "next");
    EXPECT_EQ(reader.readString(), "unclosed, to the end");
    EXPECT_TRUE(reader.atEnd());
}

TEST(ItemReader, ALongLineIsOneBoundedItem) {
    // A line of 1,048,576 characters. The item keeps its first kMaxItemLength characters and the
    // rest of the line is thrown away, so the surplus does not turn up as further items before the
    // 42.
    std::string bytes(1 << 20, 'x');
    bytes += "\r\n 42 \r\n";
    ItemReader reader(bytes);
    const std::optional<std::string> item = reader.readString();
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, std::string(ItemReader::kMaxItemLength, 'x'));
    EXPECT_EQ(reader.readNumber(), 42.0f);  // the next line keeps its place
}

TEST(ItemReader, ALongQuotedItemIsBounded) {
    const std::string bytes = "\"" + std::string(1 << 20, 'q');
    ItemReader reader(bytes);
    EXPECT_EQ(reader.readString()->size(), ItemReader::kMaxItemLength);
    // The surplus is used up here too: with no closing quote the item reaches the end of the data,
    // and nothing is left for a second read.
    EXPECT_EQ(reader.readString(), std::nullopt);
}

TEST(ItemReader, ANumberCutShortIsNotANumber) {
    // Reading the digits that were kept would give a plausible but wrong value, so a number that
    // does not fit is refused outright.
    const std::string nines = std::string(1000, '9') + "\r\n";
    ItemReader reader(nines);
    EXPECT_EQ(reader.readNumber(), std::nullopt);
    // Blanks past the limit cut nothing off.
    const std::string blanks = " 12" + std::string(1000, ' ') + "\r\n";
    ItemReader padded(blanks);
    EXPECT_EQ(padded.readNumber(), 12.0f);
}

TEST(ItemReader, TakesBinaryBytesAsText) {
    // The length is given because a plain C string would stop at the first NUL. Thirteen bytes are
    // 5 of text, CR LF, the NUL, CR LF and " 3 ", so the last item has no line end. Neither the
    // NUL nor 0x1A ends the data.
    const std::string bytes("A\0B\xFF\x1A\r\n\0\r\n 3 \r\n", 13);
    ItemReader reader(bytes);
    EXPECT_EQ(reader.readString(), std::string("A\0B\xFF\x1A", 5));
    EXPECT_EQ(reader.readNumber(), std::nullopt);  // the NUL line
    EXPECT_EQ(reader.readNumber(), 3.0f);
    EXPECT_TRUE(reader.atEnd());
}

TEST(ItemReader, AllBlanksAndLineEndsIsAtEnd) {
    ItemReader reader(" \r\n\n\r \t ");
    // No read comes first, so atEnd itself has to look past blanks, tabs and all three kinds of
    // line end.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.readString(), std::nullopt);
    ItemReader empty("");
    EXPECT_TRUE(empty.atEnd());
    EXPECT_EQ(empty.readString(), std::nullopt);
}

}  // namespace
}  // namespace trelk
