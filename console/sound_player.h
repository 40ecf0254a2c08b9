#pragma once
// The sound helper's side of the pipe, without the sound library: the
// messages from the game are rendered by the synthesiser and queued on a
// device that runs only while its queue holds sound. The helper's own loop
// reads the pipe, waits, and drives a real device through this.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "console/sound_message.h"
#include "console/sound_synth.h"

namespace trelk {

// An audio device with a queue of its own, fed at kSampleRate, mono 16-bit.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual long queuedSamples() const = 0;
    virtual void queue(std::span<const std::int16_t> samples) = 0;
    virtual void clear() = 0;   // drops its queue
    virtual void sound() = 0;   // starts playing (from paused)
    virtual void hush() = 0;    // pauses: a paused device costs no wake-up
};

class SoundPlayer {
public:
    explicit SoundPlayer(SoundDevice& device) : device_(device) {}

    // Acts on the messages in order, then starts or pauses the device. The
    // answer is how long until the queue should have played out, give or
    // take a buffer, when the caller is to call again (with no messages),
    // or nothing while the device is paused with nothing to play.
    std::optional<std::chrono::nanoseconds> play(std::span<const SoundMessage> messages);

    bool sounding() const { return sounding_; }
    int resumes() const { return resumes_; }   // how often it went from paused to sounding

    // The device's buffer: about 11 ms, so that a row tone starts with its row.
    static constexpr int kBufferSamples = 512;

private:
    void queue(std::span<const SoundEvent> events);

    SoundDevice& device_;
    SoundSynth synth_;
    bool sounding_ = false;
    int resumes_ = 0;
};

}  // namespace trelk
