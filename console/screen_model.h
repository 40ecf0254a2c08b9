#pragma once
// The 80x25 text screen as DOS kept it: code page 437 codes and colours, one
// cursor, one current colour and a text viewport. Both consoles draw through
// it, so the terminal shows exactly what the headless tests read.

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace trelk {

struct Cell {
    unsigned char code = ' ';
    std::uint8_t colour = 0;
    constexpr bool operator==(const Cell&) const = default;
};

class ScreenModel {
public:
    ScreenModel();

    void locate(int row, int column, bool cursorVisible);
    void setColour(int colour);
    int colour() const { return colour_; }
    void write(std::string_view cp437);
    void writeLine(std::string_view cp437);
    void clearScreen();
    void setTextViewport(int top, int bottom);
    void clearTextViewport();
    void resetTextViewport();

    // 1-based. Inline: the picture reads every cell of the rows it draws.
    const Cell& cell(int row, int column) const {
        assert(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns);
        return cells_[row - 1][column - 1];
    }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }

    // Rows whose cells changed since the last takeDirtyRows(); bit r-1 for row r.
    std::uint32_t takeDirtyRows();
    void markAllDirty() { dirty_ = (1u << kScreenRows) - 1; }

    // The text of one row as code page 437 bytes, or a piece of it.
    std::string text(int row, int column, int length) const;

private:
    void newLine();
    void scrollViewport();
    void clearRows(int top, int bottom);

    std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
    int row_ = 1;
    int column_ = 1;
    int colour_ = 7;
    bool cursorVisible_ = false;
    int viewportTop_ = 1;
    int viewportBottom_ = kScreenRows;
    std::uint32_t dirty_ = 0;
};

}  // namespace trelk
