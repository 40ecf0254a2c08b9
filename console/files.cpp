#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

namespace trelk {
namespace {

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
    int get() const { return fd_; }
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

// The mode a new file gets from a program that creates it the ordinary way.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// ---- DirectoryFileStore ------------------------------------------------------

DirectoryFileStore::DirectoryFileStore(std::filesystem::path directory) : directory_(std::move(directory)) {}

std::filesystem::path DirectoryFileStore::resolve(std::string_view name) const {
    assert(isPlainName(name));
    const std::string wanted = lowerCased(name);
    std::vector<std::string> matches;
    if (DIR* dir = ::opendir(directory_.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (lowerCased(entry->d_name) == wanted) matches.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    // Several names that differ only in case: always the same one of them.
    if (matches.empty()) return directory_ / std::string(name);
    return directory_ / *std::min_element(matches.begin(), matches.end());
}

bool DirectoryFileStore::existsWithData(std::string_view name) {
    if (!isPlainName(name)) return false;
    const std::filesystem::path path = resolve(name);
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) return S_ISREG(status.st_mode) && status.st_size > 0;
    if (errno != ENOENT) return false;
    // As opening for random access does: the file is made, empty, and left.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
    return false;
}

std::optional<std::string> DirectoryFileStore::read(std::string_view name, std::size_t maxBytes) {
    if (!isPlainName(name)) return std::nullopt;
    const std::filesystem::path path = resolve(name);
    // O_NONBLOCK: a FIFO of that name must not hang the game in open().
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;

    std::string bytes;
    char buffer[8192];
    while (bytes.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buffer, maxBytes - bytes.size());
        const ssize_t n = ::read(file.get(), buffer, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

// The new content goes to a fresh hidden file beside the target, reaches the
// disk, and only then is renamed over the target in one step; a failure on
// the way removes the temporary file, and the old file never changed.
WriteResult DirectoryFileStore::replace(std::string_view name, std::string_view bytes) {
    if (!isPlainName(name)) return failed(EINVAL);
    const std::filesystem::path target = resolve(name);

    // A file that is replaced keeps its permissions; a new one gets the
    // ordinary ones.
    mode_t mode = newFileMode();
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
        // The rename would replace a write-protected file as easily as any
        // other; a player who protected it expects it kept, as writing into
        // it would have kept it.
        if ((status.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) return failed(EACCES);
        mode = status.st_mode & 07777;
    }

    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string temp = (directory_ / hidden).string();
    FileDescriptor file(::mkstemp(temp.data()));
    if (file.get() < 0) return failed(errno);

    int error = ::fchmod(file.get(), mode) == 0 ? 0 : errno;
    if (error == 0) error = writeAll(file.get(), bytes);
    if (error == 0 && ::fsync(file.get()) != 0) error = errno;
    const int closeError = file.close();
    if (error == 0) error = closeError;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return failed(error);
    }

    // Makes the rename itself durable. The new file is in place already, so
    // a directory that cannot be synced does not undo the replacement.
    FileDescriptor dir(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
}

// ---- MemoryFileStore ----------------------------------------------------------

bool MemoryFileStore::existsWithData(std::string_view name) {
    return !files_[lowerCased(name)].empty();  // an absent file is made empty
}

std::optional<std::string> MemoryFileStore::read(std::string_view name, std::size_t maxBytes) {
    std::optional<std::string> bytes = contents(name);
    if (bytes) bytes->resize(std::min(bytes->size(), maxBytes));
    return bytes;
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
