/*
 * Turns batches of sound commands into samples on the device's queue and decides when the device
 * runs. Each call renders whatever the synthesiser holds, so waiting sound sits in the device
 * alone. The device is then started or paused by whether samples remain there.
 */
#include "console/sound_player.h"

#include <vector>

namespace trelk {

namespace {

std::chrono::nanoseconds playingTime(long samples) {
    // Converted to double first: whole-number division would make 24000 samples 0 s, not 0.5 s.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(static_cast<double>(samples) / kSampleRate));
}

}  // namespace

void SoundPlayer::queue(std::span<const SoundEvent> events) {
    if (events.empty()) return;
    // The synthesiser was emptied by the last render, so the device's samples go in as backlog to
    // count towards the queue limit.
    synth_.enqueue(events, device_.queuedSamples());
    std::vector<std::int16_t> samples(static_cast<std::size_t>(synth_.queuedSamples()));
    synth_.render(samples);
    // Out of memory the sound is lost, and the game goes on.
    if (!samples.empty()) device_.queue(samples);
}

std::optional<std::chrono::nanoseconds> SoundPlayer::play(std::span<const SoundMessage> messages) {
    // The tones between two stops are rendered together, in one piece.
    std::vector<SoundEvent> tones;
    for (const SoundMessage& message : messages) {
        switch (message.command) {
        case SoundCommand::Tone:
            tones.push_back(message.tone);
            break;
        case SoundCommand::Stop:
            tones.clear();
            device_.clear();
            break;
        }
    }
    queue(tones);
    const long queued = device_.queuedSamples();
    if (queued > 0) {
        if (!sounding_) {
            device_.sound();
            sounding_ = true;
            ++resumes_;
        }
        return playingTime(queued) + playingTime(kBufferSamples);
    }
    if (sounding_) {
        device_.hush();
        sounding_ = false;
    }
    return std::nullopt;
}

}  // namespace trelk
