// Where each of the flow's own steps leads, key by key: the whole state
// machine of start-up, menus, end of game and farewell in one table.

#include <gtest/gtest.h>

#include <vector>

#include "config/config_file.h"
#include "flow_fixture.h"
#include "rows.h"

namespace trelk {
namespace {

using test::PrintTo;

using testing::HeadlessRun;

// The state a step finds when it starts; prepare turns each value into files or fields of the run.
enum class Setup { None, PlayerFile, EmptyPlayerFile, AlreadyPlaying, GameWithRows };

struct ExitCase {
    const char* name;
    Step from;
    Setup setup;
    // Read in this order by the one step under test; an empty list means that the step must decide
    // without asking for a key.
    std::vector<Key> keys;
    Step next;
};

// Player "ab" is set in each case, since the configuration file is looked up by the player's
// letters. Steps that do not need a name or initials are not disturbed by them.
void prepare(HeadlessRun& h, Setup setup) {
    h.run.playerName = "ab";
    h.run.initials = "ab";
    switch (setup) {
    case Setup::None: break;
    // Stored in capitals here and in small letters in the next case, though the initials are "ab"
    // in both, so the lookup must not depend on the spelling's case. An empty file counts as no
    // configuration: it leads to the new player's menu.
    case Setup::PlayerFile: h.files.put("AB.CFG", configurationFileText(defaultPlayerConfiguration())); break;
    case Setup::EmptyPlayerFile: h.files.put("ab.cfg", ""); break;
    // A menu choice left from an earlier game makes the returning player's menu go straight on to
    // play, without reading a key.
    case Setup::AlreadyPlaying: h.run.menuChoice = Key::plain('P'); break;
    case Setup::GameWithRows:
        // Rows and a positive score let the game qualify, so the high score steps run with a new
        // entry and N has something to save.
        h.run.game.rows = 3;
        h.run.game.score = 250;
        break;
    }
}

// Fifteen waiting 'y' keys come first, as if typed during the game. If one of them were taken for
// the answer, the No rows would lead to ReturningPlayerMenu and leave keys unread. The empty read
// marks the end of the waiting keys, and only what follows it may answer.
std::vector<Key> afterTheDiscardedKeys(std::vector<Key> answer) {
    std::vector<Key> keys(15, Key::plain('y'));
    keys.push_back(Key::none());  // then none waits
    keys.insert(keys.end(), answer.begin(), answer.end());
    return keys;
}

class FlowExits : public ::testing::TestWithParam<ExitCase> {};

TEST_P(FlowExits, LeadToTheNextStep) {
    const ExitCase& c = GetParam();
    HeadlessRun h;
    prepare(h, c.setup);
    for (const Key key : c.keys) h.console.pushKey(key);
    // perform runs a single step and returns the next one without entering it, so each row stands
    // for one arrow of the state machine.
    EXPECT_EQ(perform(c.from, h.run), c.next);
    // A step that stops too early leaves keys behind and fails here; one that asks for too many
    // runs the script dry, and the console throws.
    EXPECT_EQ(h.console.keysLeft(), 0u) << "every key is read, the ignored ones too";
}

Key letter(char c) { return Key::plain(static_cast<unsigned char>(c)); }

// Esc at the two menus leads to QuitGame, but at the two configuration steps straight to Farewell.
// Letters count in either case. The IgnoresOthers rows first send keys the step has no use for, an
// empty read among them, and end with a valid letter, so a step that took a wrong key would return
// early with the rest unread.
INSTANTIATE_TEST_SUITE_P(States, FlowExits, ::testing::Values(
    ExitCase{"TitleAnyKey",             Step::TitleScreen,         Setup::None,  {keys::left},            Step::AskInitials},
    ExitCase{"InitialsEnterAlone",      Step::AskInitials,         Setup::None,  {keys::enter},           Step::AskInitials},
    ExitCase{"InitialsTaken",           Step::AskInitials,         Setup::None,  {letter('a'), keys::enter}, Step::CheckConfiguration},
    ExitCase{"CheckWithFile",           Step::CheckConfiguration,  Setup::PlayerFile,      {},             Step::ReturningPlayerMenu},
    ExitCase{"CheckWithoutFile",        Step::CheckConfiguration,  Setup::None,            {},             Step::NewPlayerMenu},
    ExitCase{"CheckWithEmptyFile",      Step::CheckConfiguration,  Setup::EmptyPlayerFile, {},             Step::NewPlayerMenu},
    ExitCase{"ReturningP",              Step::ReturningPlayerMenu, Setup::None,  {letter('P')},           Step::PlayGame},
    ExitCase{"ReturningLowerP",         Step::ReturningPlayerMenu, Setup::None,  {letter('p')},           Step::PlayGame},
    ExitCase{"ReturningR",              Step::ReturningPlayerMenu, Setup::None,  {letter('R')},           Step::Reconfigure},
    ExitCase{"ReturningLowerR",         Step::ReturningPlayerMenu, Setup::None,  {letter('r')},           Step::Reconfigure},
    ExitCase{"ReturningEsc",            Step::ReturningPlayerMenu, Setup::None,  {keys::esc},             Step::QuitGame},
    ExitCase{"ReturningIgnoresOthers",  Step::ReturningPlayerMenu, Setup::None,
             {keys::up, keys::right, letter('d'), letter('c'), keys::enter, keys::space, Key::none(), letter('r')},
             Step::Reconfigure},
    ExitCase{"ReturningAlreadyPlaying", Step::ReturningPlayerMenu, Setup::AlreadyPlaying, {},             Step::PlayGame},
    ExitCase{"NewD",                    Step::NewPlayerMenu,       Setup::None,  {letter('D')},           Step::PlayGame},
    ExitCase{"NewLowerD",               Step::NewPlayerMenu,       Setup::None,  {letter('d')},           Step::PlayGame},
    ExitCase{"NewC",                    Step::NewPlayerMenu,       Setup::None,  {letter('C')},           Step::ConfigureNew},
    ExitCase{"NewLowerC",               Step::NewPlayerMenu,       Setup::None,  {letter('c')},           Step::ConfigureNew},
    ExitCase{"NewEsc",                  Step::NewPlayerMenu,       Setup::None,  {keys::esc},             Step::QuitGame},
    ExitCase{"NewIgnoresOthers",        Step::NewPlayerMenu,       Setup::None,
             {keys::down, letter('p'), letter('r'), Key::extended(27), Key::none(), letter('c')},
             Step::ConfigureNew},
    ExitCase{"ReconfigureEsc",          Step::Reconfigure,         Setup::None,  {keys::esc},             Step::Farewell},
    ExitCase{"ConfigureNewEsc",         Step::ConfigureNew,        Setup::None,  {keys::esc},             Step::Farewell},
    ExitCase{"QuitGame",                Step::QuitGame,            Setup::None,  {},                      Step::Farewell},
    ExitCase{"HighScoresYes",           Step::HighScores,          Setup::GameWithRows, afterTheDiscardedKeys({letter('Y')}), Step::ReturningPlayerMenu},
    ExitCase{"HighScoresLowerYes",      Step::HighScores,          Setup::GameWithRows, afterTheDiscardedKeys({letter('y')}), Step::ReturningPlayerMenu},
    ExitCase{"HighScoresNo",            Step::HighScores,          Setup::GameWithRows, afterTheDiscardedKeys({letter('N')}), Step::Farewell},
    ExitCase{"HighScoresLowerNo",       Step::HighScores,          Setup::GameWithRows, afterTheDiscardedKeys({letter('n')}), Step::Farewell},
    ExitCase{"HighScoresIgnoresOthers", Step::HighScores,          Setup::GameWithRows,
             afterTheDiscardedKeys({keys::esc, keys::enter, Key::extended(21), Key::extended(49), Key::none(), letter('n')}),
             Step::Farewell},
    ExitCase{"FarewellAnyKey",          Step::Farewell,            Setup::None,  {Key::none(), keys::esc}, Step::Exit},
    ExitCase{"GameEscAtTheLevel",       Step::PlayGame,            Setup::None,  {keys::esc},             Step::QuitGame},
    ExitCase{"GameEscInPlay",           Step::PlayGame,            Setup::None,
             {letter('3'), Key::none(), keys::left, keys::esc}, Step::QuitGame}),
    test::rowName);

// A game that fills the Well goes on to the scores table, a whole game being
// one step of the flow.
TEST(FlowExits, AFullWellLeadsToTheScores) {
    HeadlessRun h;
    prepare(h, Setup::None);
    h.console.pushKey(letter('0'));
    // More drops than the Well can take. Were they too few, the script would run dry and throw
    // before the step could return HighScores.
    for (int i = 0; i < 200; ++i) h.console.pushKey(keys::space);
    EXPECT_EQ(perform(Step::PlayGame, h.run), Step::HighScores);
    EXPECT_GT(h.console.keysLeft(), 0u);  // the Well filled long before the keys ran out
    EXPECT_NE(h.run.game.score, 0);
}

}  // namespace
}  // namespace trelk
