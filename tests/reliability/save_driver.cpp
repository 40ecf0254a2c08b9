// One save, as the game makes it, in the directory given: "scores" enters a
// game above every score in trelk.HIS and saves the table through the end of
// game's save; "config" turns the last piece's flag over in AB.cfg and saves
// the configuration. The kill trial runs it and kills it at random moments.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/config_file.h"
#include "console/files.h"
#include "console/memory_console.h"
#include "console/random.h"
#include "flow/high_scores.h"
#include "flow/run.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_driver scores|config DIRECTORY\n");
        return 2;
    }
    trelk::DirectoryFileStore files(argv[2]);
    if (std::strcmp(argv[1], "config") == 0) {
        trelk::PlayerConfiguration configuration = trelk::readPlayerConfiguration(files, "AB");
        configuration.selected[trelk::kCataloguePieces] = configuration.selected[trelk::kCataloguePieces] == 1 ? 0 : 1;
        const trelk::WriteResult result = trelk::writePlayerConfiguration(files, "AB", configuration);
        if (!result.ok) std::fprintf(stderr, "save_driver: %s\n", result.reason.c_str());
        return result.ok ? 0 : 1;
    }
    trelk::MemoryConsole console;
    trelk::SeededRandom random{1};
    trelk::Run run{console, random, files};
    const trelk::LoadedHighScores loaded = trelk::loadHighScores(files);
    run.highScores = loaded.table;
    run.scoresFile = loaded.file;
    const trelk::HighScoreEntry game{"KILL", 1, run.highScores[0].score + 1};
    trelk::enterInTable(run.highScores, 1, game.name, game.rows, game.score);
    run.qualifyingGames.push_back(run.highScores[0]);
    run.tableChanged = true;
    trelk::saveHighScores(run);
    if (run.exitStatus != 0) std::fprintf(stderr, "%s\n", run.exitMessage.c_str());
    return run.exitStatus;
}
