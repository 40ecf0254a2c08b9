#pragma once
// What the picture tests share: descriptions as installed or compiled with
// small changes, and what a cell of the screen model is to look like on a
// terminal of a description, worked out from the description itself.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/screen_model.h"
#include "console/terminal/picture.h"
#include "console/terminal/terminal_description.h"
#include "tests/terminal/vt_model.h"
#include "rows.h"

namespace trelk::testing {

// The installed description of `name`, or with `changes` (terminfo source,
// "bce@, colors#8,") compiled on top of it by tic into a directory of the
// test's own.
std::optional<TerminalDescription> describedTerminal(const std::string& name, const std::string& changes = "");

// Every description installed in the system's directories, for a table with
// a row each (instantiated as "Installed", which CTest runs in shards).
struct Installed {
    std::string name;      // the row's: the terminal's, sanitised
    std::string terminal;  // the description's file name
};
std::vector<Installed> installedDescriptions();
using test::PrintTo;  // a row of them by its name

// What a terminal of the description does at its right margin and when it
// erases, for the model.
VtBehaviour behaviourOf(const TerminalDescription& description, bool utf8);

// How many colours the picture is to show: 0, 8 (the bright ones in bold) or 16.
struct Expectation {
    int colours = 0;
    bool boldForBright = false;  // where there are fewer than 16 colours
};

// Checks that the model shows the screen model's picture at `placement`,
// cell for cell, the margins blank, and the cursor where it belongs.
void expectShows(const VtModel& terminal, const ScreenModel& screen, const Placement& placement,
                 const TerminalDescription& description, bool utf8, Expectation expectation,
                 const std::string& context);

}  // namespace trelk::testing
