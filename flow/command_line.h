#pragma once
// The command line: the game itself takes no arguments, but a player who
// types `trelk --help` or `trelk --version` gets an answer instead of a game,
// and a mistyped option is named instead of being ignored.

#include <span>
#include <string>
#include <string_view>

namespace trelk {

// What main does with its arguments: start the game, or print the text to
// the given stream and end with the status.
struct CommandLineAnswer {
    bool play = true;
    int exitStatus = 0;
    std::string standardOutput;
    std::string standardError;
};

// arguments excludes the program name; version is the project's, "3.18".
CommandLineAnswer answerCommandLine(std::span<const std::string_view> arguments,
                                    std::string_view version);

}  // namespace trelk
