// The compiled terminal description reader on any bytes: reading never
// fails or reads past them, every string it gives lies inside them, and
// whatever it reads once it reads the same again from a copy.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/terminal_description.h"
#include "fuzz_support.h"

using namespace trelk;

namespace {

// Standard names of each kind, and the extended ones the console asks for.
constexpr const char* kNames[] = {"am", "xenl", "bce", "hc", "gn", "cols", "lines", "colors", "pairs",
                                  "cup", "sgr0", "smcup", "setaf", "kcuu1", "kf12", "RGB", "CO", "kUP5",
                                  "AX", "U8", "Ms", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<TerminalDescription> first = TerminalDescription::parse(bytes);
    const std::optional<TerminalDescription> again = TerminalDescription::parse(bytes);
    fuzz::require(first.has_value() == again.has_value(), "the same bytes read once and not again");
    if (!first) return 0;
    for (const char* text : kNames) {
        const CapabilityName name = CapabilityName::named(text);
        fuzz::require(first->flag(name) == again->flag(name), "a flag read differently");
        fuzz::require(first->number(name) == again->number(name), "a number read differently");
        fuzz::require(first->number(name) >= -1, "a number below -1");
        const std::optional<std::string_view> value = first->string(name);
        fuzz::require(value == again->string(name), "a string read differently");
        if (value) {
            fuzz::require(bytes.find(std::string(*value) + '\0') != std::string::npos,
                          "a string that is not in the bytes, ended by a NUL");
        }
    }
    return 0;
}
