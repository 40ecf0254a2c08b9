/*
 * Turns the arguments into a finished answer and prints nothing itself: text, stream and exit
 * status go back to the caller. Every argument is checked before one is acted on, so the later
 * steps see only known options or an empty list.
 */
#include "flow/command_line.h"

#include <algorithm>

namespace trelk {

namespace {

// Ends with its own newline, because the answer carries it unchanged.
constexpr std::string_view kUsage =
    "Usage: trelk [-h | --help | --version]\n"
    "Trelk is a falling-cubes puzzle game for a terminal of 80x24 or more.\n"
    "Steer the falling pieces into the well; a full row is removed and scores.\n"
    "\n"
    "Keys in play:\n"
    "  Left, Right     move the piece sideways\n"
    "  Up              turn the piece a quarter turn\n"
    "  Space           drop the piece\n"
    "  S               sound on or off\n"
    "  Esc             quit (the game is not entered in the table)\n"
    "\n"
    "Ctrl-C ends the program on any screen, saving nothing.\n"
    "\n"
    "Files, in the directory the game is started from:\n"
    "  trelk.HIS       the top-10 table of scores\n"
    "  <initials>.cfg  each player's pieces, speed, skill and well size\n"
    "\n"
    "Options:\n"
    "  -h, --help      show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "The manual: man 6 trelk\n";

}  // namespace

// For "--help -x -y" the answer names only "-x", the first stray, with status 2 and no usage text.
CommandLineAnswer answerCommandLine(std::span<const std::string_view> arguments,
                                    std::string_view version) {
    // Matches whole arguments, case included: "-H", "--help=keys" and an empty argument all count
    // as stray. An option added here also needs its own branch below, or it gets the usage text.
    const auto known = [](std::string_view argument) {
        return argument == "-h" || argument == "--help" || argument == "--version";
    };
    // A stray argument is refused even beside a known one, so that a typo in
    // a script never goes unnoticed.
    if (const auto stray = std::ranges::find_if_not(arguments, known); stray != arguments.end())
        return {.play = false,
                .exitStatus = 2,
                .standardOutput = {},
                .standardError = "trelk: unknown argument '" + std::string(*stray) +
                                 "'; try 'trelk --help'\n"};
    // Must come before front(), which is undefined on an empty span; the default answer means
    // play.
    if (arguments.empty()) return {};
    // The first argument decides: "--version --help" gives the version, "--help --version" the
    // usage.
    if (arguments.front() == "--version")
        return {.play = false,
                .exitStatus = 0,
                .standardOutput = "Trelk " + std::string(version) + "\n",
                .standardError = {}};
    return {.play = false, .exitStatus = 0, .standardOutput = std::string(kUsage), .standardError = {}};
}

}  // namespace trelk
