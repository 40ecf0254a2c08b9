#include "console/console.h"

namespace trelk {

Key waitForKey(Console& console) {
    for (;;) {
        const Key key = console.readKey();
        if (!key.isNone()) return key;
        console.pause(Pause::UntilKey);
    }
}

}  // namespace trelk
