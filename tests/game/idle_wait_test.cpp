// The keyboard loop sleeps through its idle passes as one wait and counts
// them when the wait ends. These tests hold it to the loop it replaced, which
// slept and counted one pass at a time: on the same key timings both must
// drop the same rows at the same moments and show the same screens.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "console/memory_console.h"
#include "console/random.h"
#include "game/drawing.h"
#include "game/keyboard_loop.h"
#include "game/play.h"
#include "play_helpers.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using std::chrono::microseconds;
using testing::GameFixture;

// The keyboard pass as it was: every idle pass reads, adds its increment,
// sleeps one pass and is tested against the threshold on its own.
GameStep pollKeysPassByPass(Game& game) {
    game.lastKey = game.console.readKey();
    const Key key = game.lastKey;
    if (key.isNone()) {
        game.fallCounter += idleIncrement(game.level);
        game.console.pause(Pause::KeyboardPass);
        return GameStep::CheckFallTimer;
    }
    if (key == keys::space) {
        game.dropping = true;
        game.score += 2 * game.level;
        erasePiece(game);
        return GameStep::TryFall;
    }
    if (key == keys::esc) return GameStep::Quit;
    game.fallCounter += keyPassIncrement(game.level);
    if (key == keys::up) return GameStep::TryRotate;
    if (key == keys::right) return GameStep::TryMoveRight;
    if (key == keys::left) return GameStep::TryMoveLeft;
    if (key.isPlain('S') || key.isPlain('s')) return GameStep::ToggleSound;
    return GameStep::CheckFallTimer;
}

// Every cell, a row at a time: the comparison runs at every moment of every
// game, so it compares bytes.
static_assert(std::has_unique_object_representations_v<Cell>);
bool sameScreen(const ScreenModel& a, const ScreenModel& b) {
    for (int row = 1; row <= kScreenRows; ++row)
        if (std::memcmp(&a.cell(row, 1), &b.cell(row, 1), kScreenColumns * sizeof(Cell)) != 0) return false;
    return a.cursorRow() == b.cursorRow() && a.cursorColumn() == b.cursorColumn() &&
           a.cursorVisible() == b.cursorVisible() && a.colour() == b.colour();
}

struct Timing {
    microseconds at;
    Key key;
};

struct Configuration {
    WellSize size;
    GameSpeed speed;
    SkillLevel skill;
    std::uint32_t seed;
};

// One whole game headless on timed keys, the keyboard pass done by `poll`,
// played on from one moment a player could tell apart to the next: each key
// read, each row dropped, the end.
class TimedGame {
public:
    TimedGame(const std::vector<Timing>& timings, const Configuration& c, GameStep (*poll)(Game&))
        : random(c.seed), poll_(poll) {
        for (const Timing& t : timings) console.scheduleKey(t.at, t.key);
        game.wellSize = c.size;
        game.gameSpeed = c.speed;
        game.skillLevel = c.skill;
    }

    // The step whose moment has come; false at the end.
    bool playToNextMoment() {
        while (!isGameEnd(step)) {
            performed = step;
            step = performed == GameStep::PollKeys ? poll_(game) : performGameStep(performed, game);
            const bool keyRead =
                (performed == GameStep::PollKeys || performed == GameStep::PlayScreen) && !game.lastKey.isNone();
            if (keyRead || performed == GameStep::MoveDown || performed == GameStep::LandPiece) return true;
        }
        return false;
    }

    SeededRandom random;
    MemoryConsole console;
    Game game{console, random};
    GameStep step = GameStep::PlayScreen;
    GameStep performed = GameStep::PlayScreen;

private:
    GameStep (*poll_)(Game&);
};

// Key timings as a player makes them, and the awkward ones: bursts of keys at
// one instant, keys exactly on a pass's end or one microsecond beside it,
// long idle stretches across several drops, and Esc at the end.
std::vector<Timing> randomTimings(std::mt19937& engine, int lowestLevel, int highestLevel) {
    const Key steering[] = {keys::left, keys::right, keys::up,       keys::space,     keys::down,
                            keys::left, keys::right, Key::plain('S'), Key::plain('s'), Key::plain('x')};
    auto pick = [&](int n) { return static_cast<int>(engine() % static_cast<std::uint32_t>(n)); };
    const std::int64_t pass = MemoryConsole::kKeyboardPass.count();

    std::vector<Timing> timings;
    std::int64_t at = pick(50'000);
    const int level = lowestLevel + pick(highestLevel - lowestLevel + 1);
    timings.push_back({microseconds{at}, Key::plain(static_cast<unsigned char>('0' + level))});
    const int count = 5 + pick(60);
    for (int i = 0; i < count; ++i) {
        switch (pick(7)) {
        case 0: break;                                          // a burst: same instant
        case 1: at += pass * (1 + pick(600)); break;            // on a pass's end
        case 2: at += pass * (1 + pick(600)) + 1; break;        // just after it
        case 3: at += pass * (1 + pick(600)) - 1; break;        // just before it
        case 4: at += 1 + pick(3 * static_cast<int>(pass)); break;  // quick typing
        case 5: at += pick(1'000'000); break;                   // within a second
        case 6: at += 1'000'000 + pick(6'000'000); break;       // a long idle stretch
        }
        timings.push_back({microseconds{at}, steering[pick(10)]});
    }
    timings.push_back({microseconds{at + pick(2'000'000)}, keys::esc});
    return timings;
}

struct EquivalenceCase {
    const char* name;
    GameSpeed speed;
    int lowestLevel;
    int highestLevel;
    std::uint32_t seed;
};

class OneWait : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(OneWait, PlaysLikeWaitingPassByPass) {
    const EquivalenceCase& c = GetParam();
    std::mt19937 engine(c.seed);
    constexpr int kGames = 500;
    int overs = 0;
    std::size_t moments = 0;
    for (int g = 0; g < kGames; ++g) {
        const std::vector<Timing> timings = randomTimings(engine, c.lowestLevel, c.highestLevel);
        const Configuration configuration{static_cast<WellSize>(engine() % 3), c.speed,
                                          static_cast<SkillLevel>(engine() % 3),
                                          static_cast<std::uint32_t>(engine())};
        TimedGame closed(timings, configuration, pollKeys);
        TimedGame literal(timings, configuration, pollKeysPassByPass);
        // Only a failure spells out where it happened.
        auto where = [&] {
            return "game " + std::to_string(g) + ", " + std::to_string(literal.console.now().count()) +
                   " us, after step " + std::to_string(static_cast<int>(literal.performed));
        };
        for (;;) {
            const bool more = closed.playToNextMoment();
            ASSERT_EQ(more, literal.playToNextMoment()) << where();
            const Game& a = closed.game;
            const Game& b = literal.game;
            ASSERT_EQ(closed.console.now(), literal.console.now()) << where();
            ASSERT_EQ(closed.performed, literal.performed) << where();
            ASSERT_EQ(closed.step, literal.step) << where();
            ASSERT_EQ(a.lastKey, b.lastKey) << where();
            ASSERT_EQ(a.fallCounter, b.fallCounter) << where();
            ASSERT_EQ(a.autoDrops, b.autoDrops) << where();
            ASSERT_EQ(a.score, b.score) << where();
            ASSERT_EQ(a.rows, b.rows) << where();
            ASSERT_EQ(a.level, b.level) << where();
            ASSERT_EQ(a.soundOn, b.soundOn) << where();
            ASSERT_TRUE(testing::samePiece(a.piece, b.piece)) << where();
            ASSERT_TRUE(sameScreen(closed.console.screen(), literal.console.screen())) << where();
            if (!more) break;
            ++moments;
        }
        ASSERT_EQ(closed.console.keysRead(), literal.console.keysRead());
        ASSERT_EQ(literal.console.idleWaits(), 0u);
        overs += closed.step == GameStep::GameOver;
    }
    // The timings must reach both ends of a game, and games long enough to
    // say something.
    EXPECT_GT(overs, kGames / 20);
    EXPECT_LT(overs, kGames - kGames / 20);
    EXPECT_GT(moments, static_cast<std::size_t>(kGames) * 50);
}

// Every speed, and levels from the slowest fall to the fastest; the Well's
// size and the skill are drawn for each game.
INSTANTIATE_TEST_SUITE_P(Timings, OneWait,
                         ::testing::Values(EquivalenceCase{"SlowLowLevels", GameSpeed::Slow, 0, 3, 11},
                                           EquivalenceCase{"MediumEveryLevel", GameSpeed::Medium, 0, 9, 12},
                                           EquivalenceCase{"FastHighLevels", GameSpeed::Fast, 6, 9, 13},
                                           EquivalenceCase{"FastEveryLevel", GameSpeed::Fast, 0, 9, 14}),
                         test::rowName);

struct UntouchedCase {
    const char* name;
    GameSpeed speed;
    float level;
    int passesPerRow;
};

class UntouchedFall : public ::testing::TestWithParam<UntouchedCase> {};

// No key: one wait per row dropped, each as long as the passes it stands for,
// so the rows come on the pass-by-pass schedule.
TEST_P(UntouchedFall, WaitsOnceForEveryRowDropped) {
    const UntouchedCase& c = GetParam();
    GameFixture f(WellSize::Standard, c.speed);
    f.console.scheduleKey(microseconds{0}, Key::plain('0'));  // puts the console on its clock
    ASSERT_EQ(f.console.readKey(), Key::plain('0'));
    f.game.level = c.level;
    f.place(2, 4, 1);
    GameStep step = GameStep::PollKeys;
    for (int row = 2; row <= 12; ++row) {
        while (step != GameStep::MoveDown) step = performGameStep(step, f.game);
        step = performGameStep(step, f.game);
        ASSERT_EQ(f.game.piece.row, row);
        EXPECT_EQ(f.console.idleWaits(), static_cast<std::size_t>(row - 1));
        EXPECT_EQ(f.console.now(), (row - 1) * c.passesPerRow * MemoryConsole::kKeyboardPass);
    }
    EXPECT_EQ(f.console.idlePassesAccounted(), static_cast<std::size_t>(11 * c.passesPerRow));
    EXPECT_EQ(f.console.pausesTaken(Pause::KeyboardPass), 0u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, UntouchedFall,
                         ::testing::Values(UntouchedCase{"MediumLevel0", GameSpeed::Medium, 0, 494},
                                           UntouchedCase{"SlowLevel3", GameSpeed::Slow, 3, 144},
                                           UntouchedCase{"FastLevel9", GameSpeed::Fast, 9, 34},
                                           UntouchedCase{"BeyondTheLastThreshold", GameSpeed::Fast, 61, 1}),
                         test::rowName);

// A key cuts the wait short in the pass it came in; the next wait asks only
// for the passes still missing, and the row drops when it would have.
TEST(IdleWait, AKeySplitsTheWaitAndTheRowStillDropsOnTime) {
    GameFixture f;  // Medium, level 0: 494 passes a row
    f.console.scheduleKey(microseconds{0}, Key::plain('0'));
    f.console.scheduleKey(microseconds{100 * 2000 + 1}, Key::plain('x'));  // in pass 101
    ASSERT_EQ(f.console.readKey(), Key::plain('0'));
    f.place(2, 4, 1);
    GameStep step = GameStep::PollKeys;
    while (step != GameStep::MoveDown) step = performGameStep(step, f.game);
    EXPECT_EQ(f.console.idleWaits(), 2u);
    // 101 passes and the key pass make 1010 + 5; the 3920 still missing take 392.
    EXPECT_EQ(f.console.idlePassesAccounted(), 101u + 392u);
    EXPECT_EQ(f.console.now(), microseconds{100 * 2000 + 1 + 392 * 2000});
}

struct PassesCase {
    const char* name;
    float fallCounter;
    float increment;
    float threshold;
    int passes;
};

class PassesToDrop : public ::testing::TestWithParam<PassesCase> {};

TEST_P(PassesToDrop, CountsThePassesUpToTheFirstDroppingTest) {
    const PassesCase& c = GetParam();
    EXPECT_EQ(idlePassesToDrop(c.fallCounter, c.increment, c.threshold), c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, PassesToDrop,
    ::testing::Values(PassesCase{"FromZero", 0, 10, 4935, 494}, PassesCase{"ExactMultiple", 0, 10, 4930, 493},
                      PassesCase{"OneIncrementShort", 4925, 10, 4935, 1},
                      PassesCase{"OneMoreThanAnIncrementShort", 4924, 10, 4935, 2},
                      PassesCase{"AtTheThreshold", 4935, 10, 4935, 1},
                      PassesCase{"AboveTheThresholdAfterMoves", 9000, 10, 4935, 1},
                      PassesCase{"NegativeThreshold", 0, 620, -30, 1},
                      PassesCase{"KeyPassesBetween", 15, 40, 4740, 119}),
    test::rowName);

}  // namespace
}  // namespace trelk
