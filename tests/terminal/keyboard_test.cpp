/*
 * Checks the path from raw terminal bytes to the keys the game takes. A KeyDecoder, given a
 * terminal's description and a charset, turns reads into TypedKeys; keysOf drives it, and
 * expectAnyCutGives repeats the bytes in other cuts, so that no result hangs on where a read
 * happens to end. Tables cover key strings, skipped sequences, characters and paste brackets. The
 * last part puts TypedKeys straight into a TypeAhead with made-up times. The terminal descriptions
 * come from the installed database and are kept in one map across tests.
 */
#include "console/terminal/keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelk {

// gtest looks printers up through the namespace of the printed type, so the two printers stand
// outside the unnamed namespace. The code is printed as a number: Alt-X reads "scan 45" and the
// letter a "char 97".
void PrintTo(const Key& key, std::ostream* os) {
    *os << (key.kind == Key::Kind::Extended ? "scan " : key.kind == Key::Kind::Plain ? "char " : "none ")
        << int{key.code};
}
void PrintTo(const TypedKey& key, std::ostream* os) {
    PrintTo(key.key, os);
    if (key.pasted) *os << " (pasted)";
}

namespace {

// An installed description, as the session finds it.
const TerminalDescription& described(const std::string& term) {
    // Each description is loaded once and kept for the whole run. A map does not move its elements
    // when others are added, so a returned reference stays good while further terminals are
    // loaded.
    static std::map<std::string, TerminalDescription> loaded;
    if (const auto found = loaded.find(term); found != loaded.end()) return found->second;
    static const std::vector<std::string> directories{"/usr/share/terminfo", "/lib/terminfo"};
    std::optional<TerminalDescription> description = findDescription(term, directories);
    if (!description) throw std::runtime_error("no terminal description for " + term);
    return loaded.emplace(term, std::move(*description)).first->second;
}

const std::vector<std::string> kTerminals{"xterm-256color", "tmux-256color", "screen", "linux",
                                          "vt100", "vt220", "rxvt-unicode-256color", "ansi"};

const Charset kUtf8 = Charset::utf8();

// Builds the table for the upper half of a single-byte charset. Place 0 stands for byte 0x80, so
// 0xE9 is at place 105.
std::array<std::uint32_t, 128> highBytes(bool latin1) {
    std::array<std::uint32_t, 128> high{};
    // The counter is wider than a byte: an 8-bit one would wrap from 0xFF to 0 and the loop would
    // not end.
    for (std::uint32_t byte = 0x80; byte <= 0xFF; ++byte) high[byte - 0x80] = latin1 ? byte : Charset::kNoCharacter;
    return high;
}
// ISO 8859-1, where every byte is the code point of its value, and plain
// ASCII (the C locale), where no byte from 0x80 up is a character.
const Charset kLatin1 = Charset::singleBytes(highBytes(true));
const Charset kAscii = Charset::singleBytes(highBytes(false));
// A charset of its own, whose byte 0xC4 is the box-drawing line U+2500.
const Charset kBoxDrawing = [] {
    std::array<std::uint32_t, 128> high = highBytes(false);
    high[0xC4 - 0x80] = 0x2500;
    return Charset::singleBytes(high);
}();

// A read that is not one: the escape delay runs out here.
const std::string kDelay = "<delay>";

// The keys of the reads, as the console reads them: the delay runs out
// where a row says and after the last read.
std::vector<TypedKey> keysOf(const TerminalDescription& description, const Charset& charset,
                             const std::vector<std::string>& reads) {
    // A fresh decoder for each call, so bytes held back in one case cannot reach the next.
    KeyDecoder decoder(description, charset);
    std::vector<TypedKey> keys;
    for (const std::string& read : reads) {
        // The pause changes what the same bytes mean: ESC, pause, x is the Esc key and then x,
        // while ESC and x in two reads without a pause are Alt-X.
        if (read == kDelay)
            decoder.delayOver(keys);
        else
            decoder.decode(read, keys);
        // Checked after every read, pauses included: what waits for its rest may be no longer than
        // the longest key string.
        EXPECT_LE(decoder.heldBytes(), KeyDecoder::kLongestKeyString);
    }
    // Settles what is still held: a lone ESC becomes the Esc key and a cut sequence is dropped.
    // Afterwards nothing may be waiting.
    decoder.delayOver(keys);
    EXPECT_FALSE(decoder.awaitsRest());
    return keys;
}

std::vector<TypedKey> typed(std::vector<Key> keys, bool pasted = false) {
    std::vector<TypedKey> out;
    for (const Key& key : keys) out.push_back({key, pasted});
    return out;
}

std::vector<TypedKey> operator+(std::vector<TypedKey> a, const std::vector<TypedKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Control bytes are taken as they stand, with no change to a carriage return. The view carries its
// length, so a zero byte inside the text becomes a key like the others.
std::vector<Key> plainKeys(std::string_view text) {
    std::vector<Key> keys;
    for (const char ch : text) keys.push_back(Key::plain(static_cast<unsigned char>(ch)));
    return keys;
}

// The same bytes cut into two reads at every place, and into reads of a
// byte each, give the same keys.
void expectAnyCutGives(const TerminalDescription& description, const Charset& charset, const std::string& bytes,
                       const std::vector<TypedKey>& keys) {
    // Cuts start at 1 and stop before the end, so neither read is empty: an arrow of three bytes
    // is cut after one and after two. Bytes from a case with a pause must not come here, as
    // joining its reads would lose the pause.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut)
        EXPECT_EQ(keysOf(description, charset, {bytes.substr(0, cut), bytes.substr(cut)}), keys) << "cut at " << cut;
    std::vector<std::string> bytewise;
    for (const char ch : bytes) bytewise.emplace_back(1, ch);
    EXPECT_EQ(keysOf(description, charset, bytewise), keys) << "a byte a read";
}

const Key kHome = Key::extended(71);
const Key kEnd = Key::extended(79);
const Key kPageUp = Key::extended(73);
const Key kPageDown = Key::extended(81);
const Key kInsert = Key::extended(82);
const Key kDelete = Key::extended(83);
const Key kCentre = Key::extended(76);
const Key kBackTab = Key::extended(15);
// F11 does not follow on from F10: 58 + 10 gives 68 for F10, but 122 + 11 gives 133 for F11, and
// F12 is 134.
Key kF(int n) { return Key::extended(static_cast<unsigned char>(n <= 10 ? 58 + n : 122 + n)); }
const Key kAltX = Key::extended(45);

// ---------------------------------------------------------------------------
// Each terminal's own key strings, as its description has them.

struct KeyStringCase {
    const char* name;
    const char* term;
    std::string bytes;
    Key key;
    // Prints the name alone; the raw escape bytes of the row would otherwise end up in the test
    // output.
    friend void PrintTo(const KeyStringCase& c, std::ostream* os) { *os << c.name; }
};

class KeyStrings : public ::testing::TestWithParam<KeyStringCase> {};

TEST_P(KeyStrings, AreTheirKeysHoweverTheyAreCut) {
    const KeyStringCase& c = GetParam();
    const TerminalDescription& description = described(c.term);
    // With a letter after it: a key string never takes more than its own.
    const std::vector<TypedKey> keys = typed({c.key, Key::plain('x')});
    EXPECT_EQ(keysOf(description, kUtf8, {c.bytes + "x"}), keys);
    expectAnyCutGives(description, kUtf8, c.bytes + "x", keys);
}

// The same key has different strings on different terminals: Home is ESC O H on xterm, ESC [ 1 ~
// on tmux, ESC [ 7 ~ on rxvt and ESC [ H on ansi. Some strings break the general form: in the
// linux F1, ESC [ [ A, the second bracket would by the usual rule already end the sequence and
// leave an A behind, so the description's strings have to win over that rule. Likewise ESC Tab is
// back-tab there and not an Alt key.
INSTANTIATE_TEST_SUITE_P(Terminals, KeyStrings, ::testing::Values(
    KeyStringCase{"XtermUpInKeypadMode", "xterm-256color", "\x1bOA", keys::up},
    KeyStringCase{"XtermHome", "xterm-256color", "\x1bOH", kHome},
    KeyStringCase{"XtermEnd", "xterm-256color", "\x1bOF", kEnd},
    KeyStringCase{"XtermPageUp", "xterm-256color", "\x1b[5~", kPageUp},
    KeyStringCase{"XtermPageDown", "xterm-256color", "\x1b[6~", kPageDown},
    KeyStringCase{"XtermInsert", "xterm-256color", "\x1b[2~", kInsert},
    KeyStringCase{"XtermDelete", "xterm-256color", "\x1b[3~", kDelete},
    KeyStringCase{"XtermF1", "xterm-256color", "\x1bOP", kF(1)},
    KeyStringCase{"XtermF5", "xterm-256color", "\x1b[15~", kF(5)},
    KeyStringCase{"XtermF10", "xterm-256color", "\x1b[21~", kF(10)},
    KeyStringCase{"XtermF11", "xterm-256color", "\x1b[23~", kF(11)},
    KeyStringCase{"XtermF12", "xterm-256color", "\x1b[24~", kF(12)},
    KeyStringCase{"XtermKeypadEnter", "xterm-256color", "\x1bOM", keys::enter},
    KeyStringCase{"XtermKeypadCentre", "xterm-256color", "\x1bOu", kCentre},
    KeyStringCase{"XtermKeypadCornerIsHome", "xterm-256color", "\x1bOw", kHome},
    KeyStringCase{"XtermKeypadCornerIsPageDown", "xterm-256color", "\x1bOs", kPageDown},
    KeyStringCase{"XtermBackTab", "xterm-256color", "\x1b[Z", kBackTab},
    KeyStringCase{"XtermBackspace", "xterm-256color", "\x7f", keys::backspace},
    KeyStringCase{"TmuxHome", "tmux-256color", "\x1b[1~", kHome},
    KeyStringCase{"TmuxEnd", "tmux-256color", "\x1b[4~", kEnd},
    KeyStringCase{"ScreenLeft", "screen", "\x1bOD", keys::left},
    KeyStringCase{"ScreenF12", "screen", "\x1b[24~", kF(12)},
    KeyStringCase{"LinuxF1", "linux", "\x1b[[A", kF(1)},
    KeyStringCase{"LinuxF5", "linux", "\x1b[[E", kF(5)},
    KeyStringCase{"LinuxCentre", "linux", "\x1b[G", kCentre},
    KeyStringCase{"LinuxBackTab", "linux", "\x1b\t", kBackTab},
    KeyStringCase{"Vt100Backspace", "vt100", "\b", keys::backspace},
    KeyStringCase{"Vt100F10", "vt100", "\x1bOx", kF(10)},
    KeyStringCase{"Vt100KeypadCentre", "vt100", "\x1bOr", kCentre},
    KeyStringCase{"Vt220Right", "vt220", "\x1b[C", keys::right},
    KeyStringCase{"Vt220PageDown", "vt220", "\x1b[6~", kPageDown},
    KeyStringCase{"RxvtHome", "rxvt-unicode-256color", "\x1b[7~", kHome},
    KeyStringCase{"RxvtEnd", "rxvt-unicode-256color", "\x1b[8~", kEnd},
    KeyStringCase{"RxvtF1", "rxvt-unicode-256color", "\x1b[11~", kF(1)},
    KeyStringCase{"AnsiHome", "ansi", "\x1b[H", kHome},
    KeyStringCase{"AnsiInsert", "ansi", "\x1b[L", kInsert}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What every terminal reads alike, in UTF-8 and in a single-byte charset.

struct ReadsCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<TypedKey> keys;
    friend void PrintTo(const ReadsCase& c, std::ostream* os) { *os << c.name; }
};

class EveryTerminal : public ::testing::TestWithParam<ReadsCase> {};

// Runs the row on eight terminals in two charsets, so its bytes must mean the same in sixteen
// settings. Bytes from 0x80 up therefore occur here only inside a skipped string; as typed text
// they belong in the Characters table.
TEST_P(EveryTerminal, ReadsTheKeysAndSkipsTheRest) {
    const ReadsCase& c = GetParam();
    for (const std::string& term : kTerminals) {
        for (const Charset* charset : {&kUtf8, &kLatin1}) {
            SCOPED_TRACE(term + (charset->isUtf8 ? " in UTF-8" : " in ISO 8859-1"));
            const TerminalDescription& description = described(term);
            EXPECT_EQ(keysOf(description, *charset, c.reads), c.keys);
            // Rows with a pause are read only as written: joined without it, an ESC and the x
            // after it would become Alt-X.
            if (std::find(c.reads.begin(), c.reads.end(), kDelay) != c.reads.end()) continue;
            std::string bytes;
            for (const std::string& read : c.reads) bytes += read;
            expectAnyCutGives(description, *charset, bytes, c.keys);
        }
    }
}

const std::string kSeventyDigits(70, '1');
const std::string kTwoHundredLetters(200, 'q');

// An ESC inside an unfinished sequence or string breaks it off and starts anew, so ESC [ 1 2 ESC [
// A is one Up. Ctrl-C is kept even after an ESC or inside a string. An X10 mouse report takes
// three bytes after the M: in the lookalike row they are a backquote, [ and A, and only z is
// typed. The paste brackets, ESC [ 200 ~ and ESC [ 201 ~, give no keys themselves but mark those
// between them; an opening bracket that is broken off marks nothing.
INSTANTIATE_TEST_SUITE_P(Bytes, EveryTerminal, ::testing::Values(
    ReadsCase{"Letters", {"ab7 ,"}, typed(plainKeys("ab7 ,"))},
    ReadsCase{"EnterAndBackspace", {"\r\n\x7f\b"}, typed({keys::enter, keys::enter, keys::backspace, keys::backspace})},
    ReadsCase{"ControlBytesAsThemselves", {std::string("\0\x01\x13", 3)}, typed(plainKeys(std::string("\0\x01\x13", 3)))},
    ReadsCase{"PlainArrowsOfEitherForm", {"\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOB\x1bOC\x1bOD"},
              typed({keys::up, keys::down, keys::right, keys::left, keys::up, keys::down, keys::right, keys::left})},
    ReadsCase{"ModifiedArrowsAreDropped", {"\x1b[1;5Cx\x1b[1;2A \x1bO2Py"}, typed(plainKeys("x y"))},
    ReadsCase{"LoneEsc", {"\x1b"}, typed({keys::esc})},
    ReadsCase{"LettersThenALoneEsc", {"ab\x1b"}, typed({Key::plain('a'), Key::plain('b'), keys::esc})},
    ReadsCase{"EscAfterTheDelayThenALetter", {"\x1b", kDelay, "x"}, typed({keys::esc, Key::plain('x')})},
    ReadsCase{"EscEscIsAltEsc", {"\x1b\x1b"}, {}},
    ReadsCase{"AltX", {"\x1bx"}, typed({kAltX})},
    ReadsCase{"AltShiftX", {"\x1bX"}, typed({kAltX})},
    ReadsCase{"AltLastLetterOfEachRowAndDigits", {"\x1bp\x1bl\x1bm\x1b" "1\x1b" "0"},
              typed({Key::extended(25), Key::extended(38), Key::extended(50), Key::extended(120), Key::extended(129)})},
    ReadsCase{"AltSplitFromItsLetter", {"\x1b", "q"}, typed({Key::extended(16)})},
    ReadsCase{"AltEnterAltSpaceAltCommaGiveNothing", {"\x1b\r\x1b \x1b,z"}, typed(plainKeys("z"))},
    ReadsCase{"AltWithAnArrowGivesNothing", {"\x1b\x1b[A\x1b\x1bOAz"}, typed(plainKeys("z"))},
    ReadsCase{"AltWithAnIntroducerAfterTheDelay", {"\x1bO", kDelay, "\x1bP", kDelay, "\x1b[", kDelay, "z"},
              typed({Key::extended(24), Key::extended(25), Key::plain('z')})},
    ReadsCase{"AltLetterAmongLetters", {"ab\x1bxy"}, typed({Key::plain('a'), Key::plain('b'), kAltX, Key::plain('y')})},
    ReadsCase{"CtrlCCountsAfterAnEsc", {"\x1b\x03"}, typed({Key::plain(3)})},
    ReadsCase{"CutShortCsiAfterTheDelayIsDropped", {"\x1b[1;", kDelay, "z"}, typed(plainKeys("z"))},
    ReadsCase{"CsiBrokenOffByAControlByte", {"\x1b[1\r"}, typed({keys::enter})},
    ReadsCase{"CsiBrokenOffByAnEscThatBeginsAnArrow", {"\x1b[12\x1b[Az"}, typed({keys::up, Key::plain('z')})},
    ReadsCase{"SeventyDigitCsi", {"\x1b[" + kSeventyDigits + "~z"}, typed(plainKeys("z"))},
    ReadsCase{"SeventyDigitCsiWithoutAFinalThenTheDelay", {"\x1b[" + kSeventyDigits, kDelay, "5"}, typed(plainKeys("5"))},
    ReadsCase{"FocusReportsAreDropped", {"\x1b[I\x1b[Oz"}, typed(plainKeys("z"))},
    ReadsCase{"OscToBel", {"a\x1b]0;" + kTwoHundredLetters + "\ab"}, typed(plainKeys("ab"))},
    ReadsCase{"OscToSt", {"\x1b]11;rgb:0000/0000/0000\x1b\\b"}, typed(plainKeys("b"))},
    ReadsCase{"OscEndsAtAnEscThatBeginsAnArrow", {"\x1b]0;x\x1b[A"}, typed({keys::up})},
    ReadsCase{"OscOfUtf8Text", {"\x1b]2;\xc3\xa9\xe2\x95\x90\x1b\\z"}, typed(plainKeys("z"))},
    ReadsCase{"OscCutShortAfterTheDelay", {"\x1b]0;abc", kDelay, "z"}, typed(plainKeys("z"))},
    ReadsCase{"OscCancelled", {"\x1b]0;abc\x18z"}, typed(plainKeys("z"))},
    ReadsCase{"CtrlCInsideAString", {"\x1b]0;ab\x03z"}, typed(plainKeys("\x03z"))},
    ReadsCase{"Dcs", {"\x1bP1$r0;1m\x1b\\z"}, typed(plainKeys("z"))},
    ReadsCase{"DcsOfTwoHundredLetters", {"\x1bP" + kTwoHundredLetters + "\x1b\\z"}, typed(plainKeys("z"))},
    ReadsCase{"Apc", {"\x1b_Gi=1;OK\x1b\\z"}, typed(plainKeys("z"))},
    ReadsCase{"Pm", {"\x1b^private\x1b\\z"}, typed(plainKeys("z"))},
    ReadsCase{"Sos", {"\x1bXstring\x1b\\z"}, typed(plainKeys("z"))},
    ReadsCase{"X10MouseReport", {"a\x1b[M !!b"}, typed(plainKeys("ab"))},
    ReadsCase{"X10MouseReportOfAnEscapeLookalike", {"\x1b[M`[Az"}, typed(plainKeys("z"))},
    ReadsCase{"X10MouseReportCutShort", {"\x1b[M !", kDelay, "z"}, typed(plainKeys("z"))},
    ReadsCase{"X10MouseReportBrokenOffByAnEsc", {"\x1b[M \x1b[Az"}, typed({keys::up, Key::plain('z')})},
    ReadsCase{"SgrMouseReports", {"\x1b[<0;120;40M\x1b[<0;120;40mz"}, typed(plainKeys("z"))},
    ReadsCase{"UrxvtMouseReport", {"\x1b[32;120;40Mz"}, typed(plainKeys("z"))},
    ReadsCase{"PasteIsMarked", {"a\x1b[200~b\rc\x1b[201~d"},
              typed({Key::plain('a')}) + typed({Key::plain('b'), keys::enter, Key::plain('c')}, true) +
                  typed({Key::plain('d')})},
    ReadsCase{"SequencesInsideAPasteAreMarkedToo", {"\x1b[200~\x1b[A\x1b]0;t\a\x1b[201~\x1b[A"},
              typed({keys::up}, true) + typed({keys::up})},
    ReadsCase{"PasteBrokenBracketsAreOnlyTheirOwnCost", {"\x1b[200\x1b[Az"}, typed({keys::up, Key::plain('z')})}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Characters in the charset, and where the charset changes what a mouse
// report is.

struct CharacterCase {
    const char* name;
    // Part of the row, as the same bytes differ by charset: C3 A9 is one key in UTF-8 and, in ISO
    // 8859-1, two characters that code page 437 lacks.
    Charset charset;
    std::vector<std::string> reads;
    std::vector<Key> keys;
    friend void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }
};

class Characters : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(Characters, ComeInTheCharset) {
    const CharacterCase& c = GetParam();
    for (const std::string& term : kTerminals) {
        EXPECT_EQ(keysOf(described(term), c.charset, c.reads), typed(c.keys)) << term;
        if (std::find(c.reads.begin(), c.reads.end(), kDelay) != c.reads.end()) continue;
        std::string bytes;
        for (const std::string& read : c.reads) bytes += read;
        expectAnyCutGives(described(term), c.charset, bytes, typed(c.keys));
    }
}

// A key's code is that of code page 437: E2 95 90 is U+2550 and becomes 205. A broken character
// costs only its own bytes, so C3 before an a still leaves the a. The delay does not touch half a
// character, unlike half an escape sequence: E2 95, pause, 90 is 205 all the same. In mode 1005
// the three places after the M may be wider than a byte: space, C3 80 and C2 A0 are five bytes,
// and qz follows.
INSTANTIATE_TEST_SUITE_P(Charsets, Characters, ::testing::Values(
    CharacterCase{"EAcute", kUtf8, {"\xc3\xa9"}, {Key::plain(130)}},
    CharacterCase{"BoxGlyph", kUtf8, {"\xe2\x95\x90"}, {Key::plain(205)}},
    CharacterCase{"PoundSign", kUtf8, {"\xc2\xa3"}, {Key::plain(156)}},
    CharacterCase{"EuroAndEmojiAreDropped", kUtf8, {"a\xe2\x82\xac\xf0\x9f\x98\x80" "b"}, plainKeys("ab")},
    CharacterCase{"InvalidBytesAreDropped", kUtf8, {"a\xff\x80" "b"}, plainKeys("ab")},
    CharacterCase{"OverlongFormsAreDropped", kUtf8, {"\xc0\xaf\xe0\x80\xaf" "a"}, plainKeys("a")},
    CharacterCase{"SurrogateIsDropped", kUtf8, {"\xed\xa0\x80" "a"}, plainKeys("a")},
    CharacterCase{"BeyondUnicodeIsDropped", kUtf8, {"\xf4\x90\x80\x80\xf5" "a"}, plainKeys("a")},
    CharacterCase{"BrokenCharacterKeepsTheByteAfter", kUtf8, {"\xc3" "a\xe2\x95\xc3\xa9"}, {Key::plain('a'), Key::plain(130)}},
    CharacterCase{"BrokenCharacterKeepsTheEscAfter", kUtf8, {"\xe2\x95\x1b[A"}, {keys::up}},
    CharacterCase{"CharacterCutAcrossTheDelay", kUtf8, {"\xe2\x95", kDelay, "\x90"}, {Key::plain(205)}},
    CharacterCase{"AltWithACharacterGivesNothing", kUtf8, {"\x1b\xc3\xa9z"}, plainKeys("z")},
    CharacterCase{"Latin1EAcuteIsOneByte", kLatin1, {"\xe9"}, {Key::plain(130)}},
    CharacterCase{"Latin1ReadsUtf8AsBytes", kLatin1, {"\xc3\xa9" "a"}, plainKeys("a")},
    CharacterCase{"AsciiDropsEveryHighByte", kAscii, {"\xe9\xe2\x95\x90z"}, plainKeys("z")},
    CharacterCase{"SingleByteCharsetGivesItsCode", kBoxDrawing, {"\xc4\xc5"}, {Key::plain(196)}},
    // Past column 95 the place is a byte from 0x80 up, or, in mode 1005,
    // a UTF-8 character.
    CharacterCase{"X10MouseReportPastColumn95", kLatin1, {"\x1b[M \xa0\xffqz"}, plainKeys("qz")},
    CharacterCase{"X10MouseReportPastColumn95InUtf8", kUtf8, {"\x1b[M \xa0\xffqz"}, plainKeys("qz")},
    CharacterCase{"MouseReportInMode1005", kUtf8, {"\x1b[M \xc3\x80\xc2\xa0qz"}, plainKeys("qz")},
    CharacterCase{"MouseReportInMode1005OneCoordinateWide", kUtf8, {"\x1b[M \xc3\x80!qz"}, plainKeys("qz")},
    CharacterCase{"MouseReportCutInMode1005", kUtf8, {"\x1b[M \xc3", "\x80\xc2", "\xa0q"}, plainKeys("q")}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Sequences and strings of any length, skipped without being kept.

struct LongCase {
    const char* name;
    std::string start;
    // Repeated 100,000 times between start and end. A byte that slips out of the skipping shows up
    // as a key of its own.
    char body;
    std::string end;
    friend void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }
};

class LongSequences : public ::testing::TestWithParam<LongCase> {};

// What is held stays within a fixed limit however long the sequence runs, so the body cannot be
// stored on the way. The keys pile up over all the reads, and the single q at the end shows that
// skipping stops at the right byte.
TEST_P(LongSequences, AreSkippedWholeInBoundedMemory) {
    const LongCase& c = GetParam();
    KeyDecoder decoder(described("xterm-256color"), kUtf8);
    std::vector<TypedKey> keys;
    const std::string body(100'000, c.body);
    const std::string bytes = c.start + body + c.end + "q";
    // Reads of an odd size, so that the cuts fall everywhere.
    for (std::size_t at = 0; at < bytes.size(); at += 61) {
        decoder.decode(std::string_view(bytes).substr(at, 61), keys);
        ASSERT_LE(decoder.heldBytes(), KeyDecoder::kLongestKeyString);
        // True only for a read that ends within the start or the body. There the ending has not
        // come yet, so the decoder must say that it waits; a later read may finish the sequence.
        if (at + 61 <= c.start.size() + body.size()) {
            EXPECT_TRUE(decoder.awaitsRest());
        }
    }
    EXPECT_EQ(keys, typed({Key::plain('q')}));
    EXPECT_FALSE(decoder.awaitsRest());
}

// The CSI and SS3 rows repeat bytes that may stand among parameters, because a letter would end
// the sequence at once. The string rows take other bytes, among them 0xE9, which alone is not
// valid UTF-8 and must still be skipped.
INSTANTIATE_TEST_SUITE_P(Sequences, LongSequences, ::testing::Values(
    LongCase{"CsiParameters", "\x1b[", '1', "~"},
    LongCase{"CsiParametersAndSeparators", "\x1b[", ';', "m"},
    LongCase{"Ss3Parameters", "\x1bO", '2', "P"},
    LongCase{"OscToBel", "\x1b]0;", 'q', "\a"},
    LongCase{"OscToSt", "\x1b]0;", 'q', "\x1b\\"},
    LongCase{"Dcs", "\x1bP", 'q', "\x1b\\"},
    LongCase{"Apc", "\x1b_", 'q', "\x1b\\"},
    LongCase{"Pm", "\x1b^", 'q', "\x1b\\"},
    LongCase{"Sos", "\x1bX", 'q', "\x1b\\"},
    LongCase{"OscOfHighBytes", "\x1b]2;", '\xe9', "\a"}),
    [](const auto& info) { return std::string(info.param.name); });

// A megabyte of arrows, read a buffer at a time: a key string is cut at
// nearly every buffer's end, and all that is kept is that one cut string.
TEST(KeyDecoderReads, AMegabyteOfArrowsABufferAtATime) {
    const std::string arrow = "\x1bOD";
    // Grows by whole arrows of three bytes, so it ends on a complete one: 349,526 arrows, or
    // 1,048,578 bytes.
    std::string paste;
    while (paste.size() < 1024 * 1024) paste += arrow;
    KeyDecoder decoder(described("xterm-256color"), kUtf8);
    std::size_t lefts = 0;
    std::size_t mostHeld = 0;
    std::vector<TypedKey> keys;
    for (std::size_t at = 0; at < paste.size(); at += 4096) {
        // Emptied for each read, so the test counts the arrows without storing them all.
        keys.clear();
        decoder.decode(std::string_view(paste).substr(at, 4096), keys);
        for (const TypedKey& key : keys) lefts += key.key == keys::left;
        mostHeld = std::max(mostHeld, decoder.heldBytes());
    }
    EXPECT_EQ(lefts, paste.size() / arrow.size());
    EXPECT_FALSE(decoder.awaitsRest());
    // 4096 is one more than a multiple of three, so reads end one byte, two bytes and no bytes
    // into an arrow in turn. Two bytes, ESC O, are thus the most that has to wait.
    EXPECT_EQ(mostHeld, arrow.size() - 1);
}

// ---------------------------------------------------------------------------
// The paste's brackets of each terminal.

struct BracketsCase {
    // The enable string turns the marking of pastes on and giveBack turns it off again; both are
    // empty where the terminal has none.
    const char* term;
    std::string enable;
    std::string giveBack;
};

class PasteBracketsOfTerminals : public ::testing::TestWithParam<BracketsCase> {};

TEST_P(PasteBracketsOfTerminals, AreWhereTheTerminalHasThem) {
    const PasteBrackets brackets = pasteBracketsOf(described(GetParam().term));
    EXPECT_EQ(brackets.enable, GetParam().enable);
    EXPECT_EQ(brackets.giveBack, GetParam().giveBack);
}

INSTANTIATE_TEST_SUITE_P(Terminals, PasteBracketsOfTerminals, ::testing::Values(
    // From the description's own capabilities.
    BracketsCase{"xterm-256color", "\x1b[?2004h", "\x1b[?2004l"},
    BracketsCase{"tmux-256color", "\x1b[?2004h", "\x1b[?2004l"},
    // Of the xterm family by its second screen.
    BracketsCase{"screen", "\x1b[?2004h", "\x1b[?2004l"},
    BracketsCase{"rxvt-unicode-256color", "\x1b[?2004h", "\x1b[?2004l"},
    BracketsCase{"linux", "", ""},
    BracketsCase{"vt100", "", ""},
    BracketsCase{"vt220", "", ""},
    BracketsCase{"ansi", "", ""}),
    [](const auto& info) {
        // A gtest name may hold only letters, digits and underscores, so xterm-256color becomes
        // xterm256color.
        std::string term = info.param.term;
        std::erase(term, '-');
        return term;
    });

// ---------------------------------------------------------------------------
// The type-ahead: the keys the game has not taken yet.

using Clock = std::chrono::steady_clock;
// Times are counted from the clock's epoch and handed in, so the tests neither wait nor depend on
// how fast they run.
const Clock::time_point kStart{};
constexpr auto kMs = std::chrono::milliseconds(1);

std::vector<Key> taken(TypeAhead& typeAhead) {
    std::vector<Key> keys;
    while (const std::optional<Key> key = typeAhead.take()) keys.push_back(*key);
    return keys;
}

// One read: the keys that came at that moment.
struct Read {
    int atMs;
    std::vector<TypedKey> keys;
};

struct TypeAheadCase {
    const char* name;
    // Whether a line of text is being read, the state in which pasted characters are kept.
    bool lineInput;
    std::vector<Read> reads;
    std::vector<Key> keys;
    friend void PrintTo(const TypeAheadCase& c, std::ostream* os) { *os << c.name; }
};

class TypeAheadReads : public ::testing::TestWithParam<TypeAheadCase> {};

// The line state is set before the first key is added, and arrived is called once for a read,
// before its keys, since the gap between reads decides whether a burst has ended.
TEST_P(TypeAheadReads, KeepTheKeysTheGameCanTake) {
    const TypeAheadCase& c = GetParam();
    TypeAhead typeAhead;
    typeAhead.setLineInput(c.lineInput);
    for (const Read& read : c.reads) {
        typeAhead.arrived(kStart + read.atMs * kMs);
        for (const TypedKey& key : read.keys) typeAhead.add(key);
    }
    EXPECT_EQ(taken(typeAhead), c.keys);
    EXPECT_FALSE(typeAhead.interrupted());
}

std::vector<TypedKey> repeated(std::string_view text, int times, bool pasted = false) {
    std::vector<TypedKey> keys;
    for (int i = 0; i < times; ++i) keys = keys + typed(plainKeys(text), pasted);
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Key> k32Letters = plainKeys("abcdabcdabcdabcdabcdabcdabcdabcd");
constexpr bool kLine = true;
constexpr bool kNoLine = false;

// With 28 keys held, wxyz fills the last four of the 32 places and the exclamation mark finds
// none. A paste outside a line is dropped and does not count as a burst, so the Enter one
// millisecond later is kept. In a line the paste's letters are kept but not its Enter, backspace
// or Esc. Typed keys get in even after a long paste, which gives way to them: with Enter 31 z are
// left, with ab 30.
INSTANTIATE_TEST_SUITE_P(Bursts, TypeAheadReads, ::testing::Values(
    TypeAheadCase{"AFewKeysAllKept", kNoLine, {{0, repeated("abc", 1)}}, plainKeys("abc")},
    TypeAheadCase{"ABurstKeepsTheFirstKeys", kNoLine, {{0, repeated("abcd", 1000)}}, k32Letters},
    TypeAheadCase{"TheRestOfTheBurstIsDropped", kNoLine,
                  {{0, repeated("abcd", 10)}, {5, repeated("x", 1)}, {10, repeated("y", 1)}, {29, repeated("z", 1)}},
                  k32Letters},
    TypeAheadCase{"KeysBeforeTheTypeAheadFillsAreKept", kNoLine,
                  {{0, repeated("abcd", 7)}, {1, repeated("wxyz", 1)}, {2, repeated("!", 1)}},
                  plainKeys("abcdabcdabcdabcdabcdabcdabcdwxyz")},
    TypeAheadCase{"APasteOutsideALineIsDropped", kNoLine,
                  {{0, repeated("ab\r5", 100, true)}, {1, repeated("\r", 1)}}, {keys::enter}},
    TypeAheadCase{"APasteInALineKeepsItsCharacters", kLine,
                  {{0, repeated("ab\r\b\x1b", 2, true) + repeated("c", 1)}}, plainKeys("ababc")},
    TypeAheadCase{"ALongPasteInALineThenEnter", kLine,
                  {{0, repeated("z", 5000, true)}, {0, repeated("\r", 1)}},
                  std::vector<Key>(31, Key::plain('z')) + std::vector<Key>{keys::enter}},
    TypeAheadCase{"APasteNeverStartsABurst", kLine,
                  {{0, repeated("z", 5000, true)}, {1, repeated("ab", 1)}},
                  std::vector<Key>(30, Key::plain('z')) + plainKeys("ab")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TypeAhead, AKeyAfterAPauseEndsTheDroppedBurst) {
    TypeAhead typeAhead;
    typeAhead.arrived(kStart);
    // Forty keys in one read fill the 32 places and start the dropping. The x comes 19 ms after
    // that read and still belongs to the burst; the Enter comes 20 ms after the x, which is long
    // enough to be a pause.
    for (const TypedKey& key : repeated("abcd", 10)) typeAhead.add(key);
    EXPECT_TRUE(typeAhead.dropping());
    EXPECT_EQ(taken(typeAhead), k32Letters);
    // The burst goes on with a gap shorter than a typist's pause: dropped,
    // though there is room again.
    typeAhead.arrived(kStart + 19 * kMs);
    typeAhead.add({Key::plain('x')});
    EXPECT_TRUE(typeAhead.empty());
    // After the pause the next key is answered.
    typeAhead.arrived(kStart + 39 * kMs);
    typeAhead.add({keys::enter});
    EXPECT_FALSE(typeAhead.dropping());
    EXPECT_EQ(taken(typeAhead), std::vector<Key>{keys::enter});
}

// The typed c stands between two pastes and keeps its place in the order. Then d and e are left,
// and once the line state is off take must give nothing for them.
TEST(TypeAhead, PastedKeysTakenOnlyWhileTheLineIsRead) {
    TypeAhead typeAhead;
    typeAhead.setLineInput(true);
    for (const TypedKey& key : repeated("ab", 1, true) + repeated("c", 1) + repeated("de", 1, true)) typeAhead.add(key);
    EXPECT_EQ(typeAhead.take(), Key::plain('a'));
    EXPECT_EQ(typeAhead.take(), Key::plain('b'));
    EXPECT_EQ(typeAhead.take(), Key::plain('c'));
    // The line is done: what is left of the paste is not for the next screen.
    typeAhead.setLineInput(false);
    EXPECT_EQ(typeAhead.take(), std::nullopt);
}

// The last 68 of the hundred a's find no place, yet the Ctrl-C that follows in the same read must
// be noticed. So interrupted does not depend on there being room among the keys.
TEST(TypeAhead, CtrlCCountsEvenWhenTheKeysAreFull) {
    TypeAhead typeAhead;
    typeAhead.arrived(kStart);
    for (const TypedKey& key : repeated("a", 100) + repeated("\x03", 1)) typeAhead.add(key);
    EXPECT_TRUE(typeAhead.interrupted());
    EXPECT_TRUE(typeAhead.full());
}

}  // namespace
}  // namespace trelk
