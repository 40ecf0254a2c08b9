#include "console/terminal/sound_card.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace trelk {
namespace {

using test::PrintTo;

using std::chrono::milliseconds;

// The calls one game makes: row tones in the foreground, then the triple
// bonus, after which everything is background music.
std::vector<milliseconds> playAGame(Speaker& speaker) {
    return {speaker.tone(100, 1), speaker.tone(100, 1), speaker.tone(600, 1),
            speaker.playTune("mbt500o4cfcdce"), speaker.tone(100, 1), speaker.playTune("l8cde")};
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Whatever the process writes to its standard output and error while `body`
// runs.
std::string capturedOutput(const std::function<void()>& body) {
    std::fflush(stdout);
    std::fflush(stderr);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("trelk_sound_out_" + std::to_string(::getpid()));
    const int file = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    ::dup2(file, 1);
    ::dup2(file, 2);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(file);
    std::ifstream in(path);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(path);
    return text;
}

struct SilentCase {
    const char* name;
    const char* library;
    const char* driver;
};

class SilentCard : public ::testing::TestWithParam<SilentCase> {};

TEST_P(SilentCard, IsSilentWithTheSameWaits) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", GetParam().driver);
    SilentSpeaker silent;
    SoundCard card(GetParam().library);
    EXPECT_EQ(card.waitUntilSettled(), SoundCard::State::Silent);
    EXPECT_EQ(playAGame(card), playAGame(silent));
}

INSTANTIATE_TEST_SUITE_P(NoSound, SilentCard, ::testing::Values(
    SilentCase{"MissingLibrary", "libtrelk-no-such-sdl.so.0", "dummy"},
    SilentCase{"NotSdl", "libm.so.6", "dummy"},
    SilentCase{"UnknownDriver", kSdlLibrary, "trelk-no-such-driver"}),
    test::rowName);

// The signals that the sound thread and SDL's threads block, from /proc (a
// sanitizer's own threads are left out).
std::vector<std::uint64_t> soundThreadsBlocked() {
    std::vector<std::uint64_t> masks;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        bool sound = false;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Name:")) {
                const std::string name = line.substr(line.find_first_not_of(" \t", 5));
                sound = name == kSoundThreadName || name.starts_with("SDL");
            }
            if (sound && line.starts_with("SigBlk:")) masks.push_back(std::stoull(line.substr(7), nullptr, 16));
        }
    }
    return masks;
}

TEST(SoundCard, DummyDeviceKeepsTheWaitsAndLeavesTheSignalsAlone) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    SilentSpeaker silent;
    SoundCard card;
    // The answers do not wait for the device: asked while it may still be
    // opening, they are the silent speaker's.
    EXPECT_EQ(playAGame(card), playAGame(silent));
    ASSERT_EQ(card.waitUntilSettled(), SoundCard::State::Playing);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        ::sigaction(signal, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
    // Neither the sound thread nor SDL's own threads may take a signal sent
    // to the program: the handlers belong to the game's thread. A fault of
    // their own must still reach the crash handler. (A thread just being
    // born blocks everything for a moment, so the masks are read until they
    // settle.)
    const auto bit = [](int signal) { return std::uint64_t{1} << (signal - 1); };
    const auto problems = [&] {
        std::ostringstream found;
        const std::vector<std::uint64_t> masks = soundThreadsBlocked();
        if (masks.size() < 2) found << "no sound thread and SDL thread to look at; ";
        for (std::uint64_t mask : masks) {
            for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH, SIGXFSZ, SIGPIPE, SIGUSR1})
                if (!(mask & bit(signal))) found << "signal " << signal << " open in " << std::hex << mask << std::dec << "; ";
            for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
                if (mask & bit(fault)) found << "fault " << fault << " blocked in " << std::hex << mask << std::dec << "; ";
        }
        return found.str();
    };
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string last = problems();
    while (!last.empty() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(milliseconds(5));
        last = problems();
    }
    EXPECT_EQ(last, "");
}

// The disk driver announces itself and its file through SDL's log; none of
// that may reach the terminal.
TEST(SoundCard, SdlWritesNothingToTheTerminal) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("trelk_sound_disk_" + std::to_string(::getpid()));
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment output("SDL_DISKAUDIOFILE", file.c_str());
    SoundCard::State state = SoundCard::State::Starting;
    const std::string text = capturedOutput([&] {
        SoundCard card;
        state = card.waitUntilSettled();
        card.tone(1000, 1);
    });
    EXPECT_EQ(state, SoundCard::State::Playing);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(std::filesystem::exists(file));
    std::filesystem::remove(file);
}

// Polls the card until its status passes the test; false after a few seconds.
bool becomes(const SoundCard& card, const std::function<bool(const SoundCard::Status&)>& test) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!test(card.status())) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return true;
}

bool quiet(const SoundCard::Status& status) { return !status.sounding && status.queuedSamples == 0; }

// The device runs only while there is something to hear: paused from the
// start, sounding with the first sound, paused again once it has played out,
// and a stop drops a long tune from SDL's queue at once.
TEST(SoundCard, SoundsOnlyWhileItsQueueHoldsSound) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    SoundCard card;
    ASSERT_EQ(card.waitUntilSettled(), SoundCard::State::Playing);
    EXPECT_TRUE(quiet(card.status()));
    EXPECT_EQ(card.status().resumes, 0);

    EXPECT_EQ(card.tone(100, 1), milliseconds{55});
    EXPECT_TRUE(becomes(card, [](const auto& s) { return s.resumes == 1 && quiet(s); }))
        << "the tone did not play, or the device kept running after it";

    // Seven whole notes at 32 a minute: nearly a minute in the background.
    EXPECT_EQ(card.playTune("mb t32 l1 cdefgab"), milliseconds{0});
    ASSERT_TRUE(becomes(card, [](const auto& s) { return s.sounding && s.queuedSamples > 0; }));
    EXPECT_GT(card.status().queuedSamples, 40L * kSampleRate);
    card.stop();
    EXPECT_TRUE(becomes(card, quiet)) << "the tune was not dropped";
    EXPECT_EQ(card.status().resumes, 2);

    // After the stop the card plays again.
    card.tone(600, 1);
    EXPECT_TRUE(becomes(card, [](const auto& s) { return s.resumes == 3 && quiet(s); }));
}

TEST(SoundCard, FactoryGivesASpeaker) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<Speaker> speaker = openSoundCard();
    EXPECT_NE(dynamic_cast<SoundCard*>(speaker.get()), nullptr) << "a chosen driver did not get the sound card";
    EXPECT_EQ(speaker->tone(100, 1), milliseconds{55});
}

}  // namespace
}  // namespace trelk
