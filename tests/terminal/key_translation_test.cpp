/*
 * Checks how curses input becomes PC keyboard keys, at three depths. One table puts single inputs
 * through keyFromTerminal, one hands whole batches to keysFromTerminal, so that an escape sequence
 * spread over several inputs is read together, and one feeds inputs singly to a TypeAhead, which
 * also limits how many keys are kept. Small helpers turn string literals into inputs and expected
 * keys. A TypeAhead gets its inputs through add and then finish, before its result is looked at.
 */
#include "console/terminal/key_translation.h"
#include "rows.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace trelk {
namespace {

using test::PrintTo;

// With functionKey set, input is a curses KEY_ code, otherwise a character code. A key of nullopt
// says that the input must give nothing.
struct KeyCase {
    const char* name;
    bool functionKey;
    std::uint32_t input;
    std::optional<Key> key;
};

class TerminalKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKey, GivesThePcKeyboardCode) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(keyFromTerminal(c.functionKey, c.input), c.key);
}

// F1 to F10 are 58 plus their number, so F1 is 59 and F10 is 68. Characters beyond ASCII go to
// code page 437: U+00E9 becomes 130 and U+00A3 becomes 156, while the euro sign and the emoji have
// no place there and give no key.
INSTANTIATE_TEST_SUITE_P(Keys, TerminalKey, ::testing::Values(
    KeyCase{"Up", true, KEY_UP, keys::up},
    KeyCase{"Down", true, KEY_DOWN, keys::down},
    KeyCase{"Left", true, KEY_LEFT, keys::left},
    KeyCase{"Right", true, KEY_RIGHT, keys::right},
    KeyCase{"Home", true, KEY_HOME, Key::extended(71)},
    KeyCase{"PageUp", true, KEY_PPAGE, Key::extended(73)},
    KeyCase{"End", true, KEY_END, Key::extended(79)},
    KeyCase{"PageDown", true, KEY_NPAGE, Key::extended(81)},
    KeyCase{"Insert", true, KEY_IC, Key::extended(82)},
    KeyCase{"Delete", true, KEY_DC, Key::extended(83)},
    KeyCase{"F1", true, KEY_F(1), Key::extended(59)},
    KeyCase{"F10", true, KEY_F(10), Key::extended(68)},
    KeyCase{"KeypadEnter", true, KEY_ENTER, keys::enter},
    KeyCase{"BackspaceKey", true, KEY_BACKSPACE, keys::backspace},
    KeyCase{"MouseIsDropped", true, KEY_MOUSE, std::nullopt},
    KeyCase{"F30IsDropped", true, KEY_F(30), std::nullopt},
    KeyCase{"CarriageReturn", false, '\r', keys::enter},
    KeyCase{"LineFeed", false, '\n', keys::enter},
    KeyCase{"Delete127", false, 127, keys::backspace},
    KeyCase{"ControlH", false, 8, keys::backspace},
    KeyCase{"Escape", false, 27, keys::esc},
    KeyCase{"Space", false, ' ', keys::space},
    KeyCase{"ControlC", false, 3, kInterruptKey},
    KeyCase{"LowerLetter", false, 'a', Key::plain('a')},
    KeyCase{"Digit", false, '7', Key::plain('7')},
    KeyCase{"Comma", false, ',', Key::plain(',')},
    KeyCase{"EAcuteToCp437", false, 0xE9, Key::plain(130)},
    KeyCase{"PoundToCp437", false, 0xA3, Key::plain(156)},
    KeyCase{"EuroIsDropped", false, 0x20AC, std::nullopt},
    KeyCase{"EmojiIsDropped", false, 0x1F600, std::nullopt}),
    test::rowName);

// The code alone does not tell keys apart: 71 is Home as an extended key and the letter G as a
// plain one. So equality has to take in the kind, or an arrow would pass for the character of the
// same number.
TEST(TerminalKeys, AnArrowNeverEqualsAnOrdinaryKey) {
    for (const int arrow : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}) {
        const auto key = keyFromTerminal(true, static_cast<std::uint32_t>(arrow));
        // Asserted, not expected, since the lines below dereference the key.
        ASSERT_TRUE(key.has_value());
        EXPECT_NE(*key, Key::plain(key->code));
        EXPECT_EQ(key->kind, Key::Kind::Extended);
    }
}

// What the key reader hands out for a run of typed bytes that are no key string.
std::vector<TerminalInput> bytes(std::string_view typed) {
    std::vector<TerminalInput> inputs;
    // The cast keeps a byte from 0x80 up at its value; where char is signed it would otherwise be
    // negative.
    for (const char ch : typed) inputs.push_back({false, static_cast<unsigned char>(ch)});
    return inputs;
}

std::vector<TerminalInput> operator+(std::vector<TerminalInput> a, const std::vector<TerminalInput>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<TerminalInput> kCursorUp{{true, KEY_UP}};

struct BatchCase {
    const char* name;
    std::vector<TerminalInput> inputs;
    std::vector<Key> keys;
};

class TerminalBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(TerminalBatch, ReadsEscapeSequencesWhole) {
    EXPECT_EQ(keysFromTerminal(GetParam().inputs), GetParam().keys);
}

// Alt with a letter gives the letter's scan code. The keyboard's letter rows start at 16, 30 and
// 44, so p, tenth in its row, is 25, l is 38 and m is 50. The old mouse report is ESC [ M and
// three more inputs, so after the space and two exclamation marks the b is a key again. Literals
// are split between an escape and a digit because a hex escape would take the digit as its own.
INSTANTIATE_TEST_SUITE_P(Batches, TerminalBatch, ::testing::Values(
    BatchCase{"Nothing", {}, {}},
    BatchCase{"LoneEsc", bytes("\x1b"), {keys::esc}},
    BatchCase{"KeysThenALoneEsc", bytes("ab\x1b"), {Key::plain('a'), Key::plain('b'), keys::esc}},
    BatchCase{"AltQIsItsScanCode", bytes("\x1bq"), {Key::extended(16)}},
    BatchCase{"AltXWithShiftIsAltX", bytes("\x1bX"), {Key::extended(45)}},
    BatchCase{"AltLastLetterOfEachRow", bytes("\x1bp\x1bl\x1bm"),
              {Key::extended(25), Key::extended(38), Key::extended(50)}},
    BatchCase{"AltDigits", bytes("\x1b" "1\x1b" "0"), {Key::extended(120), Key::extended(129)}},
    BatchCase{"AltEnterGivesNothing", bytes("\x1b\r"), {}},
    BatchCase{"AltEscGivesNothing", bytes("\x1b\x1b"), {}},
    BatchCase{"AltWithAKnownArrowGivesNothing", bytes("\x1b") + kCursorUp, {}},
    BatchCase{"AltLetterInsideAPaste", bytes("ab\x1bxy"), {Key::plain('a'), Key::plain('b'), Key::extended(45), Key::plain('y')}},
    BatchCase{"AltWithAWideCharacterGivesNothing", std::vector<TerminalInput>{{false, 27}, {false, 0xE9}}, {}},
    BatchCase{"UnknownCsiArrows", bytes("\x1b[A\x1b[B\x1b[C\x1b[D"),
              {keys::up, keys::down, keys::right, keys::left}},
    BatchCase{"UnknownSs3Arrows", bytes("\x1bOA\x1bOD"), {keys::up, keys::left}},
    BatchCase{"CtrlRightIsDropped", bytes("\x1b[1;5C"), {}},
    BatchCase{"ShiftUpThenSpace", bytes("\x1b[1;2A "), {keys::space}},
    BatchCase{"FunctionKeyTildeIsDropped", bytes("\x1b[15~x"), {Key::plain('x')}},
    BatchCase{"Ss3FunctionKeyIsDropped", bytes("\x1bOP"), {}},
    BatchCase{"CutShortCsiIsDropped", bytes("\x1b[1;"), {}},
    BatchCase{"CsiCutByAControlCode", bytes("\x1b[1\r"), {keys::enter}},
    BatchCase{"SequenceAmongKeys", kCursorUp + bytes("\x1b[1;5Da") + kCursorUp,
              {keys::up, Key::plain('a'), keys::up}},
    BatchCase{"OldMouseReportIsDropped", bytes("a\x1b[M !!b"), {Key::plain('a'), Key::plain('b')}},
    BatchCase{"OldMouseReportOfWideCharacters", std::vector<TerminalInput>{{false, 27}, {false, '['}, {false, 'M'}, {false, ' '}, {false, 0x100}, {false, 0x101}, {false, 'b'}}, {Key::plain('b')}},
    BatchCase{"OldMouseReportCutShortIsDropped", bytes("\x1b[M !"), {}},
    BatchCase{"OscToBelIsDropped", bytes("a\x1b]0;x\ab"), {Key::plain('a'), Key::plain('b')}},
    BatchCase{"OscToStIsDropped", bytes("\x1b]11;rgb:0000/0000/0000\x1b\\b"), {Key::plain('b')}},
    BatchCase{"OscCutShortIsDropped", bytes("\x1b]0;x"), {}},
    BatchCase{"OscEndsAtAnEscThatBeginsAKey", bytes("\x1b]0;x\x1b[A"), {keys::up}},
    BatchCase{"ResizeIsDropped", std::vector<TerminalInput>{{true, KEY_RESIZE}} + bytes("\x1b"), {keys::esc}}),
    test::rowName);

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<TerminalInput> repeated(std::string_view typed, int times) {
    std::vector<TerminalInput> inputs;
    for (int i = 0; i < times; ++i) inputs = inputs + bytes(typed);
    return inputs;
}

// Turns a carriage return into keys::enter, the key the reader gives for it; other bytes stand for
// themselves.
std::vector<Key> plainKeys(std::string_view typed) {
    std::vector<Key> keys;
    for (const char ch : typed) keys.push_back(ch == '\r' ? keys::enter : Key::plain(static_cast<unsigned char>(ch)));
    return keys;
}

class TypeAheadReading : public ::testing::TestWithParam<BatchCase> {};

// The inputs one at a time, as collectKeys hands them over, then all it holds.
TEST_P(TypeAheadReading, KeepsTheFirstKeysOfABurstAndReadsSequencesWhole) {
    TypeAhead typeAhead;
    for (const TerminalInput& input : GetParam().inputs) typeAhead.add(input);
    // Until finish says that nothing follows, an Esc at the end could still begin a sequence or an
    // Alt key.
    typeAhead.finish();
    std::vector<Key> keys;
    while (const std::optional<Key> key = typeAhead.take()) keys.push_back(*key);
    EXPECT_EQ(keys, GetParam().keys);
    EXPECT_FALSE(typeAhead.interrupted());
}

// Ctrl-Right, which gives no key, six inputs long: it pads a burst so that
// a sequence straddles the place where the reading is cut into runs.
const std::vector<TerminalInput> kNoKey = bytes("\x1b[1;5C");

// At most 32 keys are kept, so 4000 pasted letters leave abcd eight times, and one a leaves room
// for 31 of the 40 arrows. Ten paddings are 60 inputs: after abc the Esc is input 64 and the x
// input 65, and the pair must still be read as Alt-X.
INSTANTIATE_TEST_SUITE_P(Bursts, TypeAheadReading, ::testing::Values(
    BatchCase{"AFewKeysAllKept", bytes("abc"), plainKeys("abc")},
    BatchCase{"ALongPasteKeepsTheFirstKeys", repeated("abcd", 1000), plainKeys("abcdabcdabcdabcdabcdabcdabcdabcd")},
    BatchCase{"PastedLinesKeepNoMoreThanTheLimit", repeated("y\r", 1000),
              plainKeys("y\ry\ry\ry\ry\ry\ry\ry\ry\ry\ry\ry\ry\ry\ry\ry\r")},
    BatchCase{"SequencesAcrossEveryRunCut", repeated("\x1b[1;5C", 200) + bytes("x"), plainKeys("x")},
    BatchCase{"ArrowsAcrossTheRunCut", repeated("\x1b[1;5C", 10) + bytes("a") + repeated("\x1b[A", 40),
              std::vector<Key>{Key::plain('a')} + std::vector<Key>(31, keys::up)},
    BatchCase{"AltKeyOnTheRunCut", repeated("\x1b[1;5C", 10) + bytes("abc\x1bx"),
              std::vector<Key>{Key::plain('a'), Key::plain('b'), Key::plain('c'), Key::extended(45)}},
    BatchCase{"LoneEscAtTheEnd", repeated("\x1b[1;5C", 10) + bytes("abc\x1b"),
              std::vector<Key>{Key::plain('a'), Key::plain('b'), Key::plain('c'), keys::esc}}),
    test::rowName);

// Ctrl-C is input 101, long after the 32 places are taken. It must still show in interrupted, and
// the keys still count as full afterwards.
TEST(TypeAhead, CtrlCCountsEvenWhenTheKeysAreFull) {
    TypeAhead typeAhead;
    for (const TerminalInput& input : repeated("a", 100) + bytes("\x03")) typeAhead.add(input);
    typeAhead.finish();
    EXPECT_TRUE(typeAhead.interrupted());
    EXPECT_TRUE(typeAhead.full());
}

}  // namespace
}  // namespace trelk
