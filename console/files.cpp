#include "console/files.h"

#include <dirent.h>
#include <time.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

namespace trelk {
namespace {

// A name in a directory, as a path. (Plain strings and the system's calls,
// not the standard library's paths: those bring its locales and streams into
// the program, 38 KB of code for a join.)
std::string inDirectory(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

std::string lowerCased(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

// The game's names are plain names in its one directory. A name that could
// leave it, or that the system cannot take (initials typed as "a/b"), names
// no file: it cannot be read, and writing it fails.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string reasonFor(int error) { return std::system_category().message(error); }

WriteResult failed(int error) { return WriteResult{false, reasonFor(error)}; }

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    // Closes now and reports the error close() found (write-back errors show
    // up here on some file systems), 0 when it went well.
    int close() {
        const int fd = std::exchange(fd_, -1);
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_;
};

// 0 when all bytes went out, else the error.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The name a temporary file takes beside the target when it must have one:
// ".trelk.HIS.trelk-save-XXXXXX", six letters or digits in place of the Xs.
// The marker keeps the clean-up of stale ones off the player's own hidden
// files, such as a ".trelk.HIS.backup".
constexpr std::string_view kTemporaryLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporarySuffix = 6;

std::string temporaryPrefix(const std::string& targetName) { return "." + targetName + ".trelk-save-"; }

// The target's name in any case, as the store sees names.
bool isTemporaryOf(std::string_view entry, const std::string& targetName) {
    const std::string prefix = lowerCased(temporaryPrefix(targetName));
    if (entry.size() != prefix.size() + kTemporarySuffix || lowerCased(entry.substr(0, prefix.size())) != prefix)
        return false;
    return entry.substr(prefix.size()).find_first_not_of(kTemporaryLetters) == std::string_view::npos;
}

std::string freshTemporaryName(const std::string& targetName) {
    unsigned char random[kTemporarySuffix] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // No entropy yet: the process and the stack still make a name that
        // O_EXCL checks, and a clash only costs another try.
        static std::uint64_t tries = 0;
        std::uint64_t seed = (static_cast<std::uint64_t>(::getpid()) << 20) + ++tries;
        seed *= 0x9E3779B97F4A7C15ull;
        for (unsigned char& byte : random) byte = static_cast<unsigned char>(seed >>= 8);
    }
    std::string name = temporaryPrefix(targetName);
    for (const unsigned char byte : random) name += kTemporaryLetters[byte % kTemporaryLetters.size()];
    return name;
}

// The directory takes no new file from this process (its permissions).
bool refusesNewFiles(int error) { return error == EACCES || error == EPERM; }

// A directory that takes no new file can still hold a file this process may
// write, a table shared through its own permissions: the save writes it over
// in place, in one write, then cuts it to the new length and syncs it. Not
// atomic, as nothing can be without a new file, but never through a link and
// never into anything but a regular file.
WriteResult writeInPlace(int dirfd, const std::string& name, std::string_view bytes) {
    FileDescriptor file(::openat(dirfd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return failed(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return failed(errno);
    if (!S_ISREG(status.st_mode)) return failed(EACCES);
    int error = writeAll(file.get(), bytes);
    if (error == 0 && ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
    if (error == 0 && ::fsync(file.get()) != 0) error = errno;
    if (error == 0) error = file.close();
    return error == 0 ? WriteResult{} : failed(error);
}

// The system lacks unnamed files there (an old kernel, a file system without
// them): the named way is taken instead.
bool noUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Gives an open unnamed file a name in the directory, through /proc (or by
// descriptor where that is allowed). link() never replaces, so EEXIST tells
// that the name is taken.
int linkUnnamed(int fd, int dirfd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), dirfd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int error = errno;
    if (error == EEXIST) return error;
    if (::linkat(fd, "", dirfd, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    return error;
}

}  // namespace

// ---- LineSplitter --------------------------------------------------------------

bool LineSplitter::feed(std::string_view bytes) {
    for (const char ch : bytes) {
        if (lines_.size() >= limits_.maxLines || scanned_ >= limits_.maxScannedBytes) return false;
        ++scanned_;
        const bool lfOfCrLf = afterCr_ && ch == '\n';
        afterCr_ = ch == '\r';
        if (lfOfCrLf) continue;
        if (ch == '\r' || ch == '\n') {
            lines_.push_back(std::move(current_));
            current_.clear();
            inLine_ = false;
            continue;
        }
        inLine_ = true;
        if (current_.size() < limits_.maxLineBytes) current_.push_back(ch);
    }
    return lines_.size() < limits_.maxLines && scanned_ < limits_.maxScannedBytes;
}

std::vector<std::string> LineSplitter::finish() && {
    if (inLine_ && lines_.size() < limits_.maxLines) lines_.push_back(std::move(current_));
    return std::move(lines_);
}

std::vector<std::string> splitLines(std::string_view bytes, LineLimits limits) {
    LineSplitter splitter(limits);
    splitter.feed(bytes);
    return std::move(splitter).finish();
}

// ---- DirectoryFileStore ------------------------------------------------------

namespace {

// Another user's file that anyone may write: anyone at all could have put
// its contents there. A file of the player's own, or one that only its
// owner (and a group an administrator made) may write, is trusted.
bool untrusted(const struct stat& status) { return status.st_uid != ::geteuid() && (status.st_mode & S_IWOTH) != 0; }

// A temporary file that a save of this user left when it was killed, and
// that no save can still be writing: the clean-up removes nothing else.
constexpr time_t kStaleAfterSeconds = 60;
bool isStaleLeftover(const struct stat& status) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1 &&
           now.tv_sec - status.st_mtim.tv_sec > kStaleAfterSeconds;
}

// In a directory with the sticky bit only a file's owner, the directory's
// owner or the privileged may remove or replace a name in it: another
// user's link there cannot be replaced by this user's save.
bool isOthersLinkInStickyDirectory(const std::string& directory, const std::string& target) {
    struct stat link {};
    struct stat folder {};
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == ::geteuid()) return false;
    return ::stat(directory.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != ::geteuid();
}

std::string othersLinkReason(const std::string& name) {
    return name + " is another user's link in a shared folder, which only they may remove: have it moved away, "
                  "or play in another folder";
}

}  // namespace

// The save lock on one file: held while any lock object of this store on
// that file lives.
class DirectoryFileStore::DirectoryLock final : public FileStore::Lock {
public:
    DirectoryLock(DirectoryFileStore& store, LockState state, std::string reason = {})
        : store_(store), state_(state), reason_(std::move(reason)) {}
    ~DirectoryLock() override {
        if (state_ != LockState::Held) return;
        assert(store_.lockDepth_ > 0);
        if (--store_.lockDepth_ > 0) return;
        store_.lockedName_.clear();
        ::close(std::exchange(store_.lockFd_, -1));  // closing the description lets its lock go
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    LockState state() const override { return state_; }
    std::string reason() const override { return reason_; }

private:
    DirectoryFileStore& store_;
    LockState state_;
    std::string reason_;
};

DirectoryFileStore::DirectoryFileStore(std::string directory) : directory_(std::move(directory)) {}

DirectoryFileStore::~DirectoryFileStore() {
    assert(lockDepth_ == 0);
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool DirectoryFileStore::holdsLockOn(std::string_view name) const {
    return lockDepth_ > 0 && lockedName_ == lowerCased(name);
}

std::unique_ptr<FileStore::Lock> DirectoryFileStore::tryLockForSaving(std::string_view name) {
    if (!isPlainName(name)) return std::make_unique<DirectoryLock>(*this, LockState::Unavailable, reasonFor(EINVAL));
    if (holdsLockOn(name)) {
        ++lockDepth_;
        return std::make_unique<DirectoryLock>(*this, LockState::Held);
    }
    assert(lockDepth_ == 0);  // one file's lock at a time
    const auto unavailable = [&](int error) {
        return std::make_unique<DirectoryLock>(*this, LockState::Unavailable, reasonFor(error));
    };
    // A few rounds: the file may be replaced, made or removed by another run
    // between the steps; each round starts from what the name holds then.
    for (int round = 0; round < 8; ++round) {
        const std::string target = resolve(name);
        // O_NONBLOCK: a FIFO of that name must not hang the game in open().
        FileDescriptor file(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.get() < 0) {
            const int error = errno;
            if (error == ENOENT) {
                // No file to lock yet: an empty one is made (never through a
                // link), as the start makes it; one made meanwhile is taken.
                file = FileDescriptor(
                    ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
                if (file.get() < 0 && errno == EEXIST) continue;
                if (file.get() < 0) return unavailable(errno);
            } else if (error == ELOOP) {
                // A link under the name: the save puts a regular file in its
                // place anyway, holding only this run's table; an empty one
                // there now is what there is to lock.
                const WriteResult made = write(name, "", false);
                if (!made.ok) return std::make_unique<DirectoryLock>(*this, LockState::Unavailable, made.reason);
                continue;
            } else {
                return unavailable(error);
            }
        }
        struct stat locked {};
        if (::fstat(file.get(), &locked) != 0) return unavailable(errno);
        if (!S_ISREG(locked.st_mode)) return unavailable(EINVAL);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::fcntl(file.get(), F_OFD_SETLK, &whole) != 0) {
            if (errno == EAGAIN || errno == EACCES) return std::make_unique<DirectoryLock>(*this, LockState::Busy);
            return unavailable(errno);
        }
        // Replaced while this run waited for it: the lock is on a file that
        // no longer has the name.
        struct stat named {};
        if (::lstat(target.c_str(), &named) != 0 || named.st_dev != locked.st_dev || named.st_ino != locked.st_ino)
            continue;
        lockFd_ = file.release();
        lockedName_ = lowerCased(name);
        lockDepth_ = 1;
        return std::make_unique<DirectoryLock>(*this, LockState::Held);
    }
    return std::make_unique<DirectoryLock>(*this, LockState::Busy);
}

std::optional<std::string> DirectoryFileStore::savingUnavailable() {
    // Taken all at once and given back, as a save would hold them.
    int held[kSaveDescriptors];
    int taken = 0;
    int error = 0;
    for (; taken < kSaveDescriptors; ++taken) {
        held[taken] = ::open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (held[taken] < 0) {
            error = errno;
            break;
        }
    }
    for (int i = 0; i < taken; ++i) ::close(held[i]);
    // Any other failure is the save's to say, with its own reason.
    if (error != EMFILE && error != ENFILE) return std::nullopt;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return "too few file descriptors are free for saving the scores or a configuration: a save needs " +
           std::to_string(kSaveDescriptors) + " besides the game's own, and only " + std::to_string(taken) +
           (taken == 1 ? " is" : " are") + " free under the limit of " + std::to_string(limit.rlim_cur) +
           " (ulimit -n)";
}

std::string DirectoryFileStore::resolve(std::string_view name) const {
    assert(isPlainName(name));
    const std::string wanted = lowerCased(name);
    // Several names that differ only in case: the one spelt exactly as
    // asked, or else always the same one of them, the first in sorted order.
    std::set<std::string> names;
    if (DIR* dir = ::opendir(directory_.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (lowerCased(entry->d_name) == wanted) names.insert(entry->d_name);
        ::closedir(dir);
    }
    if (names.empty() || names.contains(std::string(name))) return inDirectory(directory_, name);
    return inDirectory(directory_, *names.begin());
}

Found DirectoryFileStore::look(std::string_view name) {
    if (!isPlainName(name)) return Found::Nothing;
    const std::string path = resolve(name);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        // As opening for random access does: the file is made, empty, and
        // left; but only here, never where a link of that name points.
        if (errno == ENOENT) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd >= 0) ::close(fd);
        }
        return Found::Nothing;
    }
    if (!S_ISREG(status.st_mode) || status.st_size == 0) return Found::Nothing;
    return untrusted(status) ? Found::Untrusted : Found::Data;
}

int DirectoryFileStore::openForReading(std::string_view name) {
    if (!isPlainName(name)) return -1;
    // O_NOFOLLOW: never read through a link. O_NONBLOCK: a FIFO of that
    // name must not hang the game in open().
    FileDescriptor file(::open(resolve(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || untrusted(status))
        return -1;
    return file.release();
}

namespace {

// Reads the open file piece by piece, giving each piece to take() until it
// returns false or the file ends; false when a read fails.
template <typename Take>
bool readPieces(int fd, Take take) {
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0 || !take(std::string_view(buffer, static_cast<std::size_t>(n)))) return true;
    }
}

}  // namespace

std::optional<std::string> DirectoryFileStore::read(std::string_view name, std::size_t maxBytes) {
    const FileDescriptor file(openForReading(name));
    if (file.get() < 0) return std::nullopt;
    std::string bytes;
    if (maxBytes == 0) return bytes;
    const bool ok = readPieces(file.get(), [&](std::string_view piece) {
        bytes.append(piece.substr(0, maxBytes - bytes.size()));
        return bytes.size() < maxBytes;
    });
    if (!ok) return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::string>> DirectoryFileStore::readLines(std::string_view name, LineLimits limits) {
    const FileDescriptor file(openForReading(name));
    if (file.get() < 0) return std::nullopt;
    LineSplitter splitter(limits);
    if (!readPieces(file.get(), [&](std::string_view piece) { return splitter.feed(piece); })) return std::nullopt;
    return std::move(splitter).finish();
}

// A save that was killed half-way can leave its hidden temporary file; a
// later save of the same file, under the save lock, removes it: only a
// file of the save's own naming, this user's, regular, with no other link,
// and untouched for a minute, so never a file another run (of this user or
// another) may still be writing, nor one planted to be removed.
void DirectoryFileStore::removeStaleTemporaries(const std::string& targetName) const {
    DIR* dir = ::opendir(directory_.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat status {};
        if (isTemporaryOf(entry->d_name, targetName) &&
            ::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && isStaleLeftover(status))
            stale.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) ::unlink(inDirectory(directory_, name).c_str());
}

// The new content goes to a fresh unnamed file in the directory, reaches the
// disk, and only then takes the name: at once when the name is free, else
// through a hidden name that is renamed over the target in one step. A
// failure on the way removes what was made, and the old file never changed.
WriteResult DirectoryFileStore::replace(std::string_view name, std::string_view bytes) {
    if (!isPlainName(name)) return failed(EINVAL);
    // A save that holds no lock takes it where it is free, for the clean-up;
    // one that cannot have it replaces the file all the same.
    const std::unique_ptr<Lock> lock = tryLockForSaving(name);
    return write(name, bytes, lock->state() == LockState::Held);
}

WriteResult DirectoryFileStore::write(std::string_view name, std::string_view bytes, bool locked) {
    const std::string target = resolve(name);
    const std::string targetName = target.substr(target.rfind('/') + 1);

    // A file that is replaced keeps its permissions, and its owner and group
    // as far as this process may give them (a table shared by a group stays
    // the group's); a new one gets the ordinary ones (the open mode under the
    // process's umask).
    // A link in the file's place is not the file: it is replaced whatever it
    // points at, so only a regular file's own permissions count.
    std::optional<mode_t> keptMode;
    struct stat status {};
    if (::lstat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        // The rename would replace a write-protected file as easily as any
        // other; a player who protected it expects it kept, as writing into
        // it would have kept it. access() names the real cause (EROFS on a
        // read-only file system).
        if ((status.st_mode & 0222) == 0) return failed(EACCES);
        if (::access(target.c_str(), W_OK) != 0) return failed(errno);
        keptMode = status.st_mode & 07777;
    }

    FileDescriptor dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 && errno == EACCES) {
        // A directory that may be written but not read (a drop box, mode
        // 0733): its handle still makes, names and renames files in it. It
        // cannot be synced or locked, and is not listed for stale files.
        dir = FileDescriptor(::open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (dir.get() < 0) return failed(errno);
    // Removed while the game ran: the system's answer to making a file in it
    // varies (EPERM for an unnamed one), the cause does not.
    if (struct stat directory {}; ::fstat(dir.get(), &directory) == 0 && directory.st_nlink == 0) return failed(ENOENT);
    if (locked) removeStaleTemporaries(targetName);

    // The new file gets the old one's owner and mode, then the bytes, and
    // reaches the disk.
    const auto fill = [&](int fd) {
        if (keptMode && ::fchown(fd, status.st_uid, status.st_gid) != 0) {
            // Not allowed to give the file away: the group at least, where this
            // user is in it; otherwise the new file stays this user's.
            [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), status.st_gid);
        }
        // After the owner: a change of owner clears the set-ID bits.
        int error = keptMode && ::fchmod(fd, *keptMode) != 0 ? errno : 0;
        if (error == 0) error = writeAll(fd, bytes);
        if (error == 0 && ::fsync(fd) != 0) error = errno;
        return error;
    };

    std::string temporary;  // the hidden name, while the file has one
    bool inPlace = false;
    FileDescriptor file(::openat(dir.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.get() >= 0) {
        if (const int error = fill(file.get()); error != 0) return failed(error);
        int error = linkUnnamed(file.get(), dir.get(), targetName);
        inPlace = error == 0;
        for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
            temporary = freshTemporaryName(targetName);
            error = linkUnnamed(file.get(), dir.get(), temporary);
        }
        if (error == EEXIST) return failed(error);
        if (error != 0) {
            // No way to name an unnamed file here (no /proc, and linking by
            // descriptor is only for the privileged): the named way instead.
            temporary.clear();
            file.close();
        }
    } else if (keptMode && refusesNewFiles(errno)) {
        return writeInPlace(dir.get(), targetName, bytes);
    } else if (!noUnnamedFiles(errno)) {
        return failed(errno);
    }
    const auto fail = [&](int error) {
        if (!temporary.empty()) ::unlinkat(dir.get(), temporary.c_str(), 0);
        return failed(error);
    };
    if (file.get() < 0) {
        for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
            temporary = freshTemporaryName(targetName);
            file = FileDescriptor(::openat(dir.get(), temporary.c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (file.get() < 0 && errno != EEXIST) {
                if (keptMode && refusesNewFiles(errno)) return writeInPlace(dir.get(), targetName, bytes);
                return failed(errno);
            }
        }
        if (file.get() < 0) return failed(EEXIST);
        if (const int error = fill(file.get()); error != 0) return fail(error);
    }
    // Write-back errors show up at close() on some file systems; the file
    // that already stands in place was synced before.
    const int error = file.close();
    if (error != 0 && !inPlace) return fail(error);
    if (!inPlace && ::renameat(dir.get(), temporary.c_str(), dir.get(), targetName.c_str()) != 0) {
        const int error = errno;
        if ((error == EPERM || error == EACCES) && isOthersLinkInStickyDirectory(directory_, target)) {
            fail(error);
            return WriteResult{false, othersLinkReason(targetName)};
        }
        return fail(error);
    }

    // Makes the new name durable. The new file is in place already, so a
    // directory that cannot be synced does not undo the replacement.
    ::fsync(dir.get());
    return {};
}

// ---- MemoryFileStore ----------------------------------------------------------

Found MemoryFileStore::look(std::string_view name) {
    return files_[lowerCased(name)].empty() ? Found::Nothing : Found::Data;  // an absent file is made empty
}

std::optional<std::string> MemoryFileStore::read(std::string_view name, std::size_t maxBytes) {
    std::optional<std::string> bytes = contents(name);
    if (bytes) bytes->resize(std::min(bytes->size(), maxBytes));
    return bytes;
}

std::unique_ptr<FileStore::Lock> MemoryFileStore::tryLockForSaving(std::string_view) {
    class MemoryLock final : public Lock {
    public:
        MemoryLock(bool& locked, LockState state, std::string reason)
            : locked_(locked), state_(state), reason_(std::move(reason)) {
            if (state_ != LockState::Held) return;
            assert(!locked_);  // one run holds it at a time
            locked_ = true;
        }
        ~MemoryLock() override {
            if (state_ == LockState::Held) locked_ = false;
        }
        LockState state() const override { return state_; }
        std::string reason() const override { return reason_; }

    private:
        bool& locked_;
        LockState state_;
        std::string reason_;
    };
    ++lockAttempts_;
    if (busyAttempts_ > 0) {
        --busyAttempts_;
        return std::make_unique<MemoryLock>(locked_, LockState::Busy, std::string());
    }
    return std::make_unique<MemoryLock>(locked_, afterBusy_, lockReason_);
}

std::optional<std::vector<std::string>> MemoryFileStore::readLines(std::string_view name, LineLimits limits) {
    const std::optional<std::string> bytes = contents(name);
    if (!bytes) return std::nullopt;
    return splitLines(*bytes, limits);
}

WriteResult MemoryFileStore::replace(std::string_view name, std::string_view bytes) {
    if (failure_) return WriteResult{false, *failure_};
    put(name, bytes);
    return {};
}

void MemoryFileStore::put(std::string_view name, std::string_view bytes) {
    files_[lowerCased(name)] = std::string(bytes);
}

std::optional<std::string> MemoryFileStore::contents(std::string_view name) const {
    const auto found = files_.find(lowerCased(name));
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

}  // namespace trelk
