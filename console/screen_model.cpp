/*
 * Keeps the screen as an in-memory grid of coloured character cells and notes each changed row in
 * a bit mask, which takeDirtyRows hands over and empties. Text enters through write, which wraps
 * by way of newLine, and newLine scrolls only from the viewport's bottom row. Rows and columns are
 * 1-based for callers and shifted down by one to index the array.
 */
#include "console/screen_model.h"

#include <algorithm>
#include <cassert>

namespace trelk {

ScreenModel::ScreenModel() { markAllDirty(); }

void ScreenModel::locate(int row, int column, bool cursorVisible) {
    assert(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns);
    row_ = std::clamp(row, 1, kScreenRows);
    column_ = std::clamp(column, 1, kScreenColumns);
    cursorVisible_ = cursorVisible;
}

void ScreenModel::setColour(int colour) {
    assert(colour >= 0 && colour <= 15);
    colour_ = colour & 15;
}

void ScreenModel::write(std::string_view cp437) {
    for (const char ch : cp437) {
        // The wrap waits for the next character: after one lands in column 80, column_ rests at
        // 81, so filling the bottom row does not scroll by itself.
        if (column_ > kScreenColumns) newLine();
        Cell& cell = cells_[row_ - 1][column_ - 1];
        cell = Cell{static_cast<unsigned char>(ch), static_cast<std::uint8_t>(colour_)};
        dirty_ |= 1u << (row_ - 1);
        ++column_;
    }
}

void ScreenModel::writeLine(std::string_view cp437) {
    write(cp437);
    newLine();
}

// A DOS cursor that passes the last row of the viewport scrolls the viewport
// up by one row; outside the viewport it simply moves down.
void ScreenModel::newLine() {
    column_ = 1;
    if (row_ == viewportBottom_)
        scrollViewport();
    else if (row_ < kScreenRows)
        ++row_;
}

void ScreenModel::scrollViewport() {
    // cells_[r] is the row below screen row r, read before the loop overwrites it: in a viewport
    // of 5 to 7, rows 6 and 7 move up and row 7 is then blanked.
    for (int r = viewportTop_; r < viewportBottom_; ++r) cells_[r - 1] = cells_[r];
    clearRows(viewportBottom_, viewportBottom_);
    for (int r = viewportTop_; r <= viewportBottom_; ++r) dirty_ |= 1u << (r - 1);
}

void ScreenModel::clearRows(int top, int bottom) {
    for (int r = top; r <= bottom; ++r) {
        // A cleared cell is a blank of colour 0, whatever colour_ is.
        cells_[r - 1].fill(Cell{});
        dirty_ |= 1u << (r - 1);
    }
}

void ScreenModel::clearScreen() {
    clearRows(1, kScreenRows);
    row_ = 1;
    column_ = 1;
}

void ScreenModel::setTextViewport(int top, int bottom) {
    assert(top >= 1 && top <= bottom && bottom <= kScreenRows);
    viewportTop_ = top;
    viewportBottom_ = bottom;
    row_ = top;
    column_ = 1;
}

void ScreenModel::clearTextViewport() {
    clearRows(viewportTop_, viewportBottom_);
    row_ = viewportTop_;
    column_ = 1;
}

// The cursor stays where it is, unlike in setTextViewport.
void ScreenModel::resetTextViewport() {
    viewportTop_ = 1;
    viewportBottom_ = kScreenRows;
}

std::uint32_t ScreenModel::takeDirtyRows() {
    const std::uint32_t rows = dirty_;
    dirty_ = 0;
    return rows;
}

std::string ScreenModel::text(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= kScreenColumns; ++c)
        out.push_back(static_cast<char>(cell(row, c).code));
    return out;
}

}  // namespace trelk
