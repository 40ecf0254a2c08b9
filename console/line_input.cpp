#include "console/line_input.h"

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

}  // namespace

std::string editLine(Console& console, const ScreenModel& screen, std::string_view prompt) {
    const int promptRow = screen.cursorRow();
    const int promptColumn = screen.cursorColumn();
    bool redoShown = false;
    for (;;) {
        console.locate(promptRow, promptColumn, true);
        console.write(prompt);
        console.write("? ");
        const int answerColumn = screen.cursorColumn();
        const int capacity = kScreenColumns - answerColumn + 1;
        std::string answer;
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
                console.locate(promptRow, answerColumn + static_cast<int>(answer.size()), true);
                console.write(" ");
                console.locate(promptRow, answerColumn + static_cast<int>(answer.size()), true);
                continue;
            }
            if (!isLineCharacter(key.code) || static_cast<int>(answer.size()) >= capacity) continue;
            console.locate(promptRow, answerColumn + static_cast<int>(answer.size()), true);
            answer.push_back(static_cast<char>(key.code));
            console.write(std::string(1, static_cast<char>(key.code)));
        }
        const int keptColour = console.colour();
        if (answer.find(',') == std::string::npos) {
            if (redoShown) {
                console.locate(promptRow + 1, promptColumn);
                console.write(std::string(kRedo.size(), ' '));
            }
            console.locate(promptRow, answerColumn + static_cast<int>(answer.size()), false);
            return trimmed(answer);
        }
        // Blank the refused answer, say why below it, and ask again in place.
        console.locate(promptRow, answerColumn);
        console.write(std::string(answer.size(), ' '));
        if (promptRow < kScreenRows) {
            console.locate(promptRow + 1, promptColumn);
            console.setColour(keptColour);
            console.write(kRedo);
            redoShown = true;
        }
    }
}

}  // namespace trelk
