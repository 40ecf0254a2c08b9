#include "console/line_input.h"

#include <algorithm>
#include <string>

namespace trelk {
namespace {

constexpr std::string_view kRedo = "Redo from start";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The message, cut at the row's end so that it can neither wrap nor scroll.
std::string_view redoMessage(int column) {
    return kRedo.substr(0, static_cast<std::size_t>(kScreenColumns - column + 1));
}

}  // namespace

std::string editLine(Console& console, const ScreenModel& screen, std::string_view prompt) {
    const int promptRow = screen.cursorRow();
    // A cursor just past the row's end (after a write to column 80) stays on
    // the last column, as DOS would show it.
    const int promptColumn = std::min(screen.cursorColumn(), kScreenColumns);
    bool redoShown = false;
    int redoRow = 0;
    for (;;) {
        console.locate(promptRow, promptColumn, true);
        console.write(prompt);
        console.write("? ");
        // The answer follows the prompt on the row where the prompt ended; a
        // prompt that fills the row leaves no room (answerColumn 81).
        const int answerRow = screen.cursorRow();
        const int answerColumn = screen.cursorColumn();
        const int capacity = std::min(kScreenColumns - answerColumn + 1, kLongestAnswer);
        std::string answer;
        // The cursor after the answer, kept on the row when the row is full.
        const auto placeCursor = [&](bool visible) {
            const int column = answerColumn + static_cast<int>(answer.size());
            console.locate(answerRow, std::min(column, kScreenColumns), visible);
        };
        placeCursor(true);
        for (;;) {
            const Key key = console.readKey();
            if (key.isNone()) {
                console.pause(Pause::UntilKey);
                continue;
            }
            if (key.kind != Key::Kind::Plain) continue;
            if (key == keys::enter) break;
            if (key == keys::backspace || key.code == 127) {
                if (answer.empty()) continue;
                answer.pop_back();
                placeCursor(true);
                console.write(" ");
                placeCursor(true);
                continue;
            }
            if (!isLineCharacter(key.code) || static_cast<int>(answer.size()) >= capacity) continue;
            answer.push_back(static_cast<char>(key.code));
            console.write(std::string(1, static_cast<char>(key.code)));
            placeCursor(true);
        }
        if (answer.find(',') == std::string::npos) {
            if (redoShown) {
                console.locate(redoRow, promptColumn);
                console.write(std::string(redoMessage(promptColumn).size(), ' '));
            }
            placeCursor(false);
            return trimmed(answer);
        }
        // Blank the refused answer, say why below it, and ask again in place.
        console.locate(answerRow, std::min(answerColumn, kScreenColumns));
        console.write(std::string(answer.size(), ' '));
        if (answerRow < kScreenRows) {
            redoRow = answerRow + 1;
            console.locate(redoRow, promptColumn);
            console.write(redoMessage(promptColumn));
            redoShown = true;
        }
    }
}

}  // namespace trelk
