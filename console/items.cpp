#include "console/items.h"

#include "console/numbers.h"

namespace trelk {
namespace {

constexpr char kQuote = '"';

bool isBlank(char ch) { return ch == ' ' || ch == '\t'; }
bool isLineEnd(char ch) { return ch == '\r' || ch == '\n'; }

}  // namespace

void ItemWriter::writeItem(std::string_view text) {
    bytes_.append(text);
    bytes_.append("\r\n");
}

void ItemWriter::writeItem(float number) {
    bytes_.append(defaultNumberForm(number));
    bytes_.append("\r\n");
}

bool ItemReader::atEnd() const {
    for (std::size_t i = position_; i < bytes_.size(); ++i)
        if (!isBlank(bytes_[i]) && !isLineEnd(bytes_[i])) return false;
    return true;
}

std::optional<std::string> ItemReader::readString() {
    return readItem(nullptr);
}

std::optional<float> ItemReader::readNumber() {
    bool cut = false;
    const std::optional<std::string> item = readItem(&cut);
    if (!item || cut || !isWholeNumber(*item)) return std::nullopt;
    return valueOf(*item);
}

// One item, in the manner of INPUT#: blanks and line ends before it are
// skipped; a quoted item runs to its closing quote (line ends included) and
// whatever follows up to the next delimiter is dropped; an unquoted item runs
// to the next comma or line end and loses its trailing blanks. The delimiter
// is used up (CR LF counts as one line end). Only the first kMaxItemLength
// bytes of an item are kept; the rest of it is passed over, so a long line
// stays one item and the items after it keep their places.
std::optional<std::string> ItemReader::readItem(bool* cut) {
    const std::size_t size = bytes_.size();
    while (position_ < size && (isBlank(bytes_[position_]) || isLineEnd(bytes_[position_]))) ++position_;
    if (position_ >= size) return std::nullopt;

    std::string item;
    bool dropped = false;  // a byte other than a blank did not fit
    const auto keep = [&](char ch) {
        if (item.size() < kMaxItemLength)
            item.push_back(ch);
        else if (!isBlank(ch))
            dropped = true;
    };

    if (bytes_[position_] == kQuote) {
        ++position_;
        while (position_ < size && bytes_[position_] != kQuote) keep(bytes_[position_++]);
        if (position_ < size) ++position_;  // the closing quote
        while (position_ < size && bytes_[position_] != ',' && !isLineEnd(bytes_[position_])) ++position_;
    } else {
        while (position_ < size && bytes_[position_] != ',' && !isLineEnd(bytes_[position_]))
            keep(bytes_[position_++]);
        while (!item.empty() && isBlank(item.back())) item.pop_back();
    }

    if (position_ < size) {
        const char delimiter = bytes_[position_++];
        if (delimiter == '\r' && position_ < size && bytes_[position_] == '\n') ++position_;
    }
    if (cut) *cut = dropped;
    return item;
}

}  // namespace trelk
