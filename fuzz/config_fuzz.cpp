// The configuration reader on any bytes: it never fails, the configuration
// it gives always deals at least one piece and has settings in range, and
// what the game writes for it is the 129-byte form that reads back as the same
// configuration.

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_file.h"
#include "fuzz_support.h"

using namespace trelk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PlayerConfiguration parsed = parsePlayerConfiguration(fuzz::textOf(data, size));
    fuzz::require(countSelected(parsed.selected) > 0, "a configuration that deals no piece");
    fuzz::require(static_cast<int>(parsed.wellSize) >= 0 && static_cast<int>(parsed.wellSize) <= 2, "a bad Well size");
    fuzz::require(static_cast<int>(parsed.gameSpeed) >= 0 && static_cast<int>(parsed.gameSpeed) <= 2, "a bad speed");
    fuzz::require(static_cast<int>(parsed.skillLevel) >= 0 && static_cast<int>(parsed.skillLevel) <= 2, "a bad skill");

    const std::string written = configurationFileText(parsed);
    std::size_t lines = 0;
    for (std::size_t i = 0; i + 1 < written.size(); ++i)
        if (written[i] == '\r' && written[i + 1] == '\n') ++lines;
    fuzz::require(lines == 27, "the written file is not 27 lines");
    fuzz::require(written.size() == 129, "the written file is not 129 bytes");
    fuzz::require(parsePlayerConfiguration(written) == parsed, "the written file reads back otherwise");
    return 0;
}
