// Every terminal description installed on the system, in a UTF-8 and in the
// C locale: the title, the play screen after a drop and the end-of-game
// table drawn right through the model terminal, or refused in one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/terminal/capabilities.h"
#include "console/terminal/picture.h"
#include "flow/flow_fixture.h"
#include "flow/high_scores.h"
#include "flow/start_up.h"
#include "game/drawing.h"
#include "game/play_helpers.h"
#include "game/play_screen.h"
#include "tests/terminal/picture_helpers.h"

namespace trelk {
namespace {

using testing::VtModel;

// The three screens, drawn once by the game's own code on the memory console.
struct Screens {
    ScreenModel title, play, table;
};

const Screens& gameScreens() {
    static const Screens screens = [] {
        Screens made;
        {
            testing::HeadlessRun h;
            try {
                showTitle(h.run);
            } catch (const KeyScriptExhausted&) {
            }
            made.title = h.console.screen();
        }
        {
            testing::GameFixture f;
            f.console.pushText("0");
            startPlayScreen(f.game);
            // A piece landed on the floor, the next one falling, the preview.
            for (int x = 1; x <= 4; ++x) drawWellCell(f.console, f.game.settings, x, 24, 12);
            f.place(3, 5, 4, 14);
            drawPiece(f.game);
            drawPreview(f.console, f.game.piece.matrix, 11);
            made.play = f.console.screen();
        }
        {
            testing::HeadlessRun h;
            h.run.highScores = testing::tableOf({{"ABC", 12, 4500}, {"XY", 3, 900}});
            h.run.game.rows = 12;
            h.run.game.score = 4500;
            try {
                showHighScores(h.run);
            } catch (const KeyScriptExhausted&) {
            }
            made.table = h.console.screen();
        }
        return made;
    }();
    return screens;
}

// The terminal's own strings, as far as the picture sends them, taught to
// the model with what each does: most of these terminals are no ECMA-48 ones.
using Lesson = std::vector<std::pair<std::string, VtModel::Meaning>>;

Lesson lessonOf(const TerminalDescription& description, int lines, int columns) {
    using Action = VtModel::Action;
    Lesson lesson;
    const auto learn = [&](std::string bytes, VtModel::Meaning meaning) { lesson.emplace_back(std::move(bytes), meaning); };
    const auto string = [&](CapabilityName name) { return capabilities::usable(description, name); };
    // The plain ECMA-48 forms the model reads as they are.
    if (const auto cup = string("cup"); cup && !capabilities::plainCursorMove(*cup, 0, 0))
        for (int line = 0; line < lines; ++line)
            for (int column = 0; column < columns; ++column)
                learn(capabilities::filledIn(*cup, line, column), {Action::MoveTo, line, column});
    if (const auto cuf = string("cuf"); cuf && !capabilities::plainCursorMove(*cuf, 1))
        for (int n = 1; n < columns; ++n) learn(capabilities::filledIn(*cuf, n), {Action::Right, n});
    if (const auto setaf = string("setaf"))
        for (int colour = 0; colour < std::min(description.number("colors"), 16); ++colour)
            learn(capabilities::filledIn(*setaf, colour), {Action::Ink, colour});
    if (const auto setab = string("setab")) learn(capabilities::filledIn(*setab, 0), {Action::Paper, 0});
    struct Plain {
        CapabilityName name;
        Action action;
    };
    const Plain plain[] = {
        {"rmacs", Action::AlternateOff}, {"smacs", Action::AlternateOn}, {"sgr0", Action::Plain},
        {"bold", Action::Bold},          {"clear", Action::ClearScreen}, {"home", Action::Home},
        {"ed", Action::EraseDown},       {"el", Action::EraseLine},      {"civis", Action::HideCursor},
        {"cnorm", Action::ShowCursor},   {"enacs", Action::Nothing},
    };
    for (const auto& [name, action] : plain)
        if (const auto text = string(name)) learn(*text, {action});
    return lesson;
}

class InstalledDescription : public ::testing::TestWithParam<testing::Installed> {};

TEST_P(InstalledDescription, DrawsTheGameOrSaysWhyNot) {
    const std::optional<TerminalDescription> description =
        findDescription(GetParam().terminal, descriptionDirectories(nullptr, nullptr, nullptr, true));
    if (!description) GTEST_SKIP() << "not a description the reader takes";
    const Lesson lesson = lessonOf(*description, 25, 80);
    for (const bool utf8 : {true, false}) {
        if (const std::optional<std::string> refusal = pictureRefusal(*description, utf8)) {
            EXPECT_FALSE(refusal->empty());
            EXPECT_EQ(refusal->find('\n'), std::string::npos) << *refusal;
            return;
        }
        Picture picture(*description, utf8);
        VtModel terminal(25, 80, testing::behaviourOf(*description, utf8));
        for (const auto& [bytes, meaning] : lesson) terminal.learn(bytes, meaning);
        const Placement placement = placementFor(25, 80);
        // What the description lets the picture show: its palette, and bold
        // where it can be ended again, takes no cell and goes with colour.
        const bool directColour = description->flag("RGB") || description->number("RGB") > 0 ||
                                  description->string("RGB").has_value();
        const int palette = paletteColours(description->number("colors"), directColour, description->number("CO"));
        const int noColour = picture.colourful() ? std::max(description->number("ncv"), 0) : 0;
        const bool bold = capabilities::usable(*description, "bold") && capabilities::usable(*description, "sgr0") &&
                          capabilities::usable(*description, "bold") != capabilities::usable(*description, "sgr0") &&
                          description->number("xmc") < 0 && (noColour & 32) == 0;
        const testing::Expectation expectation{picture.colourful() ? (palette >= 16 ? 16 : 8) : 0, bold};
        std::string out;
        picture.clearAll(out, 25, 80);
        bool first = true;
        for (const auto& [what, screen] : {std::pair{"title", &gameScreens().title}, std::pair{"play", &gameScreens().play},
                                           std::pair{"table", &gameScreens().table}}) {
            ScreenModel shown = *screen;
            if (first) shown.markAllDirty();
            first = false;
            picture.render(out, shown, ~0u, placement);
            terminal.feed(out);
            out.clear();
            testing::expectShows(terminal, shown, placement, *description, utf8, expectation,
                                 std::string(what) + (utf8 ? " in UTF-8" : " in C"));
            if (HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Installed, InstalledDescription, ::testing::ValuesIn(testing::installedDescriptions()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace trelk
