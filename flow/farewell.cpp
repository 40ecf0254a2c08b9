#include "flow/farewell.h"

#include <string>

namespace trelk {

Step quitGame(Run& run) {
    // Every way here comes from an Esc (a menu's Esc is copied into lastKey;
    // the game returns here only on Esc), so the quit path always leads out.
    run.console.clearScreen();
    run.console.setColour(15);
    return Step::Farewell;
}

Step showFarewell(Run& run) {
    Console& console = run.console;
    // No colour is set before the first words: they show in whatever the
    // screen that led here left in force (white, light grey or light blue).
    console.clearScreen();
    console.write("Thank you for playing");
    console.setColour(2);
    console.writeLine(" Trelk. ");
    console.setColour(7);
    for (int row = 2; row <= 6; ++row) console.writeLine();
    for (const std::string_view line : kAddressLines) console.writeLine(std::string(17, ' ') + std::string(line));
    console.writeLine();
    console.writeLine("The author has made every attempt to make this program bug free and");
    console.writeLine("enjoyable; he is not responsible for any damage, intentional or not,");
    console.writeLine("that comes from using this program.");
    console.writeLine();
    console.writeLine("Why not pass Trelk around to your friends and give them a chance");
    console.writeLine("to play and enjoy it too....");
    for (int row = 17; row <= 19; ++row) console.writeLine();
    // A save that failed is told here, while the player still looks, in the
    // last row; the farewell's own text goes on from where it stood.
    if (!run.screenNote.empty()) {
        const int colour = console.colour();
        writeAt(console, kScreenRows, 1, 14, run.screenNote);
        console.setColour(colour);
        console.locate(20, 1);
    }
    // The shell goes on below the farewell's last row.
    console.writeLine();
    console.keepOnScreen();
    waitForKey(console);
    return Step::Exit;
}

}  // namespace trelk
