#pragma once
// What the game sends the sound helper, the separate process that holds the
// sound library: a stream of fixed records of 16 bytes over a pipe. A write
// of whole records of at most PIPE_BUF bytes is never split, so a record
// never arrives torn, and the game can drop what does not fit at once.
//
//   byte 0      the kind: 1 greeting, 2 tone, 3 stop
//   bytes 1-3   zero
//   bytes 4-7   greeting: the format's version; tone: the hertz (float, IEEE bits)
//   bytes 8-15  greeting: "TRELKSND"; tone: the seconds (double, IEEE bits)
//
// Numbers are little-endian. The stream opens with one greeting; a tone
// queues a square wave (silence at 0 Hz), a stop drops everything queued.
// The helper reads the pipe as outside input: anything else ends the stream.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/sound_synth.h"

namespace trelk {

inline constexpr std::uint32_t kSoundMessageVersion = 1;
inline constexpr std::size_t kSoundRecordBytes = 16;
// The longest sound a tone may ask for: the speaker's longest tone, an hour.
inline constexpr double kLongestSoundSeconds = 3601.0;

enum class SoundCommand { Tone, Stop };

struct SoundMessage {
    SoundCommand command = SoundCommand::Tone;
    SoundEvent tone;   // for a tone
    bool operator==(const SoundMessage&) const = default;
};

using SoundBytes = std::vector<std::uint8_t>;

void appendGreeting(SoundBytes& out);
void appendTone(SoundBytes& out, const SoundEvent& tone);
void appendStop(SoundBytes& out);

// Turns the bytes as they come, in pieces of any size, into messages.
class SoundMessageDecoder {
public:
    // The messages completed by these bytes, in order. The first malformed
    // record (a missing or wrong greeting, an unknown kind, bytes that should
    // be zero, a tone that is no number or out of range) breaks the stream:
    // nothing from it on is decoded.
    std::vector<SoundMessage> feed(std::span<const std::uint8_t> bytes);
    bool broken() const { return state_ == State::Broken; }
    // Bytes of a record still waiting for the rest of it.
    std::size_t pending() const { return filled_; }

private:
    enum class State { Greeting, Messages, Broken };
    void decode(std::vector<SoundMessage>& out);

    State state_ = State::Greeting;
    std::uint8_t record_[kSoundRecordBytes]{};
    std::size_t filled_ = 0;
};

}  // namespace trelk
