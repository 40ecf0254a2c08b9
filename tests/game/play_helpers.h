#pragma once
// What the game tests share: a game on the memory console with a random
// source the test can script, and loops that run the game's steps.

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "console/memory_console.h"
#include "console/random.h"
#include "game/catalogue.h"
#include "game/game.h"
#include "game/play.h"
#include "game/settings.h"

namespace trelk::testing {

// Hands out the numbers the test queued, and counts them.
class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<float> values) : values_(values) {}
    void push(float value) { values_.push_back(value); }
    float random() override {
        if (values_.empty()) throw std::logic_error("the scripted random numbers ran out");
        const float value = values_.front();
        values_.pop_front();
        ++taken_;
        return value;
    }
    void seed(float) override {}
    std::size_t taken() const { return taken_; }
    std::size_t left() const { return values_.size(); }

private:
    std::deque<float> values_;
    std::size_t taken_ = 0;
};

// The random numbers that deal piece n (1 to 24) and colour k (1 to 15).
constexpr float pieceDraw(int n) { return (n - 0.5f) / 24; }
constexpr float colourDraw(int k) { return (k - 0.5f) / 15; }

// A game already past its play screen: settings derived, level 0, an empty
// Well, and no piece in play until the test places or deals one.
struct GameFixture {
    explicit GameFixture(WellSize size = WellSize::Standard, GameSpeed speed = GameSpeed::Medium,
                         SkillLevel skill = SkillLevel::Medium) {
        game.wellSize = size;
        game.gameSpeed = speed;
        game.skillLevel = skill;
        game.settings = settingsFor(size, speed, skill);
    }

    // Puts catalogue piece n in play with its box's top-left cell at (column, row).
    void place(int n, float column, float row, float colour = 9) {
        game.piece = Piece{};
        fillPieceMatrix(game.piece.matrix, n);
        game.piece.number = static_cast<float>(n);
        game.piece.colour = colour;
        game.piece.column = column;
        game.piece.row = row;
    }

    // Fills interior row y, leaving the listed columns empty.
    void fillRow(int y, std::initializer_list<int> gaps = {}, float colour = 5) {
        for (int x = 1; x < static_cast<int>(game.settings.wellWidth); ++x) game.well.at(x, y) = colour;
        for (int x : gaps) game.well.at(x, y) = 0;
    }

    // Performs steps from `from` until the scripted keys are used up and the
    // next pass would read one, or a step the flow performs comes out.
    GameStep play(GameStep from = GameStep::PollKeys) {
        GameStep step = from;
        while (!isGameEnd(step) && !(step == GameStep::PollKeys && console.keysLeft() == 0))
            step = performGameStep(step, game);
        return step;
    }

    int screenColour(int x, int y) const { return console.colourAt(y, wellScreenColumn(game.settings, x)); }

    MemoryConsole console;
    ScriptedRandom random;
    Game game{console, random};
};

// Every code and colour of the screen, to show that a step changed nothing.
inline std::string screenDump(const MemoryConsole& console) {
    std::string dump;
    for (int row = 1; row <= kScreenRows; ++row)
        for (int column = 1; column <= kScreenColumns; ++column) {
            dump += static_cast<char>(console.codeAt(row, column));
            dump += static_cast<char>(console.colourAt(row, column));
        }
    return dump;
}

inline bool samePiece(const Piece& a, const Piece& b) {
    return a.matrix == b.matrix && a.number == b.number && a.colour == b.colour && a.column == b.column &&
           a.row == b.row;
}

// Performs game steps from `step` until one that the flow performs comes out.
inline GameStep runGame(Game& game, GameStep step) {
    while (!isGameEnd(step)) step = performGameStep(step, game);
    return step;
}

// Performs game steps from `step` until `target` is next (not performed), or
// a step the flow performs comes out.
inline GameStep runUntil(Game& game, GameStep step, GameStep target) {
    while (!isGameEnd(step) && step != target) step = performGameStep(step, game);
    return step;
}

}  // namespace trelk::testing
