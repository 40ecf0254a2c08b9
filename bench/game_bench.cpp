// What a game costs on the memory console: one keyboard pass, the wait that
// stands for all the idle passes up to a drop, one landing that removes rows,
// one whole game of careless keys, and the memory a long session keeps.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "console/memory_console.h"
#include "console/random.h"
#include "game/catalogue.h"
#include "game/dealing.h"
#include "game/drawing.h"
#include "game/game.h"
#include "game/keyboard_loop.h"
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

// An idle pass whose wait a key ends in its first pass (the script holds no
// further idle entries), and its threshold test.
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

// The idle pass the loop once repeated until the drop: read no key, add the
// increment, sleep one pass, test the threshold.
void idlePassOneAtATime(benchmark::State& state) {
    MemoryConsole console;
    SeededRandom random(1);
    Game game = standardGame(console, random);
    putPiece(game, 4, 4, 5);
    for (auto _ : state) {
        console.pushKey(Key::none());
        game.fallCounter = 0;
        game.lastKey = console.readKey();
        game.fallCounter += idleIncrement(game.level);
        console.pause(Pause::KeyboardPass);
        benchmark::DoNotOptimize(checkFallTimer(game));
    }
}
BENCHMARK(idlePassOneAtATime);

// What replaces the 494 such passes from one drop to the next at Medium
// level 0: a key read, the passes to the threshold worked out, one wait on
// the timed console, all of them counted at once, and the threshold test.
void idlePassesToTheDropAtOnce(benchmark::State& state) {
    MemoryConsole console;
    console.scheduleKey(std::chrono::microseconds{0}, Key::plain('0'));  // puts the console on its clock
    console.readKey();
    SeededRandom random(1);
    Game game = standardGame(console, random);
    putPiece(game, 4, 4, 5);
    for (auto _ : state) {
        game.fallCounter = 0;
        if (performGameStep(performGameStep(GameStep::PollKeys, game), game) != GameStep::TryFall)
            state.SkipWithError("the wait did not reach the drop");
    }
    state.counters["passes"] = benchmark::Counter(static_cast<double>(console.idlePassesAccounted()),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(idlePassesToTheDropAtOnce);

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

// The resident memory as the kernel counts it, in KiB; 0 where it cannot tell.
double residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6));
    return 0;
}

// Games one after another on random keys, as a long session plays them: the
// memory after 10,000 pieces must be what it was after 100.
void memoryOverTenThousandPieces(benchmark::State& state) {
    std::mt19937 keys(7);
    const Key choices[] = {Key::none(), Key::none(), keys::left, keys::right, keys::up, keys::space};
    double after100 = 0;
    double after10000 = 0;
    for (auto _ : state) {
        std::int64_t pieces = 0;
        while (pieces < 10'000) {
            // A console per game: the memory console keeps every sound it
            // was given, which the terminal does not.
            MemoryConsole console;
            SeededRandom random(static_cast<std::uint32_t>(keys()));
            Game game(console, random);
            console.pushKey(Key::plain(static_cast<unsigned char>('0' + keys() % 10)));
            GameStep step = GameStep::PlayScreen;
            while (!isGameEnd(step) && pieces < 10'000) {
                if (console.keysLeft() == 0)
                    for (int i = 0; i < 256; ++i) console.pushKey(choices[keys() % 6]);
                if (step == GameStep::DealPiece && ++pieces == 100) after100 = residentKiB();
                step = performGameStep(step, game);
            }
            benchmark::DoNotOptimize(game.score);
        }
        after10000 = residentKiB();
    }
    state.counters["rss_after_100_pieces_KiB"] = after100;
    state.counters["rss_after_10000_pieces_KiB"] = after10000;
}
BENCHMARK(memoryOverTenThousandPieces)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelk
