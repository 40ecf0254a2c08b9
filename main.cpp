// The program: the real terminal and sound card (the sound helper), the current directory's
// files and a clock-seeded random source, handed to the run of the game.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

#include "console/files.h"
#include "console/random.h"
#include "console/terminal/sound_card.h"
#include "console/terminal/terminal_console.h"
#include "flow/command_line.h"
#include "flow/run.h"

namespace {

// The end, once the terminal is given back and the last words are out: at
// once, without the destructors of static objects and libraries, which have
// nothing left to do (the sound helper, a process of its own, ends with its
// pipe). The sanitizer builds end normally, for their leak checks.
[[nodiscard]] int endProgram(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
#ifndef TRELK_NORMAL_EXIT
    ::_exit(status);
#endif
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const trelk::CommandLineAnswer answer = trelk::answerCommandLine(arguments, TRELK_VERSION);
        !answer.play) {
        std::fputs(answer.standardOutput.c_str(), stdout);
        std::fputs(answer.standardError.c_str(), stderr);
        // An answer that could not be written (a full disk, a closed output)
        // is no answer: said, and the status tells it.
        if (std::ferror(stdout) || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "trelk: could not write the answer: %s\n", std::strerror(errno));
            return 1;
        }
        return answer.exitStatus;
    }
    try {
        trelk::TerminalConsole console(trelk::openSoundCard);
        trelk::DirectoryFileStore files(".");
        trelk::SeededRandom random;
        trelk::Run run(console, random, files);
        trelk::runProgram(run);
        console.close();
        if (!console.afterword().empty()) std::fprintf(stderr, "%s\n", console.afterword().c_str());
        if (!run.exitMessage.empty()) std::fprintf(stderr, "%s\n", run.exitMessage.c_str());
        return endProgram(run.exitStatus);
    } catch (const trelk::ProgramInterrupted& interrupted) {
        // The terminal is already restored; nothing is saved on this way out.
        // The program ends by the signal itself, so that whoever started it
        // sees what ended it.
        if (!interrupted.note.empty()) std::fprintf(stderr, "%s\n", interrupted.note.c_str());
        std::fflush(nullptr);
        if (interrupted.signal == SIGQUIT) {
            // Ctrl-\ asks to quit; it is no crash to keep a core of.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
        }
        std::signal(interrupted.signal, SIG_DFL);
        sigset_t only{};
        sigemptyset(&only);
        sigaddset(&only, interrupted.signal);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        std::raise(interrupted.signal);
        return 128 + interrupted.signal;
    } catch (const trelk::TerminalUnavailable& unavailable) {
        std::fprintf(stderr, "%s\n", unavailable.what());
        return endProgram(1);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "trelk: %s\n", failure.what());
        return endProgram(1);
    }
}
