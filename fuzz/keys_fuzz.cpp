// The key translation on any run of terminal input: it never fails, gives
// no more keys than inputs and never an empty one, and a run of printable
// ASCII characters comes through as exactly those keys. The same bytes,
// decoded as read from the keyboard, give the same inputs however they are
// cut into reads, and keep nothing but a cut character once the escape
// delay is over.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/terminal/key_reader.h"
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

// Key strings as an xterm's, with one that begins another.
const KeyStrings& keyStrings() {
    static const KeyStrings strings({{"\x1bOA", 0403}, {"\x1bOD", 0404}, {"\x1b[5~", 0523}, {"\x1b[", 0410},
                                     {"\x7f", 0407}, {"\x1b[24~", 0424}});
    return strings;
}

std::vector<TerminalInput> decodedWhole(std::string_view bytes, const Charset& charset) {
    std::vector<TerminalInput> inputs;
    Decoding decoding = decodeKeys(bytes, keyStrings(), charset, false, inputs);
    fuzz::require(decoding.consumed <= bytes.size(), "more bytes consumed than read");
    fuzz::require(!decoding.awaitsKeyString || decoding.consumed < bytes.size(), "awaits a key without bytes");
    if (decoding.awaitsKeyString) {
        const std::string_view rest = bytes.substr(decoding.consumed);
        decoding = decodeKeys(rest, keyStrings(), charset, true, inputs);
        fuzz::require(!decoding.awaitsKeyString, "still awaits a key after the delay");
        fuzz::require(rest.size() - decoding.consumed < 4, "more than a cut character kept");
        fuzz::require(charset.isUtf8 || decoding.consumed == rest.size(), "a byte kept where every byte is a character");
    } else {
        fuzz::require(bytes.size() - decoding.consumed < 4, "more than a cut character kept");
    }
    fuzz::require(inputs.size() <= bytes.size(), "more inputs than bytes");
    return inputs;
}

void checkDecoding(std::string_view bytes, const Charset& charset) {
    const std::vector<TerminalInput> whole = decodedWhole(bytes, charset);
    if (bytes.empty()) return;
    // Cut into two reads where the first byte says.
    const std::size_t cut = static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
    KeyDecoder decoder(keyStrings(), charset);
    std::vector<TerminalInput> split;
    for (const std::string_view read : {bytes.substr(0, cut), bytes.substr(cut)})
        for (const TerminalInput& input : decoder.decode(read)) split.push_back(input);
    if (decoder.awaitsKeyString())
        for (const TerminalInput& input : decoder.delayOver()) split.push_back(input);
    fuzz::require(split == whole, "a cut between reads changed the inputs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // UTF-8, and ISO 8859-1 where every byte is a character.
    std::array<std::uint32_t, 128> latin1{};
    for (std::uint32_t byte = 0x80; byte <= 0xFF; ++byte) latin1[byte - 0x80] = byte;
    checkDecoding(fuzz::textOf(data, size), Charset::utf8());
    checkDecoding(fuzz::textOf(data, size), Charset::singleBytes(latin1));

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
