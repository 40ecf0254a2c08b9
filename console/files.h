#pragma once
// The game's small text files, in one directory, with names compared without
// regard to case ("trelk.HIS" and "trelk.his" are one file).

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace trelk {

// How much of a text file a loader takes: its first maxLines lines, each cut
// to maxLineBytes (the rest of a longer line is passed over up to its end, so
// the lines after it keep their places), and no more than maxScannedBytes of
// the file looked at in all, so a huge or endless file cannot hold the game.
struct LineLimits {
    std::size_t maxLines;
    std::size_t maxLineBytes;
    std::size_t maxScannedBytes = std::size_t{64} << 20;
};

// Splits bytes into lines as the loaders read them: CR, LF and CR LF each end
// a line; the lines come without their ends. Fed piece by piece (a CR LF may
// be split between two pieces), it keeps only what the limits allow.
class LineSplitter {
public:
    explicit LineSplitter(LineLimits limits) : limits_(limits) {}
    // False once no more bytes are wanted.
    bool feed(std::string_view bytes);
    // The lines, the last one included when the bytes did not end it.
    std::vector<std::string> finish() &&;

private:
    LineLimits limits_;
    std::vector<std::string> lines_;
    std::string current_;
    bool inLine_ = false;      // bytes of an unfinished line were seen
    bool afterCr_ = false;     // the last byte was a CR: an LF next is part of its line end
    std::size_t scanned_ = 0;
};

std::vector<std::string> splitLines(std::string_view bytes, LineLimits limits);

struct WriteResult {
    bool ok = true;
    std::string reason;  // why it failed, for the player: "Permission denied"
};

// What stands under one of the game's names when it looks before reading.
enum class Found {
    // No file (one is made, empty, and left), an empty file, or something
    // that is not read: a symbolic link (never followed; it and what it
    // points at are left alone), a directory, a device.
    Nothing,
    Data,       // a file with data the game reads
    // A file of another user that anyone may write: what it holds could
    // have been put there by anyone, so it is not read.
    Untrusted,
};

// Whether a save holds the lock that keeps other runs' saves of the same
// file off.
enum class LockState {
    Held,
    Busy,         // another run holds it now: it may be tried again
    Unavailable,  // it cannot be had here (the reason says why)
};

class FileStore {
public:
    virtual ~FileStore() = default;
    // Creates the file empty when absent (and leaves it), then tells what
    // stands under the name.
    virtual Found look(std::string_view name) = 0;
    bool existsWithData(std::string_view name) { return look(name) == Found::Data; }
    // The file's first maxBytes bytes; nullopt when it cannot be read (or
    // is not read: a link, an untrusted file).
    virtual std::optional<std::string> read(std::string_view name, std::size_t maxBytes) = 0;
    // The file's lines within the limits; nullopt as for read().
    virtual std::optional<std::vector<std::string>> readLines(std::string_view name, LineLimits limits) = 0;
    // Replaces the file whole, and atomically (on failure the old file is
    // left exactly as it was) wherever the directory takes a new file.
    virtual WriteResult replace(std::string_view name, std::string_view bytes) = 0;

    // Holds every other run's saves of the named file off while the
    // returned value is Held and lives, so that a read, a change and a
    // replace made under it cannot lose what another run wrote meanwhile.
    // Never waits: a Busy lock is tried again by the caller, who shows the
    // wait and ends it; an Unavailable one lets the work go on unserialized.
    class Lock {
    public:
        virtual ~Lock() = default;
        virtual LockState state() const { return LockState::Held; }
        virtual std::string reason() const { return {}; }  // why it is Unavailable
    };
    virtual std::unique_ptr<Lock> tryLockForSaving(std::string_view name) = 0;

    // Why a save could not have what it needs (file descriptors) as things
    // stand now; nullopt when it can.
    virtual std::optional<std::string> savingUnavailable() { return std::nullopt; }
};

// Files in a real directory (the current one for the game).
//
// A new file is only ever made with O_EXCL and O_NOFOLLOW, and a file is
// only ever opened with O_NOFOLLOW, so a link planted under one of the
// game's names is never read through and never makes a file where it points.
// New contents are written to an unnamed file (a hidden
// ".<name>.trelk-save-XXXXXX" one where that cannot be) that reaches the disk
// before it takes the name, and a symbolic link under the name is replaced,
// never written through. Only a directory that takes no new file, holding a
// file that may be written, has the file written over in place.
//
// The save lock is an fcntl write lock (an open file description's own,
// F_OFD_SETLK) on the file itself, opened for writing: only those who may
// write the file can hold it, and it works wherever fcntl locks do (NFS
// too). A save replaces the file, so a lock taken on a file that has been
// replaced meanwhile is let go and taken on the new one.
class DirectoryFileStore final : public FileStore {
public:
    explicit DirectoryFileStore(std::string directory);
    ~DirectoryFileStore() override;
    Found look(std::string_view name) override;
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
    std::optional<std::vector<std::string>> readLines(std::string_view name, LineLimits limits) override;
    WriteResult replace(std::string_view name, std::string_view bytes) override;
    std::unique_ptr<Lock> tryLockForSaving(std::string_view name) override;
    std::optional<std::string> savingUnavailable() override;

    // The path of the file the name matches (an existing file whose name
    // differs only in case; of several, the one spelt exactly so, or else
    // the first in sorted order), or the name itself in the directory. The
    // directory is listed afresh each time, so that a name made by another
    // run meanwhile counts at once.
    std::string resolve(std::string_view name) const;

    // The descriptors a save holds open at once, at most: the lock, the
    // directory and the new file (or the directory's listing).
    static constexpr int kSaveDescriptors = 3;

private:
    class DirectoryLock;
    // The file open for reading (a regular file only, trusted), -1 when it cannot be.
    int openForReading(std::string_view name);
    WriteResult write(std::string_view name, std::string_view bytes, bool locked);
    void removeStaleTemporaries(const std::string& targetName) const;
    bool holdsLockOn(std::string_view name) const;

    std::string directory_;
    std::string lockedName_;  // the lower-cased name whose lock is held
    int lockFd_ = -1;         // the locked file, open for writing while the lock is held
    int lockDepth_ = 0;       // a save inside a held lock does not lock again
};

// Files in memory, for tests that must make a write fail.
class MemoryFileStore final : public FileStore {
public:
    Found look(std::string_view name) override;
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
    std::optional<std::vector<std::string>> readLines(std::string_view name, LineLimits limits) override;
    WriteResult replace(std::string_view name, std::string_view bytes) override;
    std::unique_ptr<Lock> tryLockForSaving(std::string_view name) override;

    bool locked() const { return locked_; }  // whether a save lock is held
    // The next lock attempts find the lock Busy this many times (another
    // run holding it), then in the given state.
    void holdLockElsewhere(int attempts, LockState then = LockState::Held, std::string reason = {}) {
        busyAttempts_ = attempts;
        afterBusy_ = then;
        lockReason_ = std::move(reason);
    }
    int lockAttempts() const { return lockAttempts_; }

    void put(std::string_view name, std::string_view bytes);
    std::optional<std::string> contents(std::string_view name) const;  // nullopt when absent
    void failWrites(std::string reason) { failure_ = std::move(reason); }

private:
    std::map<std::string, std::string> files_;  // by lower-cased name
    std::optional<std::string> failure_;
    bool locked_ = false;
    int busyAttempts_ = 0;
    LockState afterBusy_ = LockState::Held;
    std::string lockReason_;
    int lockAttempts_ = 0;
};

}  // namespace trelk
