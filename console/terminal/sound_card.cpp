#include "console/terminal/sound_card.h"

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

#include "console/sound_output.h"
#include "console/sound_speaker.h"
#include "console/sound_synth.h"
#include "console/terminal/sdl_audio.h"

namespace trelk {

struct SoundCard::Shared {
    SynthSpeaker speaker;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Status status;

    void publish(const Status& now) {
        {
            std::lock_guard lock(mutex);
            status = now;
        }
        changed.notify_all();
    }
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBufferSamples = 512;   // about 11 ms: a row tone starts with its row

// SDL keeps global state: one card at a time may use it. A card's thread
// that is still closing its device (its card is gone) holds the next back.
// Never destroyed, since a sound thread may still hold it as the process ends.
std::mutex& sdlInUse() {
    static std::mutex& inUse = *new std::mutex;
    return inUse;
}

// SDL's messages (the disk driver announces itself, drivers report failures)
// would land on the game's screen; they are dropped.
void dropLog(void*, int, SDL_LogPriority, const char*) {}

Clock::duration playingTime(long samples) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(samples) / kSampleRate));
}

// The open device, paused whenever its queue is empty. A paused SDL device
// still wakes its thread at every buffer period to hand it silence; holding
// the device's lock as well parks that thread until the lock is let go, so
// a silent card costs no wake-up at all, and the first sound after the
// silence starts at once.
class Output {
public:
    Output(const sdl::AudioLibrary& sdl, SDL_AudioDeviceID device) : sdl_(sdl), device_(device) {
        sdl_.lockAudioDevice(device_);   // SDL opens a device paused
    }
    ~Output() {
        sdl_.clearQueuedAudio(device_);
        hush();
        // Closing joins SDL's thread, which must get past the lock to end.
        sdl_.unlockAudioDevice(device_);
        sdl_.closeAudioDevice(device_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void sound() {
        if (sounding_) return;
        sdl_.pauseAudioDevice(device_, 0);
        sdl_.unlockAudioDevice(device_);
        sounding_ = true;
        ++resumes_;
    }
    void hush() {
        if (!sounding_) return;
        sdl_.lockAudioDevice(device_);
        sdl_.pauseAudioDevice(device_, 1);
        sounding_ = false;
    }
    long queuedSamples() const {
        return static_cast<long>(sdl_.getQueuedAudioSize(device_) / sizeof(std::int16_t));
    }
    void queue(const std::vector<std::int16_t>& samples) {
        // Out of memory the sound is lost, and the game goes on.
        if (!samples.empty())
            sdl_.queueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof(std::int16_t)));
    }
    void clear() { sdl_.clearQueuedAudio(device_); }
    bool sounding() const { return sounding_; }
    int resumes() const { return resumes_; }

private:
    const sdl::AudioLibrary& sdl_;
    SDL_AudioDeviceID device_;
    bool sounding_ = false;
    int resumes_ = 0;
};

// Plays what the game thread posts until the card closes: each request's
// sounds are rendered whole and queued; the device sounds while the queue
// holds anything and is paused again once it has played out.
void playPosted(SoundCard::Shared& shared, Output& output) {
    SoundSynth synth;
    std::optional<Clock::time_point> drained;   // when the queue should have played out
    const auto period = playingTime(kBufferSamples);
    for (;;) {
        SynthSpeaker::Work work = shared.speaker.takeWork(drained);
        if (work.drop) output.clear();
        if (work.closing) return;
        if (!work.events.empty()) {
            synth.enqueue(work.events, output.queuedSamples());
            std::vector<std::int16_t> samples(static_cast<std::size_t>(synth.queuedSamples()));
            synth.render(samples);
            output.queue(samples);
        }
        const long queued = output.queuedSamples();
        if (queued > 0) {
            output.sound();
            // Looked at again once it should be over, give or take a buffer.
            drained = Clock::now() + playingTime(queued) + period;
        } else {
            output.hush();
            drained.reset();
        }
        shared.publish({SoundCard::State::Playing, output.sounding(), queued, output.resumes()});
    }
}

// Every SDL call happens here, on the sound thread, from loading to quitting.
// The library stays mapped after use: SDL may leave helper threads of its
// drivers winding down, and the process is about to end anyway.
void runSoundThread(const std::shared_ptr<SoundCard::Shared>& shared, const std::string& library) {
    ::pthread_setname_np(::pthread_self(), kSoundThreadName);   // SDL's own threads take their own names
    std::lock_guard inUse(sdlInUse());
    const auto settleSilent = [&] { shared->publish({SoundCard::State::Silent}); };
    sdl::AudioLibrary sdl;
    if (!sdl.load(library.c_str())) return settleSilent();
    // Loaded: told under the card's lock, which the card's end takes too, so
    // that what the libraries set up while loading is seen as done before
    // their destructors run at the program's end.
    shared->publish({SoundCard::State::Starting});
    sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");   // Ctrl-C stays the console's
    sdl.logSetOutputFunction(dropLog, nullptr);
    if (sdl.initSubSystem(SDL_INIT_AUDIO) != 0) {
        sdl.quit();   // frees the hints and the log setting
        return settleSilent();
    }

    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kBufferSamples;
    wanted.callback = nullptr;   // SDL's own queue feeds the device
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        sdl.quitSubSystem(SDL_INIT_AUDIO);
        sdl.quit();
        return settleSilent();
    }
    {
        Output output(sdl, device);
        shared->speaker.setAudible(true);
        shared->publish({SoundCard::State::Playing});
        playPosted(*shared, output);
    }
    sdl.quitSubSystem(SDL_INIT_AUDIO);
    sdl.quit();
}

// The machine as the sound check sees it.
SoundOutputView machineView() {
    return {
        [](const char* name) -> std::optional<std::string> {
            if (const char* value = std::getenv(name)) return value;
            return std::nullopt;
        },
        [](const std::string& path) {
            std::error_code error;
            return std::filesystem::exists(path, error);
        },
        [](const std::string& directory) {
            std::vector<std::string> names;
            std::error_code error;
            for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
                 entry.increment(error))
                names.push_back(entry->path().filename().string());
            return names;
        },
    };
}

}  // namespace

SoundCard::SoundCard(std::string library) : shared_(std::make_shared<Shared>()) {
    // The sound thread, and every thread SDL starts from it, is born with
    // the signals blocked, so the console's handlers only run on the game's
    // thread. Only the faults a thread raises itself stay open: blocked, the
    // kernel would still end the program with them, but without the crash
    // handler, which gives the terminal back from whichever thread it runs on.
    sigset_t all, before;
    ::sigfillset(&all);
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) ::sigdelset(&all, fault);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        std::thread([shared = shared_, library = std::move(library)] { runSoundThread(shared, library); }).detach();
    } catch (const std::system_error&) {
        shared_->publish({State::Silent});   // no thread to spare: no sound
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

SoundCard::~SoundCard() {
    shared_->speaker.close();
    // Never held during an SDL call: this waits for nothing.
    std::lock_guard seen(shared_->mutex);
}

std::chrono::milliseconds SoundCard::tone(float hertz, float ticks) { return shared_->speaker.tone(hertz, ticks); }

std::chrono::milliseconds SoundCard::playTune(std::string_view macro) { return shared_->speaker.playTune(macro); }

void SoundCard::stop() { shared_->speaker.stop(); }

SoundCard::State SoundCard::waitUntilSettled() const {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [this] { return shared_->status.state != State::Starting; });
    return shared_->status.state;
}

SoundCard::Status SoundCard::status() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

std::unique_ptr<Speaker> openSoundCard() {
    if (!soundOutputMayExist(machineView())) return std::make_unique<SilentSpeaker>();
    return std::make_unique<SoundCard>();
}

}  // namespace trelk
