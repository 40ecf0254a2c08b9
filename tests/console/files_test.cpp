#include "console/files.h"
#include "rows.h"

#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace trelk {
namespace {

using test::PrintTo;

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

    // Runs the work in a child process as nobody, after the set-up (done as
    // this user), and gives its exit status: 0 when the work held, 1 when it
    // did not, kCannotSetUp when the set-up or the change of user failed.
    static constexpr int kCannotSetUp = 77;
    static constexpr uid_t kNobody = 65534;
    template <typename SetUp, typename Work>
    static int asNobodyInAChild(SetUp setUp, Work work) {
        const pid_t child = ::fork();
        if (child < 0) return kCannotSetUp;
        if (child == 0) {
            if (!setUp() || ::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)
                ::_exit(kCannotSetUp);
            ::_exit(work() ? 0 : 1);
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return kCannotSetUp;
        return WEXITSTATUS(status);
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

TEST_F(DirectoryFiles, ResolvePicksTheExistingNameTheExactOneOrTheFirstOfSeveral) {
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.resolve("trelk.HIS"), dir / "trelk.HIS");
    put("trelk.his", "b");
    EXPECT_EQ(store.resolve("TRELK.HIS"), dir / "trelk.his");
    put("TRELK.his", "a");
    put("Trelk.His", "c");
    // Each look lists the directory afresh: a name another run made since
    // counts at once, as it does for a run started now.
    EXPECT_EQ(store.resolve("trelk.HIS"), dir / "TRELK.his");
    DirectoryFileStore fresh(dir);
    EXPECT_EQ(fresh.resolve("trelk.HIS"), dir / "TRELK.his");  // sorted first
    EXPECT_EQ(fresh.resolve("trelk.his"), dir / "trelk.his");  // spelt exactly so
    EXPECT_EQ(fresh.read("trelk.his", 10), "b");
    EXPECT_EQ(fresh.read("TRELK.HIS", 10), "a");
    EXPECT_EQ(fresh.resolve("trelk.hi"), dir / "trelk.hi");    // no prefix match
}

// A file removed or renamed behind the store's back is looked up afresh.
TEST_F(DirectoryFiles, AStaleListingIsListedAgain) {
    put("trelk.his", "old");
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.read("TRELK.HIS", 10), "old");
    fs::rename(dir / "trelk.his", dir / "TRELK.HIS");
    EXPECT_EQ(store.read("trelk.his", 10), "old");
    EXPECT_TRUE(store.existsWithData("trelk.his"));
    EXPECT_EQ(names(), std::set<std::string>{"TRELK.HIS"});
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

// The new file's mode is the open mode under the umask, and the umask is
// never changed on the way (another thread may be creating files).
TEST_F(DirectoryFiles, ReplaceMakesANewFileWithOrdinaryPermissions) {
    for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}, {002, 0664}}) {
        SCOPED_TRACE(mask);
        fs::remove(dir / "AB.cfg");
        const mode_t old = ::umask(mask);
        DirectoryFileStore store(dir);
        const WriteResult result = store.replace("AB.cfg", " 1 \r\nS\r\n");
        const mode_t during = ::umask(old);
        EXPECT_EQ(during, mask);
        EXPECT_TRUE(result.ok) << result.reason;
        EXPECT_EQ(names(), std::set<std::string>{"AB.cfg"});
        EXPECT_EQ(contents("AB.cfg"), " 1 \r\nS\r\n");
        EXPECT_EQ(permissions("AB.cfg"), mode);
    }
}

// A link planted under one of the game's names never makes the game read
// or write where it points: the existence test creates nothing, reading
// finds nothing, and a save puts a regular file in the link's place.
TEST_F(DirectoryFiles, APlantedLinkIsNeverFollowedToMakeOrWriteAFile) {
    fs::create_directory(dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere" / "planted", dir / "trelk.HIS");   // dangling
    put("elsewhere/kept", "theirs");
    fs::create_symlink(dir / "elsewhere" / "kept", dir / "AB.cfg");
    DirectoryFileStore store(dir);

    EXPECT_FALSE(store.existsWithData("trelk.his"));
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "planted"));
    // Never read through: what a link points at is no file of the game's.
    EXPECT_EQ(store.look("ab.cfg"), Found::Nothing);
    EXPECT_EQ(store.read("ab.cfg", 100), std::nullopt);
    EXPECT_EQ(store.readLines("ab.cfg", {10, 10}), std::nullopt);

    ASSERT_TRUE(store.replace("trelk.his", "scores").ok);
    ASSERT_TRUE(store.replace("ab.cfg", "mine").ok);
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "planted"));
    EXPECT_EQ(contents("elsewhere/kept"), "theirs");
    for (const std::string name : {"trelk.HIS", "AB.cfg"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / name)));
    }
    EXPECT_EQ(contents("trelk.HIS"), "scores");
    EXPECT_EQ(contents("AB.cfg"), "mine");
    EXPECT_EQ(names(), (std::set<std::string>{"AB.cfg", "elsewhere", "trelk.HIS"}));
}

// A link in a file's place is replaced even where it points at a file this
// user may not write: that file is not the one saved, and stays as it was.
TEST_F(DirectoryFiles, ALinkToAWriteProtectedFileIsReplacedAndTheFileKept) {
    fs::create_directory(dir / "elsewhere");
    put("elsewhere/theirs", "theirs");
    ::chmod((dir / "elsewhere" / "theirs").c_str(), 0444);
    fs::create_symlink(dir / "elsewhere" / "theirs", dir / "trelk.HIS");
    DirectoryFileStore store(dir);

    const WriteResult result = store.replace("trelk.his", "mine");
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "trelk.HIS")));
    EXPECT_EQ(contents("trelk.HIS"), "mine");
    EXPECT_EQ(contents("elsewhere/theirs"), "theirs");
    EXPECT_EQ(permissions("elsewhere/theirs"), 0444u);
}

// A directory that may be written but not read (a drop box): files are
// still made and replaced in it.
TEST_F(DirectoryFiles, ADirectoryThatMayBeWrittenButNotReadIsSavedInto) {
    ::chmod(dir.c_str(), 0333);
    const auto saves = [this] {
        DirectoryFileStore store(dir);
        const WriteResult made = store.replace("trelk.HIS", "first");
        const WriteResult replaced = store.replace("trelk.HIS", "second");
        return made.ok && replaced.ok;
    };
    // Root may read anywhere: the saves are made as nobody, whom the mode
    // above holds to it.
    const bool saved = ::geteuid() != 0 ? saves() : asNobodyInAChild([] { return true; }, saves) == 0;
    ::chmod(dir.c_str(), 0755);
    EXPECT_TRUE(saved);
    EXPECT_EQ(names(), std::set<std::string>{"trelk.HIS"});
    EXPECT_EQ(contents("trelk.HIS"), "second");
}

// Sets a file's times a few minutes back, as a save killed long ago left it.
void ageFile(const fs::path& path) {
    const timespec times[2] = {{::time(nullptr) - 300, 0}, {::time(nullptr) - 300, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// What a killed save leaves (a hidden file of the target's name, a marker
// and six letters or digits, this user's, untouched for over a minute)
// goes at the next save of that file; nothing else does: not the player's
// own hidden copies, not a file a save may still be writing (a new one),
// nor one of another user, one with a second link or a link of that name.
TEST_F(DirectoryFiles, TheNextSaveRemovesOnlyItsOwnStaleTemporaryFiles) {
    put("trelk.HIS", "old");
    std::set<std::string> kept{".AB.cfg.trelk-save-zzzzzz",     ".trelk.HIS.backup",
                               ".TRELK.HIS.saved1",             ".trelk.HIS.a1B2c3",
                               ".trelk.HIS.trelk-save-a1B2c",   ".trelk.HIS.trelk-save-a1B2c3d",
                               ".trelk.HIS.trelk-save-a1-2c3", "trelk.HIS.trelk-save-a1B2c3"};
    for (const std::string& name : kept) put(name, "theirs");
    for (const std::string name : {".trelk.HIS.trelk-save-a1B2c3", ".TRELK.his.trelk-save-XXXXXX"}) put(name, "partial");
    put(".trelk.HIS.trelk-save-linked", "partial");
    fs::create_hard_link(dir / ".trelk.HIS.trelk-save-linked", dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere", dir / ".trelk.HIS.trelk-save-symlnk");
    put(".trelk.HIS.trelk-save-others", "partial");
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown((dir / ".trelk.HIS.trelk-save-others").c_str(), kNobody, kNobody), 0);
    }
    for (const std::string& name : names()) ageFile(dir / name);
    put(".trelk.HIS.trelk-save-justnw", "a save still writing");
    kept.insert({".trelk.HIS.trelk-save-linked", "elsewhere", ".trelk.HIS.trelk-save-symlnk",
                 ".trelk.HIS.trelk-save-justnw"});
    if (asRoot) kept.insert(".trelk.HIS.trelk-save-others");
    DirectoryFileStore store(dir);
    ASSERT_TRUE(store.replace("trelk.his", "new").ok);
    std::set<std::string> left = kept;
    left.insert("trelk.HIS");
    EXPECT_EQ(names(), left);
    EXPECT_EQ(contents("trelk.HIS"), "new");
    EXPECT_EQ(contents(".trelk.HIS.backup"), "theirs");
    ASSERT_TRUE(store.replace("ab.cfg", "cfg").ok);
    EXPECT_FALSE(fs::exists(dir / ".AB.cfg.trelk-save-zzzzzz"));
    EXPECT_EQ(contents("ab.cfg"), "cfg");
}

// The clean-up is done only under the save lock: while another process
// holds it, a save leaves even its own stale files.
TEST_F(DirectoryFiles, NoCleanUpWithoutTheLock) {
    put("AB.cfg", "old");
    put(".AB.cfg.trelk-save-a1B2c3", "partial");
    ageFile(dir / ".AB.cfg.trelk-save-a1B2c3");
    // The other run holds the lock before this one tries: it says so
    // through a pipe once it has it.
    int held[2];
    ASSERT_EQ(::pipe(held), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open((dir / "AB.cfg").c_str(), O_WRONLY | O_CLOEXEC);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0) ::_exit(1);
        const char ready = 'y';
        [[maybe_unused]] const ssize_t written = ::write(held[1], &ready, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(held[1]);
    char ready = 'n';
    ASSERT_EQ(::read(held[0], &ready, 1), 1) << "the other run could not take the lock";
    ::close(held[0]);
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.tryLockForSaving("ab.cfg")->state(), LockState::Busy);
    const WriteResult result = store.replace("ab.cfg", "new");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(result.ok) << result.reason;
    EXPECT_EQ(contents("AB.cfg"), "new");
    EXPECT_TRUE(fs::exists(dir / ".AB.cfg.trelk-save-a1B2c3"));
}

// Another user's file that anyone may write is not read: anyone could have
// written it. One of this user's own, or of another user that only they may
// write, is read as ever.
TEST_F(DirectoryFiles, AFileOfAnotherUserThatAnyoneMayWriteIsNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
    put("trelk.HIS", "theirs");
    put("AB.cfg", "theirs");
    ::chmod((dir / "trelk.HIS").c_str(), 0666);
    ::chmod((dir / "AB.cfg").c_str(), 0664);
    ASSERT_EQ(::chown((dir / "trelk.HIS").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown((dir / "AB.cfg").c_str(), kNobody, kNobody), 0);
    put("own.cfg", "mine");
    ::chmod((dir / "own.cfg").c_str(), 0666);
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.look("trelk.his"), Found::Untrusted);
    EXPECT_EQ(store.read("trelk.his", 100), std::nullopt);
    EXPECT_EQ(store.look("ab.cfg"), Found::Data);
    EXPECT_EQ(store.read("ab.cfg", 100), "theirs");
    EXPECT_EQ(store.look("own.cfg"), Found::Data);
    EXPECT_EQ(store.read("own.cfg", 100), "mine");
}

// In a folder with the sticky bit, another user's link under the name
// cannot be replaced by this user: the save says exactly that, and the way
// out. (Two users other than root: root may replace anything there.)
TEST_F(DirectoryFiles, AnotherUsersLinkInAStickyFolderIsNamedAsTheCause) {
    if (::geteuid() != 0) GTEST_SKIP() << "two other users take root";
    ::chmod(dir.c_str(), 01777);
    const pid_t planter = ::fork();
    if (planter == 0) {
        if (::setresgid(4242, 4242, 4242) != 0 || ::setresuid(4242, 4242, 4242) != 0) ::_exit(1);
        ::_exit(::symlink("/nowhere", (dir / "trelk.HIS").c_str()) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(planter, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto save = [this] {
        DirectoryFileStore store(dir);
        const WriteResult result = store.replace("trelk.HIS", "mine");
        return !result.ok && result.reason.find("another user's link in a shared folder") != std::string::npos &&
               result.reason.find("play in another folder") != std::string::npos;
    };
    EXPECT_EQ(asNobodyInAChild([] { return true; }, save), 0);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "trelk.HIS")));
    EXPECT_EQ(names(), std::set<std::string>{"trelk.HIS"});  // nothing left behind
}

// The start asks for the descriptors a save holds at once: with fewer free
// it says so and names the limit; with enough it is content.
TEST_F(DirectoryFiles, SavingNeedsItsDescriptorsFree) {
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.savingUnavailable(), std::nullopt);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor number tells how many are in use below it.
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    for (const int spare : {DirectoryFileStore::kSaveDescriptors - 1, DirectoryFileStore::kSaveDescriptors}) {
        SCOPED_TRACE(spare);
        rlimit small = saved;
        small.rlim_cur = static_cast<rlim_t>(lowest + spare);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);
        const std::optional<std::string> reason = store.savingUnavailable();
        ::setrlimit(RLIMIT_NOFILE, &saved);
        if (spare < DirectoryFileStore::kSaveDescriptors) {
            ASSERT_TRUE(reason.has_value());
            EXPECT_NE(reason->find("too few file descriptors"), std::string::npos) << *reason;
            EXPECT_NE(reason->find("ulimit -n"), std::string::npos) << *reason;
        } else {
            EXPECT_EQ(reason, std::nullopt);
        }
    }
}

// Where an unnamed file cannot be given a name (no /proc mounted, and a
// user without the right to link by descriptor) the save takes the named
// way, for a new file and over an old one, and leaves no temporary file.
TEST_F(DirectoryFiles, ReplaceWithoutProcSavesThroughAHiddenName) {
    if (::geteuid() != 0) GTEST_SKIP() << "hiding /proc takes root";
    const int status = asNobodyInAChild(
        [this] {
            return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("none", "/proc", "tmpfs", 0, nullptr) == 0 && ::chown(dir.c_str(), kNobody, kNobody) == 0;
        },
        [this] {
            DirectoryFileStore store(dir);
            return store.replace("AB.CFG", "old").ok && store.replace("ab.cfg", "new").ok;
        });
    if (status == kCannotSetUp) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(status, 0) << "a save failed";
    EXPECT_EQ(names(), std::set<std::string>{"AB.CFG"});
    EXPECT_EQ(contents("AB.CFG"), "new");
}

// A directory that takes no new file from this user but holds a file the
// user may write (a table shared through its own permissions): the save
// writes that file over in place, longer or shorter. A file the user may not
// write, or none, is still refused, and nothing else is made.
TEST_F(DirectoryFiles, AReadOnlyDirectoryHasAWritableFileWrittenInPlace) {
    put("trelk.HIS", "old scores");
    put("AB.CFG", "theirs");
    ::chmod((dir / "trelk.HIS").c_str(), 0666);
    ::chmod((dir / "AB.CFG").c_str(), 0644);
    ::chmod(dir.c_str(), 0555);
    const auto saves = [this] {
        DirectoryFileStore store(dir);
        const WriteResult refused = store.replace("ab.cfg", "mine");
        const WriteResult none = store.replace("new.cfg", "mine");
        return store.replace("trelk.his", "a longer table of scores").ok && store.replace("TRELK.HIS", "short").ok &&
               !refused.ok && refused.reason == "Permission denied" && !none.ok && none.reason == "Permission denied";
    };
    // Root may write anywhere: the saves are made as nobody, whom the modes
    // above hold to them.
    const bool saved = ::geteuid() != 0 ? saves() : asNobodyInAChild([] { return true; }, saves) == 0;
    ::chmod(dir.c_str(), 0755);
    EXPECT_TRUE(saved);
    EXPECT_EQ(contents("trelk.HIS"), "short");
    EXPECT_EQ(contents("AB.CFG"), "theirs");
    EXPECT_EQ(names(), (std::set<std::string>{"AB.CFG", "trelk.HIS"}));
}

// Whether another process could take a write lock on the file now (an
// ordinary fcntl lock, which the save lock's kind keeps off as well).
bool othersCanLock(const fs::path& file) {
    int pipes[2];
    EXPECT_EQ(::pipe(pipes), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        const char answer = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t written = ::write(pipes[1], &answer, 1);
        ::_exit(0);
    }
    ::close(pipes[1]);
    char answer = '?';
    EXPECT_EQ(::read(pipes[0], &answer, 1), 1);
    ::close(pipes[0]);
    ::waitpid(child, nullptr, 0);
    return answer == 'y';
}

// The save lock is a write lock on the file itself: another process's lock
// is refused while it is held (and a replace inside it neither locks again
// nor lets it go); it is let go with the last lock object; and a file that
// is not there yet is made, empty, to be locked.
TEST_F(DirectoryFiles, TheSaveLockHoldsOffOtherRunsUntilReleased) {
    DirectoryFileStore store(dir);
    {
        const std::unique_ptr<FileStore::Lock> lock = store.tryLockForSaving("trelk.HIS");
        ASSERT_EQ(lock->state(), LockState::Held);
        EXPECT_EQ(contents("trelk.HIS"), "");
        EXPECT_FALSE(othersCanLock(dir / "trelk.HIS"));
        const std::unique_ptr<FileStore::Lock> again = store.tryLockForSaving("TRELK.his");
        EXPECT_EQ(again->state(), LockState::Held);
    }
    EXPECT_TRUE(othersCanLock(dir / "trelk.HIS"));
    {
        const std::unique_ptr<FileStore::Lock> lock = store.tryLockForSaving("trelk.his");
        ASSERT_EQ(lock->state(), LockState::Held);
        ASSERT_TRUE(store.replace("trelk.HIS", "one").ok);
        // The replace made a new file: its lock is the one that counts now,
        // and the old file's is still held until the save ends.
        EXPECT_EQ(contents("trelk.HIS"), "one");
    }
    EXPECT_TRUE(othersCanLock(dir / "trelk.HIS"));
}

// A lock another process holds makes the lock Busy, never a wait; once it
// is let go the lock is Held. A lock waited for on a file that was
// replaced meanwhile is taken on the new file.
TEST_F(DirectoryFiles, ALockHeldElsewhereIsBusyUntilLetGo) {
    put("trelk.HIS", "old");
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open((dir / "trelk.HIS").c_str(), O_WRONLY | O_CLOEXEC);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        const char ready = fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = ::write(fromChild[1], &ready, 1);
        char go = 0;
        n = ::read(toChild[0], &go, 1);
        // As another run's save ends: the file replaced, then the lock let go.
        std::ofstream(dir / "new", std::ios::binary) << "theirs";
        ::rename((dir / "new").c_str(), (dir / "trelk.HIS").c_str());
        ::_exit(0);
    }
    char ready = 0;
    ASSERT_EQ(::read(fromChild[0], &ready, 1), 1);
    ASSERT_EQ(ready, 'y');
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.tryLockForSaving("trelk.HIS")->state(), LockState::Busy);
    EXPECT_EQ(store.tryLockForSaving("trelk.HIS")->state(), LockState::Busy);
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    ::waitpid(holder, nullptr, 0);
    const std::unique_ptr<FileStore::Lock> lock = store.tryLockForSaving("trelk.HIS");
    EXPECT_EQ(lock->state(), LockState::Held);
    EXPECT_FALSE(othersCanLock(dir / "trelk.HIS"));
    EXPECT_EQ(contents("trelk.HIS"), "theirs");
    for (const int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);
}

// A link under the name is never opened to be locked: an empty regular
// file takes its place (the save would put one there anyway), and that is
// locked; the link's target is left as it was.
TEST_F(DirectoryFiles, ALinkUnderTheNameIsReplacedToBeLocked) {
    put("theirs", "secret");
    fs::create_symlink(dir / "theirs", dir / "trelk.HIS");
    DirectoryFileStore store(dir);
    const std::unique_ptr<FileStore::Lock> lock = store.tryLockForSaving("trelk.his");
    EXPECT_EQ(lock->state(), LockState::Held);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "trelk.HIS")));
    EXPECT_EQ(contents("trelk.HIS"), "");
    EXPECT_EQ(contents("theirs"), "secret");
}

// Where the lock cannot be had (a file the user may not open for writing,
// a directory under the name) it is Unavailable with the reason.
TEST_F(DirectoryFiles, ALockThatCannotBeHadSaysWhy) {
    fs::create_directory(dir / "trelk.HIS");
    DirectoryFileStore store(dir);
    const std::unique_ptr<FileStore::Lock> lock = store.tryLockForSaving("trelk.his");
    EXPECT_EQ(lock->state(), LockState::Unavailable);
    EXPECT_EQ(lock->reason(), "Is a directory");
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

// As root here: another user's file, in another group, stays theirs.
TEST_F(DirectoryFiles, ReplaceKeepsTheOwnerAndGroupItMayGive) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    put("trelk.HIS", "old");
    ASSERT_EQ(::chown((dir / "trelk.HIS").c_str(), 4321, 8765), 0);
    ::chmod((dir / "trelk.HIS").c_str(), 02660);
    DirectoryFileStore store(dir);
    ASSERT_TRUE(store.replace("trelk.HIS", "new").ok);
    struct stat status {};
    ASSERT_EQ(::stat((dir / "trelk.HIS").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_EQ(status.st_gid, 8765u);
    EXPECT_EQ(status.st_mode & 07777, 02660u);
    EXPECT_EQ(contents("trelk.HIS"), "new");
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

// The directory the game was started in, removed while it ran: the same
// reason, not whatever the system says about making a file in a dead one.
TEST_F(DirectoryFiles, ReplaceInTheWorkingDirectoryRemovedMeanwhileSaysItIsMissing) {
    const fs::path before = fs::current_path();
    fs::create_directory(dir / "gone");
    fs::current_path(dir / "gone");
    DirectoryFileStore store(".");
    fs::remove(dir / "gone");
    const WriteResult result = store.replace("trelk.HIS", "data");
    fs::current_path(before);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, "No such file or directory");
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

// ---- LineSplitter ----

struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;  // fed one after another
    LineLimits limits;
    std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplittingLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplittingLines, EndsLinesAtCrLfOrCrLfAndKeepsTheLimits) {
    LineSplitter splitter(GetParam().limits);
    for (const std::string& piece : GetParam().pieces) splitter.feed(piece);
    EXPECT_EQ(std::move(splitter).finish(), GetParam().lines);
}

constexpr LineLimits kRoomy{100, 100};

INSTANTIATE_TEST_SUITE_P(Lines, SplittingLines, ::testing::Values(
    SplitCase{"EachLineEnd", {"a\r\nb\nc\rd"}, kRoomy, {"a", "b", "c", "d"}},
    SplitCase{"LfThenCrIsTwoEnds", {"a\n\rb\r\r\nc\n"}, kRoomy, {"a", "", "b", "", "c"}},
    SplitCase{"CrLfSplitBetweenPieces", {"a\r", "\nb\r", "", "\n"}, kRoomy, {"a", "b"}},
    SplitCase{"NothingAfterTheLastEnd", {"a\r\n"}, kRoomy, {"a"}},
    SplitCase{"Empty", {""}, kRoomy, {}},
    SplitCase{"ALongLineKeepsItsStartAndTheNextLineItsPlace", {"abcdefgh", "ij\r\nk\r\n"}, {10, 3}, {"abc", "k"}},
    SplitCase{"OnlyTheFirstLines", {"a\nb\nc\nd\n"}, {2, 10}, {"a", "b"}},
    SplitCase{"OnlyTheFirstBytesLookedAt", {"ab\ncd\nef"}, {10, 10, 4}, {"ab", "c"}}),
    test::rowName);

TEST_F(DirectoryFiles, ReadLinesTakesALongFileInPieces) {
    // The first CR LF straddles the first 8192 bytes; the second line runs
    // over the next ones.
    put("t.his", std::string(8191, 'x') + "\r\n" + std::string(20000, 'y') + "\rnext\r\n");
    DirectoryFileStore store(dir);
    EXPECT_EQ(store.readLines("T.HIS", {10, 5}), (std::vector<std::string>{"xxxxx", "yyyyy", "next"}));
    EXPECT_EQ(store.readLines("missing", {10, 5}), std::nullopt);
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
