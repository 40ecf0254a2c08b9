// The key translation on any run of terminal input: it never fails, gives
// no more keys than inputs and never an empty one, and a run of printable
// ASCII characters comes through as exactly those keys.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/terminal/key_translation.h"
#include "fuzz_support.h"

using namespace trelk;

namespace {

// Each input from one to three bytes: a byte below 0xF0 is that character;
// 0xF0-0xF7 and the next byte are a curses key code (0400 and up); 0xF8-0xFF
// and the next two bytes are a character beyond one byte.
std::vector<TerminalInput> inputsOf(const std::uint8_t* data, std::size_t size) {
    std::vector<TerminalInput> inputs;
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t byte = data[i++];
        if (byte < 0xF0) {
            inputs.push_back({false, byte});
        } else if (byte < 0xF8) {
            const std::uint32_t low = i < size ? data[i++] : 0;
            inputs.push_back({true, 0400u + ((byte - 0xF0u) << 8 | low) % 0400u});
        } else {
            std::uint32_t code = (byte - 0xF8u) << 16;
            if (i < size) code |= std::uint32_t{data[i++]} << 8;
            if (i < size) code |= data[i++];
            inputs.push_back({false, code});
        }
    }
    return inputs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<TerminalInput> inputs = inputsOf(data, size);
    const std::vector<Key> keys = keysFromTerminal(inputs);
    fuzz::require(keys.size() <= inputs.size(), "more keys than inputs");
    for (const Key& key : keys) fuzz::require(!key.isNone(), "an empty key");

    bool printable = true;
    for (const TerminalInput& input : inputs)
        printable = printable && !input.functionKey && input.code >= 32 && input.code <= 126;
    if (printable) {
        fuzz::require(keys.size() == inputs.size(), "printable characters lost");
        for (std::size_t i = 0; i < keys.size(); ++i)
            fuzz::require(keys[i] == Key::plain(static_cast<unsigned char>(inputs[i].code)),
                          "a printable character changed");
    }
    return 0;
}
