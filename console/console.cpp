#include "console/console.h"

namespace trelk {

Key waitForKey(Console& console) {
    for (;;) {
        const Key key = console.readKey();
        if (!key.isNone()) return key;
        console.pause(Pause::UntilKey);
    }
}

void writeAt(Console& console, int row, int column, int colour, std::string_view cp437) {
    console.locate(row, column);
    console.setColour(colour);
    console.write(cp437);
}

}  // namespace trelk
