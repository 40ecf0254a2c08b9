#pragma once
// The prompted line input both consoles share, drawn through the console so
// that it looks the same on the terminal and on the memory screen.

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen_model.h"

namespace trelk {

// Twenty characters: more than the high-score table keeps (15), and still
// short enough for every greeting that shows the answer to fit on its row.
inline constexpr int kLongestAnswer = 20;

// Writes the prompt and "? " at the cursor and reads a line: printable keys
// are echoed, Backspace takes the last one back, Enter ends. The answer is
// capped at kLongestAnswer characters (and at the row's end) and returned
// without leading and trailing blanks. An answer holding a comma shows
// "Redo from start" on the row below, in the colour in force, and is asked
// again in the same place, so the screen never scrolls.
std::string editLine(Console& console, const ScreenModel& screen, std::string_view prompt);

// True for the bytes the line input takes: printable ASCII and the code page
// 437 letters above it; never a control character.
constexpr bool isLineCharacter(unsigned char code) { return code >= 32 && code != 127; }

}  // namespace trelk
