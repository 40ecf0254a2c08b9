#pragma once
// The game's small text files, in one directory, with names compared without
// regard to case ("trelk.HIS" and "trelk.his" are one file).

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace trelk {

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
    // Replaces the file whole and atomically: on failure the old file is
    // left exactly as it was.
    virtual WriteResult replace(std::string_view name, std::string_view bytes) = 0;
};

// Files in a real directory (the current one for the game).
class DirectoryFileStore final : public FileStore {
public:
    explicit DirectoryFileStore(std::filesystem::path directory);
    bool existsWithData(std::string_view name) override;
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
    WriteResult replace(std::string_view name, std::string_view bytes) override;

    // The path of the file the name matches (an existing file whose name
    // differs only in case), or the name itself in the directory.
    std::filesystem::path resolve(std::string_view name) const;

private:
    std::filesystem::path directory_;
};

// Files in memory, for tests that must make a write fail.
class MemoryFileStore final : public FileStore {
public:
    bool existsWithData(std::string_view name) override;
    std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
    WriteResult replace(std::string_view name, std::string_view bytes) override;

    void put(std::string_view name, std::string_view bytes);
    std::optional<std::string> contents(std::string_view name) const;  // nullopt when absent
    void failWrites(std::string reason) { failure_ = std::move(reason); }

private:
    std::map<std::string, std::string> files_;  // by lower-cased name
    std::optional<std::string> failure_;
};

}  // namespace trelk
