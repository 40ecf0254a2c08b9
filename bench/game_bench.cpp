// What a game costs on the memory console: one keyboard pass, one landing
// that removes rows, one whole game of careless keys.

#include <benchmark/benchmark.h>

#include <random>

#include "console/memory_console.h"
#include "console/random.h"
#include "game/catalogue.h"
#include "game/dealing.h"
#include "game/game.h"
#include "game/play.h"
#include "game/scoring.h"

namespace trelk {
namespace {

void putPiece(Game& game, int n, float column, float row) {
    game.piece = Piece{};
    fillPieceMatrix(game.piece.matrix, n);
    game.piece.number = static_cast<float>(n);
    game.piece.colour = 9;
    game.piece.column = column;
    game.piece.row = row;
}

Game standardGame(Console& console, RandomSource& random) {
    Game game(console, random);
    game.settings = settingsFor(WellSize::Standard, GameSpeed::Medium, SkillLevel::Medium);
    return game;
}

// An idle pass and its threshold test, the commonest thing the game does.
void idleKeyboardPass(benchmark::State& state) {
    MemoryConsole console;
    SeededRandom random(1);
    Game game = standardGame(console, random);
    putPiece(game, 4, 4, 5);
    for (auto _ : state) {
        console.pushKey(Key::none());
        game.fallCounter = 0;
        benchmark::DoNotOptimize(performGameStep(performGameStep(GameStep::PollKeys, game), game));
    }
}
BENCHMARK(idleKeyboardPass);

// A pass that moves the piece a column: erase, test, draw.
void movingKeyboardPass(benchmark::State& state) {
    MemoryConsole console;
    SeededRandom random(1);
    Game game = standardGame(console, random);
    putPiece(game, 4, 4, 5);
    bool right = true;
    for (auto _ : state) {
        console.pushKey(right ? keys::right : keys::left);
        right = !right;
        benchmark::DoNotOptimize(performGameStep(performGameStep(GameStep::PollKeys, game), game));
    }
}
BENCHMARK(movingKeyboardPass);

// The upright bar completing three rows under a stack that reaches row 12:
// three removals, each shifting and redrawing the stack, and the bonus.
void landingThatRemovesThreeRows(benchmark::State& state) {
    MemoryConsole console;
    SeededRandom random(1);
    Game game = standardGame(console, random);
    Well prepared{};
    for (int y = 12; y <= 22; ++y)
        for (int x = 1; x <= 11; ++x) prepared.at(x, y) = (y >= 20 || (x + y) % 3 != 0) && x != 5 ? 3.0f : 0.0f;
    for (auto _ : state) {
        game.well = prepared;
        game.score = game.rows = game.level = 0;
        putPiece(game, 3, 4, 20);
        landPiece(game);
        benchmark::DoNotOptimize(settleLanding(game));
        if (game.rows != 3) state.SkipWithError("the landing did not remove three rows");
    }
}
BENCHMARK(landingThatRemovesThreeRows);

// A whole game from the play screen to the full Well, on random keys.
void wholeHeadlessGame(benchmark::State& state) {
    std::mt19937 keys(5);
    const Key choices[] = {Key::none(), Key::none(), keys::left, keys::right, keys::up, keys::space};
    std::int64_t pieces = 0;
    for (auto _ : state) {
        MemoryConsole console;
        SeededRandom random(static_cast<std::uint32_t>(keys()));
        Game game(console, random);
        console.pushKey(Key::plain('5'));
        GameStep step = GameStep::PlayScreen;
        while (!isGameEnd(step)) {
            if (console.keysLeft() == 0)
                for (int i = 0; i < 256; ++i) console.pushKey(choices[keys() % 6]);
            if (step == GameStep::DealPiece) ++pieces;
            step = performGameStep(step, game);
        }
        benchmark::DoNotOptimize(game.score);
    }
    state.counters["pieces/game"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kAvgIterations);
}
BENCHMARK(wholeHeadlessGame);

}  // namespace
}  // namespace trelk
