#include "console/terminal/sound_card.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <dirent.h>
#include <limits.h>
#include <optional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "console/sound_output.h"

extern char** environ;

namespace trelk {

namespace {

// The helper reads its pipe here; 0 to 2 are /dev/null.
constexpr int kHelperPipe = 3;
// A write of at most PIPE_BUF bytes to a pipe is all or nothing: whole
// records or none, never a torn one.
constexpr std::size_t kWriteBytes = PIPE_BUF / kSoundRecordBytes * kSoundRecordBytes;

// The machine as the sound check sees it.
SoundOutputView machineView() {
    return {
        [](const char* name) -> std::optional<std::string> {
            if (const char* value = std::getenv(name)) return value;
            return std::nullopt;
        },
        // The system's calls, not the standard library's paths, which would
        // bring its locales and streams into the program.
        [](const std::string& path) {
            struct stat found {};
            return ::stat(path.c_str(), &found) == 0;
        },
        [](const std::string& directory) {
            std::vector<std::string> names;
            if (DIR* dir = ::opendir(directory.c_str())) {
                while (const dirent* entry = ::readdir(dir)) {
                    const std::string_view name = entry->d_name;
                    if (name != "." && name != "..") names.emplace_back(name);
                }
                ::closedir(dir);
            }
            return names;
        },
    };
}

bool isProgram(const std::string& path) {
    struct stat file {};
    return ::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Sets up the child as the helper wants it: the pipe as descriptor 3,
// /dev/null for the standard three (so nothing of the sound library can
// reach the screen, nor read the keys), no other descriptor, every signal
// at its default and none blocked.
class SpawnSetup {
public:
    explicit SpawnSetup(int pipe) {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attributes_);
        ok_ = ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0 &&
              ::posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0) == 0 &&
              ::posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0) == 0 &&
              ::posix_spawn_file_actions_adddup2(&actions_, pipe, kHelperPipe) == 0 &&
              ::posix_spawn_file_actions_addclosefrom_np(&actions_, kHelperPipe + 1) == 0;
        sigset_t none, all;
        ::sigemptyset(&none);
        ::sigfillset(&all);
        ok_ = ok_ && ::posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
              ::posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
              ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    std::optional<pid_t> spawn(const std::string& path) const {
        if (!ok_) return std::nullopt;
        char* arguments[] = {const_cast<char*>(kSoundHelperName), nullptr};
        pid_t child = -1;
        // The environment goes on as it is: it names the sound server and
        // the driver, and picks no program.
        if (::posix_spawn(&child, path.c_str(), &actions_, &attributes_, arguments, environ) != 0)
            return std::nullopt;
        return child;
    }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool ok_ = false;
};

}  // namespace

SoundCard::SoundCard(int pipe, pid_t helper) : pipe_(pipe), helper_(helper) {
    SoundBytes greeting;
    appendGreeting(greeting);
    send(greeting);
}

SoundCard::~SoundCard() { disconnect(); }

std::chrono::milliseconds SoundCard::tone(float hertz, float ticks) { return play(planner_.tone(hertz, ticks)); }

std::chrono::milliseconds SoundCard::playTune(std::string_view macro) { return play(planner_.tune(macro)); }

std::chrono::milliseconds SoundCard::play(const SoundPlanner::Plan& plan) {
    SoundBytes records;
    for (const SoundEvent& event : plan.events)
        if (event.seconds > 0) appendTone(records, {event.hertz, std::min(event.seconds, kLongestSoundSeconds)});
    send(records);
    return plan.wait;
}

void SoundCard::hold(bool held) {
    if (helper_ > 0) ::kill(helper_, held ? SIGSTOP : SIGCONT);
}

void SoundCard::stop() {
    SoundBytes records;
    appendStop(records);
    send(records);
}

void SoundCard::send(const SoundBytes& records) {
    for (std::size_t done = 0; pipe_ >= 0 && done < records.size();) {
        const std::size_t size = std::min(kWriteBytes, records.size() - done);
        const ssize_t written = ::write(pipe_, records.data() + done, size);
        if (written == static_cast<ssize_t>(size)) {
            done += size;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            return;   // a full pipe: the helper is behind, or hangs; the rest is dropped
        } else {
            disconnect();   // EPIPE: the helper has ended, and with it the sound
        }
    }
}

void SoundCard::disconnect() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
    // A helper that has ended is collected; one that still runs ends on
    // the pipe's end by itself, or with the game (it asks for that).
    if (helper_ > 0 && ::waitpid(helper_, nullptr, WNOHANG) != 0) helper_ = -1;
}

std::unique_ptr<SoundCard> SoundCard::start(const std::string& path) {
    int ends[2];
    if (path.empty() || ::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    // The read end, duplicated to 3 in the child, must not be 3 already: a
    // dup2 onto itself would leave it to be closed at the exec.
    if (ends[0] == kHelperPipe) {
        const int moved = ::fcntl(ends[0], F_DUPFD_CLOEXEC, kHelperPipe + 1);
        ::close(ends[0]);
        ends[0] = moved;
    }
    std::optional<pid_t> helper;
    if (ends[0] >= 0) helper = SpawnSetup(ends[0]).spawn(path);
    if (ends[0] >= 0) ::close(ends[0]);
    if (!helper || ::fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
        ::close(ends[1]);
        if (helper) ::waitpid(*helper, nullptr, WNOHANG);
        return nullptr;
    }
    return std::make_unique<SoundCard>(ends[1], *helper);
}

std::string soundHelperPath() {
    char program[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof program && program[0] == '/') {
        const std::string_view path(program, static_cast<std::size_t>(length));
        const std::string directory(path.substr(0, path.rfind('/') + 1));
        for (const std::string& candidate :
             {directory + kSoundHelperName, directory + TRELK_SOUND_HELPER_FROM_BINDIR})
            if (isProgram(candidate)) return candidate;
    }
    return isProgram(TRELK_SOUND_HELPER_INSTALLED) ? TRELK_SOUND_HELPER_INSTALLED : "";
}

std::unique_ptr<Speaker> openSoundCard() {
    if (!soundOutputMayExist(machineView())) return std::make_unique<SilentSpeaker>();
    if (std::unique_ptr<SoundCard> card = SoundCard::start(soundHelperPath())) return card;
    return std::make_unique<SilentSpeaker>();
}

}  // namespace trelk
