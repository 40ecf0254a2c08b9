#pragma once
// The prompted line input both consoles share, drawn through the console so
// that it looks the same on the terminal and on the memory screen.

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen_model.h"

namespace trelk {

// Writes the prompt and "? " at the cursor and reads a line: printable keys
// are echoed, Backspace takes the last one back, Enter ends. The answer is
// capped to what fits on the row and returned without leading and trailing
// blanks. An answer holding a comma shows "Redo from start" on the row below
// and is asked again in the same place, so the screen never scrolls.
std::string editLine(Console& console, const ScreenModel& screen, std::string_view prompt);

// True for the bytes the line input takes: printable ASCII and the code page
// 437 letters above it; never a control character.
constexpr bool isLineCharacter(unsigned char code) { return code >= 32 && code != 127; }

}  // namespace trelk
