// Many games of random keys, headless, with the game's invariants checked
// after every landing. The loop performs one step at a time, as the program
// does, so however many pieces are played the stack stays as it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "console/memory_console.h"
#include "console/screen_model.h"
#include "console/random.h"
#include "game/game.h"
#include "game/piece.h"
#include "game/play.h"

namespace trelk {
namespace {

// Keys without an action, and the sound key: noise between the moves.
Key noiseKey(std::mt19937& engine) {
    switch (engine() % 6) {
    case 0: return Key::plain(engine() % 2 ? 's' : 'S');
    case 1: return Key::plain(static_cast<unsigned char>('0' + engine() % 10));
    case 2: return keys::down;
    case 3: return keys::enter;
    default: return Key::none();
    }
}

// How high the stack stands in Well column x: 0 when the column is empty.
int stackHeight(const Well& well, int x) {
    for (int y = 1; y <= Well::kLowestCubeRow; ++y)
        if (well.at(x, y) != 0) return Well::kLowestCubeRow + 1 - y;
    return 0;
}

// A careless player: a few random turns, then sideways towards a low part of
// the stack with stray keys in between, then a drop, or now and then the
// slow fall. Never Esc, so a game ends only when the Well is full.
void planPiece(const Game& game, std::mt19937& engine, MemoryConsole& console) {
    auto noise = [&] {
        while (engine() % 4 == 0) console.pushKey(noiseKey(engine));
    };
    PieceMatrix shape = game.piece.matrix;
    const int turns = static_cast<int>(engine() % 4);
    for (int i = 0; i < turns; ++i) {
        noise();
        console.pushKey(keys::up);
        shape = turnedQuarter(shape);
    }
    int first = 3, last = 1;
    for (int c = 1; c <= 3; ++c)
        if (hasCubeInColumn(shape, c)) {
            first = std::min(first, c);
            last = std::max(last, c);
        }
    const int width = static_cast<int>(game.settings.wellWidth);
    const int span = last - first;
    int best = 1, bestHeight = Well::kLowestCubeRow + 1;
    for (int x = 1; x + span < width; ++x) {
        int height = 0;
        for (int dx = 0; dx <= span; ++dx) height = std::max(height, stackHeight(game.well, x + dx));
        if (height < bestHeight || (height == bestHeight && engine() % 3 == 0)) {
            best = x;
            bestHeight = height;
        }
    }
    const int from = static_cast<int>(game.piece.column) + first - 1;
    for (int i = 0; i < std::abs(best - from); ++i) {
        noise();
        console.pushKey(best > from ? keys::right : keys::left);
    }
    noise();
    if (engine() % 20 == 0) console.pushIdle(300);
    console.pushKey(keys::space);
}

class Soak : public ::testing::Test {
protected:
    // The Well holds cubes only inside the walls and above the floor, and the
    // screen's Well area shows a cube exactly where the Well holds one.
    void expectWellMatchesScreen() {
        const int width = static_cast<int>(game.settings.wellWidth);
        for (int x = 0; x < Well::kColumns; ++x)
            for (int y = 0; y < Well::kRows; ++y) {
                const float cell = game.well.at(x, y);
                if (cell == 0) continue;
                ASSERT_TRUE(x >= 1 && x < width && y >= 1 && y <= Well::kLowestCubeRow)
                    << "a cube at " << x << ", " << y << " after " << landings << " landings";
                ASSERT_TRUE(cell >= 1 && cell <= 15 && cell == std::floor(cell)) << cell;
            }
        const ScreenModel& screen = console.screen();
        for (int x = 1; x < width; ++x)
            for (int y = 1; y <= Well::kLowestCubeRow; ++y) {
                const bool cube = game.well.at(x, y) != 0;
                const int s = wellScreenColumn(game.settings, x);
                for (const Cell& cell : {screen.cell(y, s), screen.cell(y, s + 1)}) {
                    const bool shown = cell.colour != 0;
                    if (shown != cube || (shown && cell.code != 219))
                        FAIL() << "cell " << x << ", " << y << " after " << landings << " landings";
                }
            }
    }

    void expectValuesConsistent(float rowsBefore) {
        ASSERT_EQ(game.level, startLevel + std::floor(game.rows / game.settings.rowsPerLevel));
        ASSERT_GE(game.rows, rowsBefore);
        ASSERT_LE(game.rows, rowsBefore + 3);
        ASSERT_EQ(game.score, std::floor(game.score));
        ASSERT_EQ(game.rows, std::floor(game.rows));
    }

    void expectPieceInside() {
        ASSERT_GE(game.piece.column, 1);
        ASSERT_LE(game.piece.column, game.settings.wellWidth - 3);
        ASSERT_LE(lowestCubeWellRow(game.piece), Well::kLowestCubeRow);
    }

    // What the end-of-game screen does before the next game.
    void startNextGame() {
        game.well = Well{};
        game.score = game.rows = game.level = 0;
        ++games;
        game.wellSize = static_cast<WellSize>(games % 3);
        game.gameSpeed = static_cast<GameSpeed>(games / 3 % 3);
        game.skillLevel = static_cast<SkillLevel>(games / 9 % 3);
    }

    MemoryConsole console;
    SeededRandom random{20240611};
    Game game{console, random};
    std::mt19937 keyEngine{99};
    int landings = 0;
    int games = 0;
    float startLevel = 0;
};

TEST_F(Soak, TenThousandPiecesKeepEveryInvariant) {
    constexpr int kPieces = 10000;
    float rowsBefore = 0;
    float rowsRemoved = 0;
    GameStep step = GameStep::PlayScreen;
    while (landings < kPieces) {
        if (step == GameStep::PlayScreen) {
            // The level prompt reads keys until a digit comes.
            console.pushKeys({keys::up, Key::plain('x'), Key::none()});
            console.pushKey(Key::plain(static_cast<unsigned char>('0' + keyEngine() % 10)));
        }
        if (step == GameStep::PollKeys && console.keysLeft() == 0) planPiece(game, keyEngine, console);
        const GameStep performed = step;
        step = performGameStep(step, game);
        ASSERT_NE(step, GameStep::Quit);
        if (performed == GameStep::PlayScreen) {
            startLevel = game.level;
        } else if (performed == GameStep::DealPiece || performed == GameStep::MoveDown) {
            ASSERT_NO_FATAL_FAILURE(expectPieceInside());
        } else if (performed == GameStep::SettleLanding) {
            ++landings;
            ASSERT_NO_FATAL_FAILURE(expectWellMatchesScreen());
            ASSERT_NO_FATAL_FAILURE(expectValuesConsistent(rowsBefore));
            rowsRemoved += game.rows - rowsBefore;
            rowsBefore = game.rows;
        }
        if (step == GameStep::GameOver) {
            startNextGame();
            rowsBefore = 0;
            step = GameStep::PlayScreen;
        }
        ASSERT_TRUE(!isGameEnd(step));
    }
    // The random play must have reached the parts worth soaking.
    EXPECT_GT(games, 20);
    EXPECT_GT(rowsRemoved, 100);
}

}  // namespace
}  // namespace trelk
