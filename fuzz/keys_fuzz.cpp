// The key decoder on any bytes from the keyboard, with the descriptions of
// an xterm and of the Linux console, in UTF-8 and in ISO 8859-1: it never
// fails, gives no more keys than bytes and never an empty key, keeps no more
// than a key string's start from one read to the next, and gives the same
// keys however the bytes are cut into reads. Printable ASCII comes through
// as exactly those keys.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/keyboard.h"
#include "fuzz_support.h"

using namespace trelk;

namespace {

const TerminalDescription& described(const char* name) {
    static const std::vector<std::string> directories{"/usr/share/terminfo", "/lib/terminfo"};
    static std::vector<std::pair<std::string, TerminalDescription>> loaded;
    for (const auto& [term, description] : loaded)
        if (term == name) return description;
    std::optional<TerminalDescription> description = findDescription(name, directories);
    if (!description) fuzz::fail("a terminal description the target needs is not installed");
    return loaded.emplace_back(name, std::move(*description)).second;
}

// The keys of the bytes cut into reads at the cuts, the escape delay over
// at the end.
std::vector<TypedKey> decoded(std::string_view bytes, const std::vector<std::size_t>& cuts,
                              const TerminalDescription& description, const Charset& charset) {
    KeyDecoder decoder(description, charset);
    std::vector<TypedKey> keys;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        decoder.decode(bytes.substr(from, cut - from), keys);
        fuzz::require(decoder.heldBytes() <= KeyDecoder::kLongestKeyString, "more kept than a key string");
        from = cut;
    }
    decoder.decode(bytes.substr(from), keys);
    decoder.delayOver(keys);
    fuzz::require(!decoder.awaitsRest(), "still awaits the rest after the delay");
    fuzz::require(decoder.heldBytes() == 0, "bytes held after the delay");
    return keys;
}

void check(std::string_view bytes, const TerminalDescription& description, const Charset& charset) {
    const std::vector<TypedKey> whole = decoded(bytes, {}, description, charset);
    fuzz::require(whole.size() <= bytes.size(), "more keys than bytes");
    for (const TypedKey& key : whole) fuzz::require(!key.key.isNone(), "an empty key");
    if (bytes.empty()) return;
    // Cut into three reads where the first two bytes say.
    std::size_t first = static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
    std::size_t second = static_cast<unsigned char>(bytes[bytes.size() > 1 ? 1 : 0]) % (bytes.size() + 1);
    if (first > second) std::swap(first, second);
    fuzz::require(decoded(bytes, {first, second}, description, charset) == whole, "a cut between reads changed the keys");

    bool printable = true;
    for (const char ch : bytes) printable = printable && ch >= 32 && ch <= 126;
    if (!printable) return;
    fuzz::require(whole.size() == bytes.size(), "printable characters lost");
    for (std::size_t i = 0; i < whole.size(); ++i)
        fuzz::require(whole[i] == TypedKey{Key::plain(static_cast<unsigned char>(bytes[i]))},
                      "a printable character changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint32_t, 128> latin1{};
    for (std::uint32_t byte = 0x80; byte <= 0xFF; ++byte) latin1[byte - 0x80] = byte;
    const std::string_view bytes = fuzz::textOf(data, size);
    for (const char* term : {"xterm-256color", "linux"}) {
        check(bytes, described(term), Charset::utf8());
        check(bytes, described(term), Charset::singleBytes(latin1));
    }
    return 0;
}
