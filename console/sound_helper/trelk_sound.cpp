// trelk-sound: the process that plays the game's sounds. The game starts it
// where a sound output may exist, with the read end of a pipe as descriptor
// 3 and /dev/null for the standard ones, and sends it tones (see
// console/sound_message.h). It loads SDL2, opens the default device, and
// plays what comes until the pipe ends or brings anything malformed; a
// helper without a device just ends, and the game then plays silent. The
// sound library's libraries, threads and faults stay out of the game.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/sound_helper/sdl_audio.h"
#include "console/sound_message.h"
#include "console/sound_player.h"

namespace {

using namespace trelk;

constexpr int kPipe = 3;

// SDL's messages (the disk driver announces itself, drivers report failures)
// are dropped, though standard error goes nowhere anyway.
void dropLog(void*, int, SDL_LogPriority, const char*) {}

// The open SDL device, paused whenever its queue is empty. A paused SDL
// device still wakes its thread at every buffer period to hand it silence;
// holding the device's lock as well parks that thread until the lock is let
// go, so a silent helper costs no wake-up at all, and the first sound after
// the silence starts at once.
class SdlDevice final : public SoundDevice {
public:
    SdlDevice(const sdl::AudioLibrary& sdl, SDL_AudioDeviceID device) : sdl_(sdl), device_(device) {
        sdl_.lockAudioDevice(device_);   // SDL opens a device paused
    }
    ~SdlDevice() override {
        sdl_.clearQueuedAudio(device_);
        if (sounding_) hush();
        // Closing joins SDL's thread, which must get past the lock to end.
        sdl_.unlockAudioDevice(device_);
        sdl_.closeAudioDevice(device_);
    }
    SdlDevice(const SdlDevice&) = delete;
    SdlDevice& operator=(const SdlDevice&) = delete;

    long queuedSamples() const override {
        return static_cast<long>(sdl_.getQueuedAudioSize(device_) / sizeof(std::int16_t));
    }
    void queue(std::span<const std::int16_t> samples) override {
        sdl_.queueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes()));
    }
    void clear() override { sdl_.clearQueuedAudio(device_); }
    void sound() override {
        sdl_.pauseAudioDevice(device_, 0);
        sdl_.unlockAudioDevice(device_);
        sounding_ = true;
    }
    void hush() override {
        sdl_.lockAudioDevice(device_);
        sdl_.pauseAudioDevice(device_, 1);
        sounding_ = false;
    }

private:
    const sdl::AudioLibrary& sdl_;
    SDL_AudioDeviceID device_;
    bool sounding_ = false;
};

enum class Read { Some, Nothing, End };

// One read of the pipe into the decoder. The end of the pipe, a read error
// and a malformed stream all end the helper.
Read readPipe(SoundMessageDecoder& decoder, std::vector<SoundMessage>& messages) {
    std::uint8_t bytes[4096];
    const ssize_t got = ::read(kPipe, bytes, sizeof bytes);
    if (got < 0) return errno == EAGAIN || errno == EINTR ? Read::Nothing : Read::End;
    if (got == 0) return Read::End;
    messages = decoder.feed(std::span(bytes, static_cast<std::size_t>(got)));
    return decoder.broken() ? Read::End : Read::Some;
}

void play(SoundDevice& device) {
    SoundMessageDecoder decoder;
    std::vector<SoundMessage> messages;
    // What the game sent while the device was opening is dropped: a sound
    // would only play late, after the moment it belonged to.
    for (;;) {
        const Read read = readPipe(decoder, messages);
        if (read == Read::End) return;
        if (read == Read::Nothing) break;
    }
    SoundPlayer player(device);
    std::optional<std::chrono::nanoseconds> wait;
    for (;;) {
        pollfd pipe{kPipe, POLLIN, 0};
        const int timeout =
            wait ? static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*wait).count()) : -1;
        const int ready = ::poll(&pipe, 1, timeout);
        if (ready < 0 && errno != EINTR) return;
        messages.clear();
        if (ready > 0 && readPipe(decoder, messages) == Read::End) return;
        wait = player.play(messages);
    }
}

}  // namespace

int main() {
    // Should the game end without closing the pipe's end in time (it never
    // waits for the helper), the helper goes with it, even from inside SDL.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    struct stat pipe {};
    if (::fstat(kPipe, &pipe) != 0 || !S_ISFIFO(pipe.st_mode)) return 2;
    // The drain at the start reads what is there without waiting.
    const int flags = ::fcntl(kPipe, F_GETFL);
    if (flags < 0 || ::fcntl(kPipe, F_SETFL, flags | O_NONBLOCK) != 0) return 2;

    sdl::AudioLibrary sdl;
    if (!sdl.load(sdl::kLibraryName)) return 1;
    sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.logSetOutputFunction(dropLog, nullptr);
    if (sdl.initSubSystem(SDL_INIT_AUDIO) != 0) {
        sdl.quit();
        return 1;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = SoundPlayer::kBufferSamples;
    wanted.callback = nullptr;   // SDL's own queue feeds the device
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        sdl.quitSubSystem(SDL_INIT_AUDIO);
        sdl.quit();
        return 1;
    }
    {
        SdlDevice output(sdl, device);
        play(output);
    }
    sdl.quitSubSystem(SDL_INIT_AUDIO);
    sdl.quit();
    return 0;
}
