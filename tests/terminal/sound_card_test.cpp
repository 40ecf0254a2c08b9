#include "console/terminal/sound_card.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace trelk {
namespace {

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
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(SoundCard, EndsAtOnceWithALongTuneQueued) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    auto card = std::make_unique<SoundCard>();
    ASSERT_EQ(card->waitUntilSettled(), SoundCard::State::Playing);
    EXPECT_EQ(card->playTune("mb t32 l1 cdefgab"), milliseconds{0});
    card.reset();   // the tune's minute of notes is dropped, not played out
}

TEST(SoundCard, FactoryGivesASpeaker) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<Speaker> speaker = openSoundCard();
    EXPECT_EQ(speaker->tone(100, 1), milliseconds{55});
}

}  // namespace
}  // namespace trelk
