#pragma once
// Items of the game's small text files: a string or a number per line, each
// line ended by CR LF, read back item by item: blanks skipped, a comma or a line end ends an item.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trelk {

class ItemWriter {
public:
    void writeItem(std::string_view text);  // the text, then CR LF
    void writeItem(float number);           // the default number form, then CR LF
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads items from the bytes of a file. Every item is bounded in length, so
// a damaged or hostile file can never make an item grow without limit.
class ItemReader {
public:
    static constexpr std::size_t kMaxItemLength = 255;

    explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

    // Skips leading blanks and line ends, then reads up to the next comma or
    // line end (a string opened by a double quote runs to the closing quote).
    // Trailing blanks are dropped. nullopt when no item is left. An item
    // longer than kMaxItemLength keeps its first kMaxItemLength bytes; the
    // rest of it is passed over, so the items after it keep their places.
    std::optional<std::string> readString();
    // The next item as a decimal number; nullopt when no item is left or the
    // whole item is not a number ("abc", "12x", an empty item, one cut short)
    // (the item is used up either way).
    std::optional<float> readNumber();
    bool atEnd() const;

private:
    // The next item; *cut (when given) tells whether bytes of it other than
    // blanks were passed over because it was longer than kMaxItemLength.
    std::optional<std::string> readItem(bool* cut);

    std::string_view bytes_;
    std::size_t position_ = 0;
};

}  // namespace trelk
