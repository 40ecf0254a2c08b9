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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// As the game has it: a write to a closed pipe fails with EPIPE instead.
class IgnoredSigpipe {
public:
    IgnoredSigpipe() { before_ = std::signal(SIGPIPE, SIG_IGN); }
    ~IgnoredSigpipe() { std::signal(SIGPIPE, before_); }

private:
    void (*before_)(int);
};

// A pipe whose write end a card takes.
struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        read = ends[0];
        write = ends[1];
        ::fcntl(write, F_SETFL, O_NONBLOCK);
        ::fcntl(read, F_SETFL, O_NONBLOCK);
    }
    ~Pipe() {
        if (read >= 0) ::close(read);
    }
    // Everything in the pipe now, decoded.
    std::vector<SoundMessage> messages(SoundMessageDecoder& decoder) const {
        std::vector<SoundMessage> all;
        std::uint8_t bytes[4096];
        for (ssize_t got; (got = ::read(read, bytes, sizeof bytes)) > 0;) {
            const auto some = decoder.feed(std::span(bytes, static_cast<std::size_t>(got)));
            all.insert(all.end(), some.begin(), some.end());
        }
        return all;
    }
};

std::vector<SoundMessage> asTones(const std::vector<SoundPlanner::Plan>& plans) {
    std::vector<SoundMessage> tones;
    for (const SoundPlanner::Plan& plan : plans)
        for (const SoundEvent& event : plan.events) tones.push_back({SoundCommand::Tone, event});
    return tones;
}

// What the helper is sent: the greeting, then each request's planned sounds
// in order, and a stop; the waits are the silent speaker's.
TEST(SoundCard, SendsThePlannedSoundsAndKeepsTheSilentWaits) {
    Pipe pipe;
    SoundCard card(pipe.write, -1);
    SilentSpeaker silent;
    EXPECT_EQ(playAGame(card), playAGame(silent));
    card.stop();
    card.tone(440, 2);

    SoundPlanner planner;
    std::vector<SoundMessage> want =
        asTones({planner.tone(100, 1), planner.tone(100, 1), planner.tone(600, 1), planner.tune("mbt500o4cfcdce"),
                 planner.tone(100, 1), planner.tune("l8cde")});
    want.push_back({SoundCommand::Stop, {}});
    const std::vector<SoundMessage> after = asTones({planner.tone(440, 2)});
    want.insert(want.end(), after.begin(), after.end());
    SoundMessageDecoder decoder;
    EXPECT_EQ(pipe.messages(decoder), want);
    EXPECT_FALSE(decoder.broken());
    EXPECT_TRUE(card.connected());
}

// A helper that reads nothing: the pipe fills, and every later write is
// dropped at once, in whole records, with the waits kept. (A write that
// blocked would hang this test.)
TEST(SoundCard, AFullPipeDropsSoundsAndNeverBlocks) {
    Pipe pipe;
    SoundCard card(pipe.write, -1);
    SilentSpeaker silent;
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(card.tone(100, 1), silent.tone(100, 1));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(card.playTune("t255l64cdefgabcdefgab"), silent.playTune("t255l64cdefgabcdefgab"));
    EXPECT_TRUE(card.connected()) << "a full pipe is no ended helper";
    SoundMessageDecoder decoder;
    const std::vector<SoundMessage> got = pipe.messages(decoder);
    EXPECT_FALSE(decoder.broken()) << "a record was torn";
    EXPECT_EQ(decoder.pending(), 0u);
    EXPECT_GT(got.size(), 1000u);
    EXPECT_LT(got.size(), 20000u);
}

// A helper that has ended: the first write finds the pipe closed, and the
// card is silent from then on, with the same waits.
TEST(SoundCard, AnEndedHelperLeavesItSilent) {
    IgnoredSigpipe ignored;
    Pipe pipe;
    SoundCard card(pipe.write, -1);
    ::close(pipe.read);
    pipe.read = -1;
    SilentSpeaker silent;
    EXPECT_EQ(playAGame(card), playAGame(silent));
    EXPECT_FALSE(card.connected());
    card.stop();
}

// Polls until the test passes; false after a few seconds.
bool becomes(const std::function<bool()>& test) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!test()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

bool ended(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

std::string linkTarget(const std::string& path) {
    std::error_code error;
    return std::filesystem::read_symlink(path, error).string();
}

// Helpers that cannot play: missing, or ending at once (as ours does without
// a device or without the sound library).
TEST(SoundCard, AMissingHelperIsNoCard) {
    EXPECT_EQ(SoundCard::start("/nonexistent/trelk-sound"), nullptr);
    EXPECT_EQ(SoundCard::start(""), nullptr);
}

TEST(SoundCard, AHelperThatEndsAtOnceCostsOnlyTheSound) {
    IgnoredSigpipe ignored;
    ScopedEnvironment driver("SDL_AUDIODRIVER", "trelk-no-such-driver");
    for (const char* helper : {"/bin/false", TRELK_TEST_SOUND_HELPER}) {
        std::unique_ptr<SoundCard> card = SoundCard::start(helper);
        ASSERT_NE(card, nullptr) << helper;
        SilentSpeaker silent;
        EXPECT_TRUE(becomes([&] {
            EXPECT_EQ(card->tone(100, 1), silent.tone(100, 1));
            return !card->connected();
        })) << helper << " did not end, or its end was not seen";
    }
}

// The real helper with SDL's dummy driver: it plays, apart from the game's
// process (no SDL thread here), with /dev/null for its standard descriptors
// and the pipe as 3, and it ends when the card goes.
TEST(SoundCard, TheHelperRunsApartAndEndsWithThePipe) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<SoundCard> card = SoundCard::start(TRELK_TEST_SOUND_HELPER);
    ASSERT_NE(card, nullptr);
    const pid_t helper = card->helper();
    SilentSpeaker silent;
    EXPECT_EQ(playAGame(*card), playAGame(silent));
    const std::string fds = "/proc/" + std::to_string(helper) + "/fd/";
    for (int fd : {0, 1, 2}) EXPECT_EQ(linkTarget(fds + std::to_string(fd)), "/dev/null") << "descriptor " << fd;
    EXPECT_TRUE(linkTarget(fds + "3").starts_with("pipe:"));
    // SDL starts its device's thread in the helper once the device is open.
    EXPECT_TRUE(becomes([&] {
        return std::distance(std::filesystem::directory_iterator("/proc/" + std::to_string(helper) + "/task"),
                             std::filesystem::directory_iterator{}) > 1;
    })) << "the helper never opened its device";
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        std::string line;
        std::getline(status, line);
        EXPECT_EQ(line.find("SDL"), std::string::npos) << "an SDL thread in the game's process: " << line;
    }
    EXPECT_TRUE(card->connected());
    card.reset();
    EXPECT_TRUE(becomes([&] { return ended(helper); })) << "the helper outlived its pipe";
}

// The state letter of a process, as /proc has it (R, S, T, Z...).
char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const std::size_t end = text.rfind(')');
    return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

// While the game is stopped its sound is held too: the helper, a process of
// its own, is stopped with it and continued with it; the card still plays.
TEST(SoundCard, AHeldCardStopsItsHelperUntilLetGo) {
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<SoundCard> card = SoundCard::start(TRELK_TEST_SOUND_HELPER);
    ASSERT_NE(card, nullptr);
    const pid_t helper = card->helper();
    card->hold(true);
    EXPECT_TRUE(becomes([&] { return processState(helper) == 'T'; })) << "the helper went on while held";
    card->hold(false);
    EXPECT_TRUE(becomes([&] { return processState(helper) != 'T'; })) << "the helper stayed stopped";
    SilentSpeaker silent;
    EXPECT_EQ(playAGame(*card), playAGame(silent));
    EXPECT_TRUE(card->connected());
}

// The disk driver announces itself and its file through SDL's log; none of
// that reaches the game's output, and the tone reaches the file.
TEST(SoundCard, TheHelperWritesNothingToTheTerminal) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("trelk_sound_disk_" + std::to_string(::getpid()));
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("trelk_sound_out_" + std::to_string(::getpid()));
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment output("SDL_DISKAUDIOFILE", file.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    const int capture = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    ::dup2(capture, 1);
    ::dup2(capture, 2);
    pid_t helper = -1;
    bool sounded = false;
    {
        std::unique_ptr<SoundCard> card = SoundCard::start(TRELK_TEST_SOUND_HELPER);
        if (card) {
            helper = card->helper();
            // The helper drops what came while its device was opening: the
            // tone is sent again until the file holds sound.
            sounded = becomes([&] {
                card->tone(1000, 1);
                std::ifstream in(file, std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(in), {}};
                return bytes.find_first_not_of('\0') != std::string::npos;
            });
        }
    }
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(capture);
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(sounded) << "the disk file never held the tone";
    EXPECT_TRUE(becomes([&] { return ended(helper); }));
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
    std::filesystem::remove(out);
    std::filesystem::remove(file);
}

// Where no helper is to be found (this test program has none beside it), the
// factory gives a silent speaker even with a driver chosen.
TEST(SoundCard, FactoryWithoutAHelperIsSilent) {
    if (!soundHelperPath().empty()) GTEST_SKIP() << "a helper is installed at " << soundHelperPath();
    ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<Speaker> speaker = openSoundCard();
    EXPECT_NE(dynamic_cast<SilentSpeaker*>(speaker.get()), nullptr);
    EXPECT_EQ(speaker->tone(100, 1), milliseconds{55});
}

}  // namespace
}  // namespace trelk
