// The item reader on any bytes: every item is bounded, reading always ends,
// and what an item writer writes reads back as written.

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/items.h"
#include "fuzz_support.h"

using namespace trelk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::textOf(data, size);

    // Strings and numbers in the order the input's first byte picks.
    const unsigned pattern = size > 0 ? data[0] : 0;
    ItemReader reader(bytes);
    std::size_t items = 0;
    for (unsigned i = 0; !reader.atEnd(); ++i) {
        if (pattern >> (i % 8) & 1) {
            const std::optional<std::string> item = reader.readString();
            if (!item) break;
            fuzz::require(item->size() <= ItemReader::kMaxItemLength, "an item longer than the limit");
        } else {
            (void)reader.readNumber();
        }
        // Each item uses up at least one byte, so a reader can never stall.
        fuzz::require(++items <= size, "more items than bytes");
    }

    // A string without quotes, commas or line ends, written and read back.
    std::string plain;
    for (const char ch : bytes.substr(0, ItemReader::kMaxItemLength))
        if (ch != '"' && ch != ',' && ch != '\r' && ch != '\n' && ch != ' ' && ch != '\t' && ch != '\0')
            plain += ch;
    if (!plain.empty()) {
        ItemWriter writer;
        writer.writeItem(plain);
        ItemReader back(writer.bytes());
        const std::optional<std::string> read = back.readString();
        fuzz::require(read && *read == plain, "a written string reads back otherwise");
    }
    return 0;
}
