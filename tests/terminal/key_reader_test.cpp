/*
 * Checks the way from bytes read off a terminal to the game's keys. decodeKeys turns bytes into
 * inputs, each a curses key code or a character, and tells how many bytes it used and whether a
 * key string may still be unfinished. KeyDecoder carries the unused bytes over to the next read,
 * and keysFromTerminal makes keys of the inputs. The first table drives the whole way with
 * installed terminal descriptions, the second decodeKeys alone with key strings of its own, and
 * the last tests watch what the decoder keeps between reads.
 */
#include "console/terminal/key_reader.h"
#include "console/terminal/terminal_description.h"
#include "rows.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelk {

// Used by GoogleTest in its failure messages. It stands outside the unnamed namespace because
// argument-dependent lookup searches the namespace of TerminalInput and would not find it in
// there.
void PrintTo(const TerminalInput& input, std::ostream* os) {
    *os << (input.functionKey ? "key " : "char ") << input.code;
}

namespace {

using test::PrintTo;

// The key strings of an installed terminal description, read as the console
// reads them from the one in force.
KeyStrings keyStringsOf(const char* term) {
    std::optional<TerminalDescription> description = findDescription(term, descriptionDirectoriesOfEnvironment());
    if (!description) {
        // ADD_FAILURE lets the function go on to return a value, which the fatal assertions do not
        // allow. The test then runs on with no key strings and is marked failed.
        ADD_FAILURE() << "no terminal description for " << term;
        return {};
    }
    return KeyStrings::ofDescription(*description);
}

// Each description is looked up once per run, and a failed lookup is stored too, so only the first
// test to ask for that terminal reports it missing. The references handed out stay valid as
// further terminals are added, because a std::map does not move its elements.
const KeyStrings& keyStrings(const std::string& term) {
    static std::map<std::string, KeyStrings> loaded;
    if (!loaded.contains(term)) loaded.emplace(term, keyStringsOf(term.c_str()));
    return loaded.at(term);
}

const Charset kUtf8 = Charset::utf8();

// The table covers only the bytes from 0x80 up, so its index is the byte less 0x80: 0xE9 stands at
// 105.
std::array<std::uint32_t, 128> highBytes(bool latin1) {
    std::array<std::uint32_t, 128> high{};
    for (std::uint32_t byte = 0x80; byte <= 0xFF; ++byte) high[byte - 0x80] = latin1 ? byte : Charset::kNoCharacter;
    return high;
}
// ISO 8859-1, where every byte is the code point of its value, and plain
// ASCII (the C locale), where no byte from 0x80 up is a character.
const Charset kLatin1 = Charset::singleBytes(highBytes(true));
const Charset kAscii = Charset::singleBytes(highBytes(false));
// A charset of its own, whose byte 0xC4 is the box-drawing line U+2500.
const Charset kBoxDrawing = [] {
    // Byte and code point differ here, which tells a decoder that looks the byte up from one that
    // passes it through. The other high bytes stay without a character.
    std::array<std::uint32_t, 128> high = highBytes(false);
    high[0xC4 - 0x80] = 0x2500;
    return Charset::singleBytes(high);
}();

// Keys read as the console reads them: each string one read, and a key's
// escape sequence still cut short after the last read given up on.
struct ReadsCase {
    const char* name;
    const char* term;
    Charset charset;
    // Where one string ends and the next begins matters: a key or a character may be cut between
    // them.
    std::vector<std::string> reads;
    std::vector<Key> keys;
};

class KeyReading : public ::testing::TestWithParam<ReadsCase> {};

// The inputs of all the reads are gathered before keysFromTerminal sees them, so an Esc and the
// letter after it can become one Alt key even when they come out of different calls.
TEST_P(KeyReading, GivesTheKeysTyped) {
    const ReadsCase& c = GetParam();
    KeyDecoder decoder(keyStrings(c.term), c.charset);
    std::vector<TerminalInput> inputs;
    for (const std::string& read : c.reads)
        for (const TerminalInput& input : decoder.decode(read)) inputs.push_back(input);
    // Only a cut key string is given up on here. A cut character does not make the decoder wait
    // for the delay, so one left at the end of a row would still be kept and fail the last check.
    if (decoder.awaitsKeyString())
        for (const TerminalInput& input : decoder.delayOver()) inputs.push_back(input);
    EXPECT_EQ(keysFromTerminal(inputs), c.keys);
    EXPECT_EQ(decoder.kept(), 0u);
}

// Gives the PC's extended codes, which run on from F1 to F10 but jump before F11: F1 is 59, F10 is
// 68, F11 is 133 and F12 is 134. Good for n from 1 to 12.
const Key kF(int n) { return Key::extended(static_cast<unsigned char>(n <= 10 ? 58 + n : 122 + n)); }
const Key kHome = Key::extended(71);
const Key kEnd = Key::extended(79);
const Key kPageUp = Key::extended(73);
const Key kPageDown = Key::extended(81);
const Key kInsert = Key::extended(82);
const Key kDelete = Key::extended(83);
const Key kAltX = Key::extended(45);

// In EscThenEscLater the second Esc shows that the first begins no key string, the delay then
// frees the second, and the pair makes no key. An unknown sequence such as Ctrl+Right on screen is
// dropped whole, so that its tail is not taken for typed letters. A literal such as "\xff" "b" is
// split because the hex escape would otherwise swallow the b.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyReading, ::testing::Values(
    ReadsCase{"XtermArrowsInKeypadMode", "xterm-256color", kUtf8, {"\x1bOA\x1bOB\x1bOC\x1bOD"},
              {keys::up, keys::down, keys::right, keys::left}},
    ReadsCase{"XtermArrowsInCursorMode", "xterm-256color", kUtf8, {"\x1b[A\x1b[B\x1b[C\x1b[D"},
              {keys::up, keys::down, keys::right, keys::left}},
    ReadsCase{"XtermFunctionKeys", "xterm-256color", kUtf8,
              {"\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[23~\x1b[24~"}, {kF(1), kF(4), kF(5), kF(10), kF(11), kF(12)}},
    ReadsCase{"XtermEditingKeys", "xterm-256color", kUtf8, {"\x1bOH\x1bOF\x1b[5~\x1b[6~\x1b[2~\x1b[3~"},
              {kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete}},
    ReadsCase{"XtermKeypadEnterCentreAndBackTab", "xterm-256color", kUtf8, {"\x1bOM\x1bOu\x1b[Z"},
              {keys::enter, Key::extended(76), Key::extended(15)}},
    ReadsCase{"EnterAndBackspace", "xterm-256color", kUtf8, {"\r\x7f\b"},
              {keys::enter, keys::backspace, keys::backspace}},
    ReadsCase{"ScreenArrows", "screen", kUtf8, {"\x1bOA\x1bOD"}, {keys::up, keys::left}},
    ReadsCase{"ScreenEditingKeys", "screen", kUtf8, {"\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[2~\x1b[3~"},
              {kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete}},
    ReadsCase{"ScreenFunctionKeys", "screen", kLatin1, {"\x1bOP\x1b[20~\x1b[24~"}, {kF(1), kF(9), kF(12)}},
    ReadsCase{"ScreenUnknownCtrlRightIsDropped", "screen", kUtf8, {"\x1b[1;5Cx"}, {Key::plain('x')}},
    ReadsCase{"XtermShiftF1IsDropped", "xterm-256color", kUtf8, {"\x1b[1;2Py"}, {Key::plain('y')}},
    ReadsCase{"KeySplitAfterItsEsc", "xterm-256color", kUtf8, {"\x1b", "OD"}, {keys::left}},
    ReadsCase{"KeySplitInItsMiddle", "xterm-256color", kUtf8, {"a\x1b[2", "4~b"},
              {Key::plain('a'), kF(12), Key::plain('b')}},
    ReadsCase{"KeySplitOverThreeReads", "screen", kUtf8, {"\x1b", "[", "3~"}, {kDelete}},
    ReadsCase{"LoneEsc", "xterm-256color", kUtf8, {"\x1b"}, {keys::esc}},
    ReadsCase{"LettersThenALoneEsc", "xterm-256color", kUtf8, {"ab\x1b"},
              {Key::plain('a'), Key::plain('b'), keys::esc}},
    ReadsCase{"EscThenEscLater", "xterm-256color", kUtf8, {"\x1b", "\x1b"}, {}},
    ReadsCase{"AltX", "xterm-256color", kUtf8, {"\x1bx"}, {kAltX}},
    ReadsCase{"AltXAfterAnArrow", "screen", kUtf8, {"\x1bOC\x1bx"}, {keys::right, kAltX}},
    ReadsCase{"AltShiftOIsNoKey", "xterm-256color", kUtf8, {"\x1bO"}, {}},
    ReadsCase{"CutShortKeyGoesOutAsItIs", "xterm-256color", kUtf8, {"\x1b[1;"}, {}},
    ReadsCase{"EAcute", "xterm-256color", kUtf8, {"\xc3\xa9"}, {Key::plain(130)}},
    ReadsCase{"BoxGlyph", "xterm-256color", kUtf8, {"\xe2\x95\x90"}, {Key::plain(205)}},
    ReadsCase{"EmojiIsDropped", "xterm-256color", kUtf8, {"a\xf0\x9f\x98\x80" "b"},
              {Key::plain('a'), Key::plain('b')}},
    ReadsCase{"InvalidByteIsDropped", "xterm-256color", kUtf8, {"a\xff" "b"}, {Key::plain('a'), Key::plain('b')}},
    ReadsCase{"BrokenCharacterKeepsTheByteAfter", "xterm-256color", kUtf8, {"\xc3" "a"}, {Key::plain('a')}},
    ReadsCase{"SplitCharacter", "xterm-256color", kUtf8, {"\xe2\x95", "\x90"}, {Key::plain(205)}},
    ReadsCase{"SplitCharacterBrokenByTheNextRead", "xterm-256color", kUtf8, {"\xe2\x95", "x"}, {Key::plain('x')}},
    ReadsCase{"Latin1EAcuteIsOneByte", "xterm-256color", kLatin1, {"\xe9"}, {Key::plain(130)}},
    ReadsCase{"Latin1ReadsUtf8AsBytes", "screen", kLatin1, {"\xc3\xa9" "a"}, {Key::plain('a')}},
    ReadsCase{"AsciiDropsEveryHighByte", "xterm-256color", kAscii, {"\xe9\xe2\x95\x90z"}, {Key::plain('z')}}),
    test::rowName);

// What the decoding hands out, byte for byte.
struct DecodeCase {
    const char* name;
    std::vector<KeyString> keys;
    Charset charset;
    // True once the wait for the rest of a key string has ended, so that what is there must be
    // settled now.
    bool delayOver;
    std::string bytes;
    // True marks a function key, whose code is a curses KEY_ value; false marks a character, whose
    // code is its code point.
    std::vector<TerminalInput> inputs;
    // Counts dropped bytes as well as those that gave an input. The bytes after it are the ones to
    // offer again with the next read.
    std::size_t consumed;
    // Set for a cut key string but not for a cut character: "a\x1bO" and "a\xf0\x9f\x98" both use
    // one byte, yet only the first awaits more of a key.
    bool awaitsKeyString;
};

class ByteDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ByteDecoding, HandsOutWhatCursesDid) {
    const DecodeCase& c = GetParam();
    std::vector<TerminalInput> inputs{{false, 'z'}};  // appended to, never replaced
    const Decoding decoding = decodeKeys(c.bytes, KeyStrings(c.keys), c.charset, c.delayOver, inputs);
    std::vector<TerminalInput> expected{{false, 'z'}};
    expected.insert(expected.end(), c.inputs.begin(), c.inputs.end());
    EXPECT_EQ(inputs, expected);
    EXPECT_EQ(decoding.consumed, c.consumed);
    EXPECT_EQ(decoding.awaitsKeyString, c.awaitsKeyString);
}

const std::vector<KeyString> kArrows{{"\x1bOA", KEY_UP}, {"\x1bOD", KEY_LEFT}};
// A key string that begins a longer one.
const std::vector<KeyString> kNested{{"\x1bO", KEY_F(1)}, {"\x1bOA", KEY_UP}};
// Names for the delayOver column, to keep the rows readable.
constexpr bool kWaiting = false;
constexpr bool kDelayOver = true;

// With kNested, Esc O alone must wait, as an A may follow; after the delay, or once a B arrives,
// it is F1. The delay does not touch a cut character: after "\x1b\xe2" the Esc goes out and 0xE2
// stays unused. In "\xe2\x95\xc3\xa9" the 0xC3 cannot continue the character, so the two bytes
// before it are dropped and it begins a new one, 0xE9. The control bytes are given with their
// length, since the literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(Bytes, ByteDecoding, ::testing::Values(
    DecodeCase{"Nothing", kArrows, kUtf8, kWaiting, "", {}, 0, false},
    DecodeCase{"KeyString", kArrows, kUtf8, kWaiting, "\x1bOA", {{true, KEY_UP}}, 3, false},
    DecodeCase{"KeyStringsBackToBack", kArrows, kUtf8, kWaiting, "\x1bOD\x1bOA", {{true, KEY_LEFT}, {true, KEY_UP}}, 6, false},
    DecodeCase{"UnmatchedEscGoesOutByteByByte", kArrows, kUtf8, kWaiting, "\x1bOB",
               {{false, 27}, {false, 'O'}, {false, 'B'}}, 3, false},
    DecodeCase{"CutKeyStringIsKept", kArrows, kUtf8, kWaiting, "a\x1bO", {{false, 'a'}}, 1, true},
    DecodeCase{"CutKeyStringAfterTheDelay", kArrows, kUtf8, kDelayOver, "a\x1bO",
               {{false, 'a'}, {false, 27}, {false, 'O'}}, 3, false},
    DecodeCase{"ShorterKeyStringWaitsForTheLonger", kNested, kUtf8, kWaiting, "\x1bO", {}, 0, true},
    DecodeCase{"ShorterKeyStringAfterTheDelay", kNested, kUtf8, kDelayOver, "\x1bO", {{true, KEY_F(1)}}, 2, false},
    DecodeCase{"LongestKeyStringWins", kNested, kUtf8, kWaiting, "\x1bOA", {{true, KEY_UP}}, 3, false},
    DecodeCase{"ShorterKeyStringThenAByte", kNested, kUtf8, kWaiting, "\x1bOB", {{true, KEY_F(1)}, {false, 'B'}}, 3, false},
    DecodeCase{"ControlHBackspaceKeyString", {{"\b", KEY_BACKSPACE}}, kUtf8, kWaiting, "\b\x7f",
               {{true, KEY_BACKSPACE}, {false, 127}}, 2, false},
    DecodeCase{"ControlBytesAsThemselves", {}, kUtf8, kWaiting, std::string("\0\x03\r", 3),
               {{false, 0}, {false, 3}, {false, '\r'}}, 3, false},
    DecodeCase{"TwoByteCharacter", {}, kUtf8, kWaiting, "\xc3\xa9", {{false, 0xE9}}, 2, false},
    DecodeCase{"FourByteCharacter", {}, kUtf8, kWaiting, "\xf0\x9f\x98\x80", {{false, 0x1F600}}, 4, false},
    DecodeCase{"CutCharacterIsKept", {}, kUtf8, kWaiting, "a\xf0\x9f\x98", {{false, 'a'}}, 1, false},
    DecodeCase{"CutCharacterIsKeptAfterTheDelay", kArrows, kUtf8, kDelayOver, "\x1b\xe2",
               {{false, 27}}, 1, false},
    DecodeCase{"LoneContinuationByteDropped", {}, kUtf8, kWaiting, "\x80" "a", {{false, 'a'}}, 2, false},
    DecodeCase{"OverlongFormDropped", {}, kUtf8, kWaiting, "\xc0\xaf\xe0\x80\xaf" "a", {{false, 'a'}}, 6, false},
    DecodeCase{"SurrogateDropped", {}, kUtf8, kWaiting, "\xed\xa0\x80" "a", {{false, 'a'}}, 4, false},
    DecodeCase{"BeyondUnicodeDropped", {}, kUtf8, kWaiting, "\xf4\x90\x80\x80\xf5" "a", {{false, 'a'}}, 6, false},
    DecodeCase{"BrokenCharacterRereadsTheBreakingByte", {}, kUtf8, kWaiting, "\xe2\x95\xc3\xa9",
               {{false, 0xE9}}, 4, false},
    DecodeCase{"Latin1EveryByteItsOwnCode", {}, kLatin1, kWaiting, "\xc3\xa9\xff",
               {{false, 0xC3}, {false, 0xA9}, {false, 0xFF}}, 3, false},
    DecodeCase{"Latin1KeyStringsStillMatched", kArrows, kLatin1, kWaiting, "\xe9\x1bOA",
               {{false, 0xE9}, {true, KEY_UP}}, 4, false},
    DecodeCase{"AsciiHighBytesDroppedOneByOne", kArrows, kAscii, kWaiting, "\xe9" "a\xff\x1bOA",
               {{false, 'a'}, {true, KEY_UP}}, 6, false},
    DecodeCase{"SingleByteCharsetGivesItsCode", {}, kBoxDrawing, kWaiting, "\xc4\xc5", {{false, 0x2500}}, 2, false}),
    test::rowName);

// A megabyte of arrows pasted, read a buffer at a time as the console reads
// it: a key string is cut at nearly every buffer's end, and all that is ever
// kept between reads is that one cut key string.
TEST(KeyDecoderPaste, ReadsAMegabyteABufferAtATime) {
    const std::string arrow = "\x1bOD";
    // Only whole arrows are added, so the paste ends with a complete key and nothing may be left
    // over: 349526 arrows, 1048578 bytes.
    std::string paste;
    while (paste.size() < 1024 * 1024) paste += arrow;
    KeyDecoder decoder(keyStrings("xterm-256color"), kUtf8);
    // Not a multiple of the arrow's three bytes, so the cut moves: the first read leaves 1 byte
    // over, the second 2, the third none, and so on.
    constexpr std::size_t kBuffer = 4096;
    std::size_t lefts = 0;
    std::size_t mostKept = 0;
    std::size_t mostHandedOut = 0;
    for (std::size_t at = 0; at < paste.size(); at += kBuffer) {
        const auto inputs = decoder.decode(std::string_view(paste).substr(at, kBuffer));
        mostHandedOut = std::max(mostHandedOut, inputs.size());
        // Adds 1 for a left arrow and 0 for anything else, so an arrow broken into Esc, O and D
        // would be missing from the total.
        for (const TerminalInput& input : inputs) lefts += input.functionKey && input.code == KEY_LEFT;
        mostKept = std::max(mostKept, decoder.kept());
    }
    EXPECT_EQ(lefts, paste.size() / arrow.size());
    EXPECT_FALSE(decoder.awaitsKeyString());
    EXPECT_EQ(decoder.kept(), 0u);
    EXPECT_EQ(mostKept, arrow.size() - 1);
    // A read yields at most 1366 arrows: 4096 new bytes and the 2 kept make 4098, exactly 1366
    // times three.
    EXPECT_LE(mostHandedOut, kBuffer / arrow.size() + 1);
}

// Without the clear, the A would complete the kept Esc O to an up arrow; after it, the A is a
// letter of its own.
TEST(KeyDecoderPaste, ClearedItKeepsNothingOfTheCutKey) {
    KeyDecoder decoder(keyStrings("xterm-256color"), kUtf8);
    EXPECT_TRUE(decoder.decode("\x1bO").empty());
    decoder.clear();
    EXPECT_FALSE(decoder.awaitsKeyString());
    const auto inputs = decoder.decode("A");
    // Fatal, because the next line reads the first element, which an empty result would not have.
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].code, static_cast<std::uint32_t>('A'));
}

}  // namespace
}  // namespace trelk
