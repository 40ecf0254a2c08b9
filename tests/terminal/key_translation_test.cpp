#include "console/terminal/key_translation.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace trelk {
namespace {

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
    [](const auto& info) { return std::string(info.param.name); });

TEST(TerminalKeys, AnArrowNeverEqualsAnOrdinaryKey) {
    for (const int arrow : {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT}) {
        const auto key = keyFromTerminal(true, static_cast<std::uint32_t>(arrow));
        ASSERT_TRUE(key.has_value());
        EXPECT_NE(*key, Key::plain(key->code));
        EXPECT_EQ(key->kind, Key::Kind::Extended);
    }
}

// What wget_wch() hands out for a run of typed bytes it did not recognise.
std::vector<TerminalInput> bytes(std::string_view typed) {
    std::vector<TerminalInput> inputs;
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

INSTANTIATE_TEST_SUITE_P(Batches, TerminalBatch, ::testing::Values(
    BatchCase{"Nothing", {}, {}},
    BatchCase{"LoneEsc", bytes("\x1b"), {keys::esc}},
    BatchCase{"EscThenALetter", bytes("\x1bq"), {keys::esc, Key::plain('q')}},
    BatchCase{"EscThenEsc", bytes("\x1b\x1b"), {keys::esc, keys::esc}},
    BatchCase{"EscThenAKnownArrow", bytes("\x1b") + kCursorUp, {keys::esc, keys::up}},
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
    BatchCase{"ResizeIsDropped", std::vector<TerminalInput>{{true, KEY_RESIZE}} + bytes("\x1b"), {keys::esc}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelk
