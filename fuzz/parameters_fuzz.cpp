// The interpreter of parameterised strings on any string, the first eight
// bytes giving its two parameters: it never fails or reads past the string,
// never makes more than the longest text, gives the same text again for the
// same string, and leaves a string without a directive as it is.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/capabilities.h"
#include "console/terminal/parameters.h"
#include "fuzz_support.h"

using namespace trelk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int parameters[2] = {0, 0};
    if (size >= sizeof parameters) {
        std::memcpy(parameters, data, sizeof parameters);
        data += sizeof parameters;
        size -= sizeof parameters;
    }
    // Held alone, so that a read past its end is one past the allocation.
    const std::string text(fuzz::textOf(data, size));
    const std::optional<std::string> filled = capabilities::withParameters(text, parameters);
    fuzz::require(filled == capabilities::withParameters(text, parameters), "the same string filled in differently");
    if (filled) fuzz::require(filled->size() <= capabilities::kLongestFilledIn, "a text longer than the limit");
    if (text.find('%') == std::string::npos)
        fuzz::require(filled == (text.size() <= capabilities::kLongestFilledIn ? std::optional(text) : std::nullopt),
                      "a string without a directive changed");
    if (capabilities::takesIntegersOnly(text)) {
        const std::string sent = capabilities::filledIn(text, parameters[0], parameters[1]);
        fuzz::require(sent.size() <= capabilities::kLongestFilledIn, "a string sent longer than the limit");
        fuzz::require(sent == capabilities::withoutPadding(filled.value_or("")), "filledIn differs from the interpreter");
    }
    return 0;
}
