#pragma once
// The game's small text files, in one directory, with names compared without
// regard to case ("trelk.HIS" and "trelk.his" are one file).

#include <cstddef>
#include <filesystem>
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

class FileStore {
public:
    virtual ~FileStore() = default;
    // Creates the file empty when absent (and leaves it), then reports whether
    // it holds at least one byte.
    virtual bool existsWithData(std::string_view name) = 0;
    // The file's first maxBytes bytes; nullopt when it cannot be read.
    virtual std::optional<std::string> read(std::string_view name, std::size_t maxBytes) = 0;
    // The file's lines within the limits; nullopt when it cannot be read.
    virtual std::optional<std::vector<std::string>> readLines(std::string_view name, LineLimits limits) = 0;
    // Replaces the file whole, and atomically (on failure the old file is
    // left exactly as it was) wherever the directory takes a new file.
    virtual WriteResult replace(std::string_view name, std::string_view bytes) = 0;

    // Holds every other run's saves in this store off until the returned
    // value is destroyed, so that a read, a change and a replace made under
    // it cannot lose what another run wrote meanwhile. It waits for a run
    // that holds it; when it cannot be taken at all the work goes on
    // unserialized, and the replace reports what is wrong. A signal that
    // ends the program ends the wait: the lock is then interrupted, and
    // nothing is to be saved under it.
    class Lock {
    public:
        virtual ~Lock() = default;
        virtual bool interrupted() const { return false; }
    };
    virtual std::unique_ptr<Lock> lockForSaving() = 0;
};

// Files in a real directory (the current one for the game).
//
// A new file is only ever made with O_EXCL and O_NOFOLLOW, so a link planted
// under one of the game's names never makes a file where it points. New
// contents are written to an unnamed file (a hidden
// ".<name>.trelk-save-XXXXXX" one where that cannot be) that reaches the disk
// before it takes the name, and a symbolic link under the name is replaced,
// never written through. Only a directory that takes no new file, holding a
// file that may be written, has the file written over in place. Saves lock
// the directory itself (flock on it): a lock on the file would be lost with
// the file it replaces, and a lock file would be one more name to plant a
// link under.
class DirectoryFileStore final : public FileStore {
public:
    // stopWaiting, asked whenever a signal breaks into the wait for the save
    // lock, tells that the signal ends the program.
    using StopWaiting = bool (*)();
    explicit DirectoryFileStore(std::filesystem::path directory, StopWaiting stopWaiting = nullptr);
    ~DirectoryFileStore() override;
    bool existsWithData(std::string_view name) override;
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
    std::optional<std::vector<std::string>> readLines(std::string_view name, LineLimits limits) override;
    WriteResult replace(std::string_view name, std::string_view bytes) override;
    std::unique_ptr<Lock> lockForSaving() override;

    // The path of the file the name matches (an existing file whose name
    // differs only in case; of several, the one spelt exactly so, or else
    // the first in sorted order), or the name itself in the directory. The
    // directory is listed once and listed again only when a name is not
    // found in what was listed, or after a save.
    std::filesystem::path resolve(std::string_view name) const;

private:
    class DirectoryLock;
    // The file open for reading (a regular file only), -1 when it cannot be.
    int openForReading(std::string_view name);
    void forgetListing() const { listed_ = false; }
    void removeStaleTemporaries(const std::string& targetName) const;

    std::filesystem::path directory_;
    StopWaiting stopWaiting_;
    // Lower-cased name to the names of the directory that lower-case to it.
    mutable std::map<std::string, std::set<std::string>> listing_;
    mutable bool listed_ = false;
    int lockFd_ = -1;    // the directory, open while the save lock is held
    int lockDepth_ = 0;  // a save inside a held lock does not lock again
    bool lockInterrupted_ = false;  // the outermost lock's wait was ended by a signal
};

// Files in memory, for tests that must make a write fail.
class MemoryFileStore final : public FileStore {
public:
    bool existsWithData(std::string_view name) override;
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
    std::optional<std::vector<std::string>> readLines(std::string_view name, LineLimits limits) override;
    WriteResult replace(std::string_view name, std::string_view bytes) override;
    std::unique_ptr<Lock> lockForSaving() override;

    bool locked() const { return locked_; }  // whether a save lock is held

    void put(std::string_view name, std::string_view bytes);
    std::optional<std::string> contents(std::string_view name) const;  // nullopt when absent
    void failWrites(std::string reason) { failure_ = std::move(reason); }

private:
    std::map<std::string, std::string> files_;  // by lower-cased name
    std::optional<std::string> failure_;
    bool locked_ = false;
};

}  // namespace trelk
