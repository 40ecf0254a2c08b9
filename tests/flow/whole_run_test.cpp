// A whole run, headless: the title, the initials, the new-player menu, two
// short games and the farewell, with a player who answers what the screen
// asks and otherwise steers and drops every piece.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/high_scores.h"
#include "flow_fixture.h"

namespace trelk {
namespace {

// Plays through a MemoryConsole: first the keys scripted on it, then keys
// chosen from what the screen shows. A run that never ends fails instead of
// hanging.
class ScriptedPlayer final : public Console {
public:
    explicit ScriptedPlayer(MemoryConsole& screen) : screen_(screen) {}
    void watch(const Game& game) { game_ = &game; }

    int gamesStarted = 0;
    int gamesEnded = 0;
    bool menuShownAfterAGame = false;
    std::vector<HighScoreEntry> endings;  // each game as the table would hold it

    void locate(int row, int column, bool cursorVisible) override { screen_.locate(row, column, cursorVisible); }
    void setColour(int colour) override { screen_.setColour(colour); }
    int colour() const override { return screen_.colour(); }
    void write(std::string_view cp437) override { screen_.write(cp437); }
    void writeLine(std::string_view cp437) override { screen_.writeLine(cp437); }
    void clearScreen() override { screen_.clearScreen(); }
    void setTextViewport(int top, int bottom) override { screen_.setTextViewport(top, bottom); }
    void clearTextViewport() override { screen_.clearTextViewport(); }
    void resetTextViewport() override { screen_.resetTextViewport(); }
    std::string inputLine(std::string_view prompt) override { return screen_.inputLine(prompt); }
    void pause(Pause kind) override { screen_.pause(kind); }
    int idlePasses(int passes) override { return screen_.idlePasses(passes); }
    void tone(float hertz, float ticks) override { screen_.tone(hertz, ticks); }
    void playTune(std::string_view macro) override { screen_.playTune(macro); }
    float clock() override { return screen_.clock(); }

    Key readKey() override {
        if (screen_.keysLeft() > 0) return screen_.readKey();
        if (++generated_ > 2'000'000) throw KeyScriptExhausted{};
        if (screen_.textAt(17, 50, 19) == "Choose level (0-9)?") {
            ++gamesStarted;
            return Key::plain('5');
        }
        if (screen_.textAt(20, 5, 18) == "Play again  (Y/N)?") {
            // Keys still waiting from the game must not answer; then none waits.
            if (discarded_ <= 15) return ++discarded_ <= 15 ? Key::plain('n') : Key::none();
            discarded_ = 0;
            ++gamesEnded;
            endings.push_back(HighScoreEntry{"AB", game_->rows, game_->score});
            return Key::plain(gamesEnded == 1 ? 'y' : 'n');
        }
        if (screen_.textAt(1, 1, 21) == "Thank you for playing") return Key::plain('x');
        if (gamesEnded > 0 && screen_.textAt(2, 15, 9) == "Alright, ") menuShownAfterAGame = true;
        // Each piece is steered to where it lands deepest, then dropped, so
        // that rows fill and are removed.
        if (steering_.empty()) {
            const int shift = deepestShift();
            steering_.assign(static_cast<std::size_t>(shift < 0 ? -shift : shift), shift < 0 ? keys::left : keys::right);
            steering_.push_back(keys::space);
        }
        const Key key = steering_.front();
        steering_.erase(steering_.begin());
        return key;
    }

private:
    MemoryConsole& screen_;
    const Game* game_ = nullptr;
    // The row at which the piece would come to rest moved by shift columns
    // (0 when it cannot go there), from the Well as the game holds it.
    int landingRow(int shift) const {
        const Piece& piece = game_->piece;
        const Well& well = game_->well;
        const int width = static_cast<int>(game_->settings.wellWidth);
        const auto fits = [&](int row) {
            for (int r = 1; r <= 3; ++r)
                for (int c = 1; c <= 3; ++c) {
                    if (piece.matrix[r][c] == 0) continue;
                    const int x = static_cast<int>(piece.column) + shift + c - 1;
                    const int y = row + r - 1;
                    if (x < 1 || x >= width || y > Well::kLowestCubeRow || well.at(x, y) != 0) return false;
                }
            return true;
        };
        int row = static_cast<int>(piece.row);
        if (!fits(row)) return 0;
        while (fits(row + 1)) ++row;
        return row;
    }

    int deepestShift() const {
        int best = 0;
        for (int shift = -8; shift <= 8; ++shift)
            if (landingRow(shift) > landingRow(best)) best = shift;
        return best;
    }

    std::vector<Key> steering_;
    long generated_ = 0;
    int discarded_ = 0;
};

TEST(WholeRun, FromTheTitleThroughTwoGamesToTheFarewell) {
    MemoryConsole screen;
    screen.pushKey(Key::plain('x'));  // the title
    screen.pushText("ab\r");          // the initials
    screen.pushKey(Key::plain('d'));  // the Default set
    ScriptedPlayer player(screen);
    SeededRandom random{1};
    MemoryFileStore files;
    trelk::Run run{player, random, files};
    player.watch(run.game);

    runProgram(run);

    EXPECT_EQ(player.gamesStarted, 2);
    EXPECT_EQ(player.gamesEnded, 2);
    EXPECT_FALSE(player.menuShownAfterAGame) << "Y starts the next game at once";
    EXPECT_EQ(screen.textAt(1, 1, 29), "Thank you for playing Trelk. ");
    EXPECT_EQ(screen.colourAt(1, 1), 7);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(files.contents("ab.cfg"), "") << "the Default set is never written";

    // Both games removed rows and scored, so both are in the table, the
    // better first (the later one first on a tie), and the file holds it.
    ASSERT_EQ(player.endings.size(), 2u);
    for (const HighScoreEntry& ending : player.endings) ASSERT_TRUE(ending.rows > 0 && ending.score > 0);
    const HighScoreEntry& first = player.endings[0];
    const HighScoreEntry& second = player.endings[1];
    const bool secondIsBetter = second.score >= first.score;
    EXPECT_EQ(run.highScores[0], secondIsBetter ? second : first);
    EXPECT_EQ(run.highScores[1], secondIsBetter ? first : second);
    EXPECT_EQ(run.highScores[2], HighScoreEntry{});
    EXPECT_EQ(files.contents("trelk.HIS"), highScoresFileText(run.highScores));
}

TEST(WholeRun, EscAtTheLevelPromptLeavesInWhiteWithoutATable) {
    testing::HeadlessRun h;
    h.console.pushKey(Key::plain('x'));
    h.console.pushText("ab\r");
    h.console.pushKeys({Key::plain('d'), keys::esc, Key::plain('x')});
    runProgram(h.run);
    EXPECT_EQ(h.console.keysLeft(), 0u);
    EXPECT_EQ(h.console.textAt(1, 1, 29), "Thank you for playing Trelk. ");
    EXPECT_EQ(h.console.colourAt(1, 1), 15);
    EXPECT_EQ(h.files.contents("trelk.HIS"), "") << "left empty at start-up, never written";
}

}  // namespace
}  // namespace trelk
