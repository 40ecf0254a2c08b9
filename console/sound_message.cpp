/*
 * Packs sound commands into 16-byte records and unpacks them from a byte stream that may be cut
 * anywhere. A record is a kind byte, three zero bytes, a 32-bit word and a 64-bit word. The
 * decoder takes a greeting with the right version and magic before it accepts tones and stops; a
 * record that does not fit breaks the stream, and feed then ignores the remaining bytes.
 */
#include "console/sound_message.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace trelk {

namespace {

enum Kind : std::uint8_t { kGreeting = 1, kTone = 2, kStop = 3 };
constexpr char kMagic[] = "TRELKSND";

void appendRecord(SoundBytes& out, Kind kind, std::uint32_t word, std::uint64_t wide) {
    out.push_back(kind);
    out.insert(out.end(), 3, 0);
    // Shifting sends the low byte first whatever the host's byte order: 0x01020304 goes out as 04
    // 03 02 01.
    for (int byte = 0; byte < 4; ++byte) out.push_back(static_cast<std::uint8_t>(word >> (8 * byte)));
    for (int byte = 0; byte < 8; ++byte) out.push_back(static_cast<std::uint8_t>(wide >> (8 * byte)));
}

std::uint64_t littleEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int byte = count - 1; byte >= 0; --byte) value = value << 8 | bytes[byte];
    return value;
}

std::uint64_t magicWord() {
    // Eight letters fill the word; the terminating zero is left out.
    return littleEndian(reinterpret_cast<const std::uint8_t*>(kMagic), 8);
}

}  // namespace

void appendGreeting(SoundBytes& out) { appendRecord(out, kGreeting, kSoundMessageVersion, magicWord()); }

void appendTone(SoundBytes& out, const SoundEvent& tone) {
    // The bit patterns travel, not converted numbers, so the decoder gets back exactly the same
    // values.
    appendRecord(out, kTone, std::bit_cast<std::uint32_t>(tone.hertz), std::bit_cast<std::uint64_t>(tone.seconds));
}

void appendStop(SoundBytes& out) { appendRecord(out, kStop, 0, 0); }

std::vector<SoundMessage> SoundMessageDecoder::feed(std::span<const std::uint8_t> bytes) {
    std::vector<SoundMessage> out;
    while (!bytes.empty() && state_ != State::Broken) {
        // A record may arrive in pieces: with 10 bytes held and 20 given, 6 complete it and the
        // next round keeps the other 14.
        const std::size_t taken = std::min(bytes.size(), kSoundRecordBytes - filled_);
        std::memcpy(record_ + filled_, bytes.data(), taken);
        filled_ += taken;
        bytes = bytes.subspan(taken);
        if (filled_ == kSoundRecordBytes) {
            decode(out);
            filled_ = 0;
        }
    }
    return out;
}

void SoundMessageDecoder::decode(std::vector<SoundMessage>& out) {
    const auto kind = record_[0];
    const std::uint32_t word = static_cast<std::uint32_t>(littleEndian(record_ + 4, 4));
    const std::uint64_t wide = littleEndian(record_ + 8, 8);
    const bool padded = record_[1] == 0 && record_[2] == 0 && record_[3] == 0;
    if (!padded) {
        state_ = State::Broken;
        return;
    }
    if (state_ == State::Greeting) {
        state_ = kind == kGreeting && word == kSoundMessageVersion && wide == magicWord() ? State::Messages
                                                                                           : State::Broken;
        return;
    }
    if (kind == kStop && word == 0 && wide == 0) {
        out.push_back({SoundCommand::Stop, {}});
        return;
    }
    if (kind == kTone) {
        const SoundEvent tone{std::bit_cast<float>(word), std::bit_cast<double>(wide)};
        // NaN fails every comparison, an infinite length the bound.
        if (std::isfinite(tone.hertz) && tone.hertz >= 0 && tone.seconds > 0 && tone.seconds <= kLongestSoundSeconds) {
            out.push_back({SoundCommand::Tone, tone});
            return;
        }
    }
    // Reached by an unknown kind, a second greeting, a stop with a non-zero payload and a tone
    // outside the limits.
    state_ = State::Broken;
}

}  // namespace trelk
