#include "console/files.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace trelk {
namespace {

namespace fs = std::filesystem;

// A fresh empty directory for each test, removed afterwards.
class DirectoryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "trelk-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string contents(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir)) out.insert(entry.path().filename().string());
        return out;
    }
    mode_t permissions(const std::string& name) const {
        struct stat status {};
        EXPECT_EQ(::stat((dir / name).c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    fs::path dir;
};

TEST_F(DirectoryFiles, ExistsWithDataLeavesAMissingFileEmpty) {
    DirectoryFileStore store(dir);
    EXPECT_FALSE(store.existsWithData("trelk.HIS"));
    EXPECT_EQ(names(), std::set<std::string>{"trelk.HIS"});
    EXPECT_EQ(fs::file_size(dir / "trelk.HIS"), 0u);
    EXPECT_FALSE(store.existsWithData("trelk.his"));  // still one file, still empty
    EXPECT_EQ(names(), std::set<std::string>{"trelk.HIS"});
}

TEST_F(DirectoryFiles, ExistsWithDataFindsAFileInAnyCase) {
    put("AB.CFG", " 1 \r\n");
    DirectoryFileStore store(dir);
    EXPECT_TRUE(store.existsWithData("ab.cfg"));
    EXPECT_EQ(names(), std::set<std::string>{"AB.CFG"});
}

TEST_F(DirectoryFiles, ADirectoryHasNoData) {
    fs::create_directory(dir / "trelk.his");
    DirectoryFileStore store(dir);
    EXPECT_FALSE(store.existsWithData("trelk.HIS"));
    EXPECT_EQ(store.read("trelk.HIS", 100), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir / "trelk.his"));
}

TEST_F(DirectoryFiles, ResolvePicksTheExistingNameOrTheFirstOfSeveral) {
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.resolve("trelk.HIS"), dir / "trelk.HIS");
    put("trelk.his", "b");
    EXPECT_EQ(store.resolve("TRELK.HIS"), dir / "trelk.his");
    put("TRELK.his", "a");
    put("Trelk.His", "c");
    EXPECT_EQ(store.resolve("trelk.HIS"), dir / "TRELK.his");  // sorted first
    EXPECT_EQ(store.read("trelk.his", 10), "a");
    EXPECT_EQ(store.resolve("trelk.hi"), dir / "trelk.hi");    // no prefix match
}

TEST_F(DirectoryFiles, ReadReturnsAtMostMaxBytes) {
    put("TRELK.his", "ABC\r\n 12 \r\n");
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.read("trelk.HIS", 1000), "ABC\r\n 12 \r\n");
    EXPECT_EQ(store.read("trelk.HIS", 3), "ABC");
    EXPECT_EQ(store.read("trelk.HIS", 0), "");
    EXPECT_EQ(store.read("missing.cfg", 100), std::nullopt);
    put("empty.cfg", "");
    EXPECT_EQ(store.read("EMPTY.CFG", 100), "");
}

TEST_F(DirectoryFiles, ReadsALargeFileWhole) {
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += static_cast<char>(i % 251);
    put("big", bytes);
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.read("BIG", 1 << 20), bytes);
    EXPECT_EQ(store.read("BIG", 20000), bytes.substr(0, 20000));
}

TEST_F(DirectoryFiles, ReplaceMakesANewFileWithOrdinaryPermissions) {
    const mode_t old = ::umask(022);
    DirectoryFileStore store(dir);
    const WriteResult result = store.replace("AB.cfg", " 1 \r\nS\r\n");
    ::umask(old);
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(names(), std::set<std::string>{"AB.cfg"});
    EXPECT_EQ(contents("AB.cfg"), " 1 \r\nS\r\n");
    EXPECT_EQ(permissions("AB.cfg"), 0644u);
}

TEST_F(DirectoryFiles, ReplaceOverwritesTheExistingVariantWhole) {
    put("trelk.his", std::string(500, 'x'));
    ::chmod((dir / "trelk.his").c_str(), 0600);
    DirectoryFileStore store(dir);
    const WriteResult result = store.replace("trelk.HIS", "NEW\r\n");
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(names(), std::set<std::string>{"trelk.his"});  // no second file, no temp left
    EXPECT_EQ(contents("trelk.his"), "NEW\r\n");
    EXPECT_EQ(permissions("trelk.his"), 0600u);               // kept
}

// Without write permission for anyone the file is protected, for root too.
TEST_F(DirectoryFiles, AWriteProtectedFileIsKept) {
    put("AB.CFG", "old");
    ::chmod((dir / "AB.CFG").c_str(), 0444);
    DirectoryFileStore store(dir);
    const WriteResult result = store.replace("ab.cfg", "new");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "Permission denied");
    EXPECT_EQ(names(), std::set<std::string>{"AB.CFG"});  // no temporary file left
    EXPECT_EQ(contents("AB.CFG"), "old");
    EXPECT_EQ(permissions("AB.CFG"), 0444u);
}

TEST_F(DirectoryFiles, ReplaceWithNothingLeavesAnEmptyFile) {
    put("a.cfg", "old");
    DirectoryFileStore store(dir);
    EXPECT_TRUE(store.replace("A.CFG", "").ok);
    EXPECT_EQ(contents("a.cfg"), "");
    EXPECT_FALSE(store.existsWithData("a.cfg"));
}

TEST_F(DirectoryFiles, ReplaceInAMissingDirectoryFailsWithAReason) {
    DirectoryFileStore store(dir / "gone");
    const WriteResult result = store.replace("trelk.HIS", "data");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "No such file or directory");
    EXPECT_FALSE(store.existsWithData("trelk.HIS"));
    EXPECT_EQ(store.read("trelk.HIS", 10), std::nullopt);
    EXPECT_TRUE(names().empty());
}

TEST_F(DirectoryFiles, ReplaceOverADirectoryFailsAndLeavesIt) {
    fs::create_directory(dir / "TRELK.HIS");
    put("TRELK.HIS/inside", "kept");
    DirectoryFileStore store(dir);
    const WriteResult result = store.replace("trelk.his", "data");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(names(), std::set<std::string>{"TRELK.HIS"});  // the temporary file is gone
    EXPECT_EQ(contents("TRELK.HIS/inside"), "kept");
}

// A write that fails half-way (here: the file-size limit, which holds for
// root too) leaves the old file exactly as it was.
TEST_F(DirectoryFiles, AFailedWriteKeepsTheOldFile) {
    const std::string old = "ABC\r\n 12 \r\n 3450 \r\n";
    put("trelk.HIS", old);
    DirectoryFileStore store(dir);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult result = store.replace("trelk.his", std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "File too large");
    EXPECT_EQ(names(), std::set<std::string>{"trelk.HIS"});
    EXPECT_EQ(contents("trelk.HIS"), old);
}

// Typed initials become a file name as they stand; one that would leave the
// directory names no file at all, in every build.
TEST_F(DirectoryFiles, ANameThatWouldLeaveTheDirectoryNamesNoFile) {
    fs::create_directory(dir / "inner");
    DirectoryFileStore store(dir / "inner");
    for (const std::string name : {"../x.cfg", "a/b.cfg", "..", ".", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.existsWithData(name));
        EXPECT_EQ(store.read(name, 100), std::nullopt);
        EXPECT_FALSE(store.replace(name, "data").ok);
    }
    EXPECT_EQ(names(), std::set<std::string>{"inner"});
    EXPECT_TRUE(fs::is_empty(dir / "inner"));
}

// ---- MemoryFileStore -----------------------------------------------------------

TEST(MemoryFiles, ExistsWithDataLeavesAMissingFileEmpty) {
    MemoryFileStore store;
    EXPECT_EQ(store.contents("trelk.his"), std::nullopt);
    EXPECT_FALSE(store.existsWithData("trelk.HIS"));
    EXPECT_EQ(store.contents("trelk.his"), "");
    store.put("AB.cfg", "x");
    EXPECT_TRUE(store.existsWithData("ab.CFG"));
}

TEST(MemoryFiles, NamesIgnoreCase) {
    MemoryFileStore store;
    EXPECT_TRUE(store.replace("trelk.HIS", "one").ok);
    EXPECT_EQ(store.read("TRELK.his", 100), "one");
    EXPECT_EQ(store.read("trelk.his", 2), "on");
    EXPECT_EQ(store.read("other", 100), std::nullopt);
    EXPECT_TRUE(store.replace("Trelk.His", "two").ok);
    EXPECT_EQ(store.contents("trelk.his"), "two");
}

TEST(MemoryFiles, FailedWritesChangeNothing) {
    MemoryFileStore store;
    store.put("trelk.his", "old");
    store.failWrites("No space left on device");
    const WriteResult result = store.replace("TRELK.HIS", "new");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "No space left on device");
    EXPECT_EQ(store.contents("trelk.his"), "old");
    EXPECT_FALSE(store.replace("new.cfg", "x").ok);
    EXPECT_EQ(store.contents("new.cfg"), std::nullopt);
}

}  // namespace
}  // namespace trelk
