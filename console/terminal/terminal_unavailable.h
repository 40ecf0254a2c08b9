#pragma once

#include <stdexcept>

namespace trelk {

// This terminal cannot run the game; what() is the one line to tell the user.
struct TerminalUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace trelk
