/*
 * Checks the text form of a player's configuration and the functions that look for it, read it and
 * write it. The builders at the top make expected texts and configurations. The first tests
 * compare plain text in both directions, and a table of damaged texts runs through the parser. The
 * later tests go through a store on a temporary directory, a store in memory, or both, so that the
 * two are held to the same results. The tests share no files: each makes its own stores.
 */
#include "config/config_file.h"
#include "rows.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace trelk {
namespace {

using test::PrintTo;

namespace fs = std::filesystem;

std::string repeated(std::string_view line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// The Default set's 24 flags as the game writes them.
std::string defaultFlagLines() {
    std::string text;
    // A flag line is five bytes: space, digit, space, CR and LF. The 24 flags fill 120 bytes and
    // the three letter lines add 3 bytes each, which gives the 129 that the tests expect.
    for (char flag : kDefaultSelection) text += flag == '1' ? " 1 \r\n" : " 0 \r\n";
    return text;
}

PlayerConfiguration allPiecesWideFastHigh() {
    PlayerConfiguration configuration;
    for (int n = 1; n <= kCataloguePieces; ++n) configuration.selected[n] = 1;
    configuration.wellSize = WellSize::Wide;
    configuration.gameSpeed = GameSpeed::Fast;
    configuration.skillLevel = SkillLevel::High;
    return configuration;
}

class TempDirectory {
public:
    TempDirectory() {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and the path is
        // taken from that string only after the call.
        std::string pattern = (fs::temp_directory_path() / "trelk-config-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDirectory() {
        // With an error code, remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const fs::path& path() const { return path_; }
    std::string contents(const std::string& name) const {
        // Read as binary, so that CR and LF are compared as stored. A file that cannot be opened
        // gives an empty string, like an empty file.
        std::ifstream in(path_ / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void put(const std::string& name, std::string_view bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

private:
    fs::path path_;
};

TEST(ConfigFile, NameIsTheInitialsAsTypedWithCfg) {
    EXPECT_EQ(configFileName("ab"), "ab.cfg");
    EXPECT_EQ(configFileName("abcdefgh"), "abcdefgh.cfg");
}

TEST(ConfigFile, AllPiecesWideFastHighIsTwentyFourOnesThenTheLetters) {
    const std::string text = configurationFileText(allPiecesWideFastHigh());
    EXPECT_EQ(text, repeated(" 1 \r\n", 24) + "W\r\nF\r\nH\r\n");
    EXPECT_EQ(text.size(), 129u);
}

TEST(ConfigFile, WellSizeLineComesBeforeGameSpeedAndSkillLevel) {
    EXPECT_EQ(configurationFileText(defaultPlayerConfiguration()),
              defaultFlagLines() + "S\r\nM\r\nM\r\n");

    // N is a letter of the well sizes only, F of the speeds only and L of the skill levels only,
    // so this text fixes the order of the lines. The S and M of the Default set each occur in two
    // tables.
    PlayerConfiguration configuration;
    configuration.wellSize = WellSize::Narrow;
    configuration.gameSpeed = GameSpeed::Fast;
    configuration.skillLevel = SkillLevel::Low;
    const std::string text = configurationFileText(configuration);
    EXPECT_EQ(text.size(), 129u);
    EXPECT_EQ(text.substr(120), "N\r\nF\r\nL\r\n");
}

TEST(ConfigFile, WrittenFilesReadBackTheSame) {
    PlayerConfiguration mixed;
    // Selects 3, 6, 9 and so on to 24, eight pieces. The configuration screen asks for nine, but
    // that is the screen's rule: the parser must give the eight back.
    for (int n = 1; n <= kCataloguePieces; ++n) mixed.selected[n] = n % 3 == 0 ? 1.0f : 0.0f;
    mixed.wellSize = WellSize::Narrow;
    mixed.gameSpeed = GameSpeed::Slow;
    mixed.skillLevel = SkillLevel::Low;
    for (const PlayerConfiguration& configuration :
         {defaultPlayerConfiguration(), allPiecesWideFastHigh(), mixed}) {
        EXPECT_EQ(parsePlayerConfiguration(configurationFileText(configuration)), configuration);
    }
}

// What a hand-edited or damaged file gives: each missing or unusable item
// falls back to the Default set's value for that item alone.
struct MalformedCase {
    const char* name;
    std::string text;
    PlayerConfiguration expected;
};

PlayerConfiguration withFlags(std::initializer_list<std::pair<int, float>> flags,
                              PlayerConfiguration configuration = defaultPlayerConfiguration()) {
    for (auto [n, flag] : flags) configuration.selected[n] = flag;
    return configuration;
}

PlayerConfiguration withLetters(WellSize size, GameSpeed speed, SkillLevel skill,
                                PlayerConfiguration configuration = defaultPlayerConfiguration()) {
    configuration.wellSize = size;
    configuration.gameSpeed = speed;
    configuration.skillLevel = skill;
    return configuration;
}

// With ten flags in the file, piece 11 stays selected by default and 12 to 24 stay clear. A file
// that selects no piece gets the whole default selection but keeps its own letters.
std::vector<MalformedCase> malformedCases() {
    const std::string allOnes = repeated(" 1 \r\n", 24);
    const PlayerConfiguration allSelected = withFlags({}, allPiecesWideFastHigh());
    const PlayerConfiguration allSelectedDefaultLetters =
        withLetters(WellSize::Standard, GameSpeed::Medium, SkillLevel::Medium, allSelected);
    // Lower-case and quoted letters count, whole words do not. In the row of odd numbers the first
    // seven lines are 2, -1, 0.5, 3.402823E+38, -5, 1 and -0. The first five are neither 0 nor 1,
    // so pieces 1 to 5 take the default flags 0, 1, 1, 1, 1. Piece 6 is read as 1, and -0 counts
    // as zero, clearing piece 7 although its default is 1.
    return {
        {"Empty", "", defaultPlayerConfiguration()},
        {"OnlyTenFlags", repeated(" 1 \r\n", 10),
         withFlags({{1, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}})},
        {"FlagsWithoutLetters", allOnes, allSelectedDefaultLetters},
        {"OnlyTheWellSizeLetter", allOnes + "W\r\n",
         withLetters(WellSize::Wide, GameSpeed::Medium, SkillLevel::Medium, allSelected)},
        {"LettersOutsideTheirSets", allOnes + "F\r\nW\r\nX\r\n", allSelectedDefaultLetters},
        {"LowerCaseLetters", allOnes + "w\r\nf\r\nh\r\n", allSelected},
        {"WordsInPlaceOfLetters", allOnes + "Wide\r\nFast\r\nHigh\r\n", allSelectedDefaultLetters},
        {"QuotedLetters", allOnes + "\"W\"\r\n\"F\"\r\n\"H\"\r\n", allSelected},
        {"NonNumberFlagsGetTheDefaultFlag",
         "x\r\nyes\r\n" + repeated(" 1 \r\n", 22) + "W\r\nF\r\nH\r\n",
         withFlags({{1, 0}, {2, 1}}, allSelected)},
        {"FlagsOtherThanZeroAndOneGetTheDefaultFlag",
         " 2 \r\n-1\r\n 0.5 \r\n 3.402823E+38 \r\n-5\r\n 1 \r\n-0\r\n" + repeated(" 1 \r\n", 17) +
             "N\r\nS\r\nL\r\n",
         withFlags({{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 0}},
                   withLetters(WellSize::Narrow, GameSpeed::Slow, SkillLevel::Low, allSelected))},
        {"NoPieceSelectedGetsTheDefaultSelection", repeated(" 0 \r\n", 24) + "W\r\nF\r\nH\r\n",
         withLetters(WellSize::Wide, GameSpeed::Fast, SkillLevel::High)},
        {"Garbage", std::string("\x01\xFF\x7Fgarbage\r\n\x80\x81", 14), defaultPlayerConfiguration()},
        {"ExtraLinesAreIgnored", allOnes + "N\r\nF\r\nL\r\nW\r\n 1 \r\njunk\r\n",
         withLetters(WellSize::Narrow, GameSpeed::Fast, SkillLevel::Low, allSelected)},
        {"LineFeedsOnly", repeated(" 1\n", 24) + "W\nF\nH\n", allSelected},
    };
}

class MalformedFile : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFile, FallsBackItemByItem) {
    const PlayerConfiguration read = parsePlayerConfiguration(GetParam().text);
    EXPECT_EQ(read, GetParam().expected);
    // Whatever the file held, saving it again gives the game's own form.
    EXPECT_EQ(configurationFileText(read).size(), 129u);
}

INSTANTIATE_TEST_SUITE_P(ConfigFile, MalformedFile, ::testing::ValuesIn(malformedCases()),
                         test::rowName);

TEST(ConfigFile, TheExistenceTestLeavesAnEmptyFileAndStaysFalse) {
    TempDirectory directory;
    DirectoryFileStore files(directory.path());
    // Asking has an effect: on disk it leaves an empty file behind. An empty file must then count
    // as no configuration, or the second question would get a different answer from the first.
    EXPECT_FALSE(hasPlayerConfiguration(files, "ab"));
    // This check stops the test when it fails, as file_size throws if the file is absent.
    ASSERT_TRUE(fs::exists(directory.path() / "ab.cfg"));
    EXPECT_EQ(fs::file_size(directory.path() / "ab.cfg"), 0u);
    EXPECT_FALSE(hasPlayerConfiguration(files, "ab"));

    ASSERT_TRUE(writePlayerConfiguration(files, "ab", allPiecesWideFastHigh()).ok);
    EXPECT_TRUE(hasPlayerConfiguration(files, "ab"));
    EXPECT_EQ(readPlayerConfiguration(files, "ab"), allPiecesWideFastHigh());
}

TEST(ConfigFile, NamesMatchWithoutRegardToCase) {
    TempDirectory directory;
    // Stored in upper case and asked for as ab, so the match is put to the test wherever AB.CFG
    // and ab.cfg are different names.
    directory.put("AB.CFG", configurationFileText(allPiecesWideFastHigh()));
    DirectoryFileStore files(directory.path());
    EXPECT_TRUE(hasPlayerConfiguration(files, "ab"));
    EXPECT_EQ(readPlayerConfiguration(files, "ab"), allPiecesWideFastHigh());
}

TEST(ConfigFile, SavingReplacesTheOldFileCompletely) {
    // An old file longer than the new one: no byte of it may survive.
    const std::string oldFile = repeated(" 1 \r\n", 30) + "W\r\nF\r\nH\r\nold tail\r\n";
    const PlayerConfiguration configuration = defaultPlayerConfiguration();
    // The old file has 30 x 5 + 9 + 10 = 169 bytes and the new one 129, so writing over the old
    // bytes without cutting the file would leave 40 of them at the end.
    const std::string expected = configurationFileText(configuration);

    TempDirectory directory;
    directory.put("ab.cfg", oldFile);
    DirectoryFileStore onDisk(directory.path());
    ASSERT_TRUE(writePlayerConfiguration(onDisk, "ab", configuration).ok);
    EXPECT_EQ(directory.contents("ab.cfg"), expected);

    MemoryFileStore inMemory;
    inMemory.put("ab.cfg", oldFile);
    ASSERT_TRUE(writePlayerConfiguration(inMemory, "ab", configuration).ok);
    EXPECT_EQ(inMemory.contents("ab.cfg"), expected);
}

TEST(ConfigFile, AFailedSaveReportsWhyAndLeavesTheOldFile) {
    const std::string oldFile = configurationFileText(allPiecesWideFastHigh());

    MemoryFileStore inMemory;
    inMemory.put("ab.cfg", oldFile);
    inMemory.failWrites("No space left on device");
    const WriteResult memoryResult = writePlayerConfiguration(inMemory, "ab", defaultPlayerConfiguration());
    EXPECT_FALSE(memoryResult.ok);
    EXPECT_EQ(memoryResult.reason, "No space left on device");
    EXPECT_EQ(inMemory.contents("ab.cfg"), oldFile);

    // A directory standing where the file should be cannot be replaced.
    TempDirectory directory;
    fs::create_directory(directory.path() / "cd.cfg");
    // The file inside shows that the directory was not emptied to make room. The wording of the
    // reason is not fixed here, so the test asks just that there is one.
    directory.put("cd.cfg/keep", "x");
    DirectoryFileStore onDisk(directory.path());
    const WriteResult diskResult = writePlayerConfiguration(onDisk, "cd", defaultPlayerConfiguration());
    EXPECT_FALSE(diskResult.ok);
    EXPECT_FALSE(diskResult.reason.empty());
    EXPECT_TRUE(fs::is_directory(directory.path() / "cd.cfg"));
    EXPECT_EQ(directory.contents("cd.cfg/keep"), "x");
}

// A line far longer than any item costs only its own item, on disk as in
// memory, whatever ends the lines.
TEST(ConfigFile, ALongLineCostsOnlyItsItem) {
    // The first line is 100000 sevens, neither 0 nor 1, so piece 1 falls back to its default flag
    // 0. The 26 lines after it must still land on pieces 2 to 24 and the three letters.
    const PlayerConfiguration expected = withFlags({{1, 0}}, allPiecesWideFastHigh());
    // A lone CR ends a line too, so the reader cannot rely on finding an LF.
    for (const std::string end : {"\r\n", "\r", "\n"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::string text = std::string(100000, '7') + end;
        for (int n = 2; n <= 24; ++n) text += " 1 " + end;
        text += "W" + end + "F" + end + "H" + end;

        MemoryFileStore inMemory;
        inMemory.put("ab.cfg", text);
        EXPECT_EQ(readPlayerConfiguration(inMemory, "ab"), expected);
        TempDirectory directory;
        directory.put("AB.CFG", text);
        DirectoryFileStore onDisk(directory.path());
        EXPECT_EQ(readPlayerConfiguration(onDisk, "ab"), expected);
    }
}

TEST(ConfigFile, AnUnreadableFileGivesTheDefaultSet) {
    MemoryFileStore files;  // read() of an absent file gives nothing
    EXPECT_EQ(readPlayerConfiguration(files, "zz"), defaultPlayerConfiguration());
}

}  // namespace
}  // namespace trelk
