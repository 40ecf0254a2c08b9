/*
 * Exercises the byte stream that carries sound commands, in both directions. The append functions
 * write fixed-size records, a greeting first and then tones and stops, and SoundMessageDecoder
 * turns the bytes back into messages. The decoder keeps an unfinished record between calls to
 * feed, so the tests check its pending count and its broken flag as well as the messages. Faulty
 * streams are made by writing a good one and then cutting it, changing a byte or giving a tone bad
 * values.
 */
#include "console/sound_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace trelk {
namespace {

SoundMessage tone(float hertz, double seconds) { return {SoundCommand::Tone, {hertz, seconds}}; }
const SoundMessage kStop{SoundCommand::Stop, {}};

// A stream as the game writes it.
SoundBytes stream(const std::vector<SoundMessage>& messages) {
    SoundBytes bytes;
    appendGreeting(bytes);
    for (const SoundMessage& message : messages) {
        if (message.command == SoundCommand::Stop) appendStop(bytes);
        else appendTone(bytes, message.tone);
    }
    return bytes;
}

// One decoder sees all the pieces, so a record cut in two has to survive between calls. The piece
// size must be above zero, or the loop would not advance.
std::vector<SoundMessage> decodeInPieces(const SoundBytes& bytes, std::size_t piece) {
    SoundMessageDecoder decoder;
    std::vector<SoundMessage> all;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t size = std::min(piece, bytes.size() - at);
        const std::vector<SoundMessage> some = decoder.feed(std::span(bytes).subspan(at, size));
        all.insert(all.end(), some.begin(), some.end());
    }
    EXPECT_FALSE(decoder.broken());
    EXPECT_EQ(decoder.pending(), 0u);
    return all;
}

// Whatever pieces the pipe hands over, the messages come out whole and in
// order: the silence of a rest, the shortest and longest lengths, a stop.
TEST(SoundMessage, ComesOutAsItWentInWhateverThePieces) {
    const std::vector<SoundMessage> sent = {tone(100, 1 / 18.2), tone(0, 0.25), kStop, tone(32767, 1e-6),
                                            tone(261.6256f, kLongestSoundSeconds), tone(440, 0.5)};
    const SoundBytes bytes = stream(sent);
    // One record more than the messages, for the greeting: 7 * 16 = 112 bytes.
    ASSERT_EQ(bytes.size(), (sent.size() + 1) * kSoundRecordBytes);
    // Single bytes split every field, 7 does not divide 16 and so moves the cut from record to
    // record, one record keeps the cuts aligned, and one byte more always carries over part of the
    // next.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, kSoundRecordBytes, kSoundRecordBytes + 1, bytes.size()})
        EXPECT_EQ(decodeInPieces(bytes, piece), sent) << "in pieces of " << piece;
}

// The format on the wire, byte for byte: another build of the game or the
// helper must read it the same.
TEST(SoundMessage, RecordsAreLittleEndianWithZeroPadding) {
    SoundBytes bytes;
    appendGreeting(bytes);
    appendTone(bytes, {1.0f, 2.0});
    appendStop(bytes);
    // Three records of 16 bytes, each starting with its kind: 1 greeting, 2 tone, 3 stop. The
    // float 1.0 is 0x3f800000 and sits at offset 4; the double 2.0 is 0x4000000000000000 and sits
    // at offset 8, both low byte first.
    const SoundBytes want = {
        1, 0, 0, 0, 1, 0, 0, 0, 'T', 'R', 'E', 'L', 'K', 'S', 'N', 'D',
        2, 0, 0, 0, 0x00, 0x00, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0x00, 0x40,
        3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes, want);
}

// What a malformed stream yields: the messages before the fault, and then
// nothing, however much follows.
struct MalformedCase {
    const char* name;
    std::function<SoundBytes()> bytes;
    std::size_t decoded;   // messages before the fault
    bool broken;
    std::size_t pending = 0;
};

// Works on its own copy. Record 0 is the greeting, so index 2 with offset 3 changes byte 35,
// inside the second message.
SoundBytes withRecord(SoundBytes bytes, std::size_t index, std::size_t offset, std::uint8_t value) {
    bytes.at(index * kSoundRecordBytes + offset) = value;
    return bytes;
}

// The good tone in front proves that messages before the fault still come out, which is why the
// rows built on this expect exactly one.
SoundBytes rawTone(float hertz, double seconds) {
    SoundBytes bytes;
    appendGreeting(bytes);
    appendTone(bytes, {440, 0.1});
    appendTone(bytes, {hertz, seconds});
    appendTone(bytes, {440, 0.1});   // never reached
    return bytes;
}

class MalformedStream : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedStream, StopsAtTheFault) {
    const SoundBytes bytes = GetParam().bytes();
    SoundMessageDecoder decoder;
    EXPECT_EQ(decoder.feed(bytes).size(), GetParam().decoded);
    EXPECT_EQ(decoder.broken(), GetParam().broken);
    EXPECT_EQ(decoder.pending(), GetParam().pending);
    if (GetParam().broken) {
        // Even a well-formed stream with its own greeting does not revive a broken decoder.
        EXPECT_TRUE(decoder.feed(stream({tone(440, 1)})).empty()) << "went on after the fault";
        EXPECT_TRUE(decoder.broken());
    }
}

// NaN makes every ordering comparison false, so a range check written as "reject if below zero"
// would let it through; it needs rows of its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A cut-off stream is not a fault, only unfinished: TruncatedTone loses one byte of its 48, so the
// first tone comes out and 15 bytes stay pending. In the broken rows nothing stays pending.
// BeyondTheLongest goes just past a limit that is itself accepted.
INSTANTIATE_TEST_SUITE_P(Stream, MalformedStream, ::testing::Values(
    MalformedCase{"Empty", [] { return SoundBytes{}; }, 0, false},
    MalformedCase{"TruncatedGreeting", [] { SoundBytes b = stream({}); b.resize(9); return b; }, 0, false, 9},
    MalformedCase{"TruncatedTone", [] { SoundBytes b = stream({tone(100, 1), tone(200, 1)}); b.pop_back(); return b; },
                  1, false, kSoundRecordBytes - 1},
    MalformedCase{"NoGreeting", [] { SoundBytes b; appendTone(b, {440, 1}); return b; }, 0, true},
    MalformedCase{"OtherVersion", [] { return withRecord(stream({tone(440, 1)}), 0, 4, 2); }, 0, true},
    MalformedCase{"OtherMagic", [] { return withRecord(stream({tone(440, 1)}), 0, 15, 'd'); }, 0, true},
    MalformedCase{"SecondGreeting", [] { SoundBytes b = stream({tone(440, 1)}); appendGreeting(b); return b; }, 1, true},
    MalformedCase{"UnknownKind", [] { return withRecord(stream({tone(440, 1), tone(440, 1)}), 2, 0, 9); }, 1, true},
    MalformedCase{"KindZero", [] { return withRecord(stream({tone(440, 1), tone(440, 1)}), 2, 0, 0); }, 1, true},
    MalformedCase{"PaddingSet", [] { return withRecord(stream({tone(440, 1), tone(440, 1)}), 2, 3, 1); }, 1, true},
    MalformedCase{"StopWithPayload", [] { return withRecord(stream({tone(440, 1), kStop}), 2, 8, 1); }, 1, true},
    MalformedCase{"NegativeHertz", [] { return rawTone(-1, 1); }, 1, true},
    MalformedCase{"NaNHertz", [] { return rawTone(kNaN, 1); }, 1, true},
    MalformedCase{"InfiniteHertz", [] { return rawTone(kInfinity, 1); }, 1, true},
    MalformedCase{"ZeroSeconds", [] { return rawTone(440, 0); }, 1, true},
    MalformedCase{"NegativeSeconds", [] { return rawTone(440, -0.5); }, 1, true},
    MalformedCase{"NaNSeconds", [] { return rawTone(440, std::nan("")); }, 1, true},
    MalformedCase{"BeyondTheLongest", [] { return rawTone(440, kLongestSoundSeconds * 1.01); }, 1, true},
    MalformedCase{"InfiniteSeconds", [] { return rawTone(440, INFINITY); }, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelk
