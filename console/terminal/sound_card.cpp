#include "console/terminal/sound_card.h"

#include <span>

#include "console/sound_synth.h"
#include "console/terminal/sdl_audio.h"

namespace trelk {

namespace {

// SDL's messages (the disk driver announces itself, drivers report failures)
// would land on the game's screen; they are dropped.
void dropLog(void*, int, int, const char*) {}

void fillBuffer(void* userdata, std::uint8_t* stream, int length) {
    auto* speaker = static_cast<SynthSpeaker*>(userdata);
    speaker->render(std::span(reinterpret_cast<std::int16_t*>(stream),
                              static_cast<std::size_t>(length) / sizeof(std::int16_t)));
}

}  // namespace

SoundCard::SoundCard(std::string library) : thread_([this, library] { run(library); }) {}

SoundCard::~SoundCard() {
    speaker_.stop();
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::chrono::milliseconds SoundCard::tone(float hertz, float ticks) { return speaker_.tone(hertz, ticks); }

std::chrono::milliseconds SoundCard::playTune(std::string_view macro) { return speaker_.playTune(macro); }

void SoundCard::stop() { speaker_.stop(); }

SoundCard::State SoundCard::waitUntilSettled() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Starting; });
    return state_;
}

void SoundCard::settle(State state) {
    {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    changed_.notify_all();
}

// Every SDL call happens here, on the audio thread, from loading to quitting.
// The library stays mapped after use: SDL may leave helper threads of its
// drivers winding down, and the process is about to end anyway.
void SoundCard::run(const std::string& library) {
    sdl::AudioLibrary sdl;
    if (!sdl.load(library.c_str())) return settle(State::Silent);
    sdl.setHint(sdl::kHintNoSignalHandlers, "1");   // Ctrl-C stays the console's
    sdl.logSetOutputFunction(dropLog, nullptr);
    if (sdl.initSubSystem(sdl::kInitAudio) != 0) {
        sdl.quit();   // frees the hints and the log setting
        return settle(State::Silent);
    }

    sdl::AudioSpec wanted;
    wanted.freq = kSampleRate;
    wanted.format = sdl::kAudioS16System;
    wanted.channels = 1;
    wanted.samples = 512;   // about 11 ms: a row tone starts with its row
    wanted.callback = fillBuffer;
    wanted.userdata = &speaker_;
    sdl::AudioSpec obtained;
    const sdl::AudioDeviceId device = sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        sdl.quitSubSystem(sdl::kInitAudio);
        sdl.quit();
        return settle(State::Silent);
    }
    speaker_.setAudible(true);
    sdl.pauseAudioDevice(device, 0);
    settle(State::Playing);

    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return closing_; });
    }
    speaker_.setAudible(false);
    sdl.closeAudioDevice(device);
    sdl.quitSubSystem(sdl::kInitAudio);
    sdl.quit();
}

std::unique_ptr<Speaker> openSoundCard() { return std::make_unique<SoundCard>(); }

}  // namespace trelk
