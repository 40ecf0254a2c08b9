/*
 * Turns a terminal's name into its compiled terminfo description and answers questions about
 * flags, numbers and strings from it. The environment and the system give an ordered list of
 * directories; the file found in each is read and parsed until one parses. Parsing copies no
 * capability out: it works out where each section starts in the bytes it keeps, and the lookups
 * read from there. They therefore rely on parsing having checked that the sections lie within
 * those bytes, while string offsets are checked at each lookup.
 */
#include "console/terminal/terminal_description.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trelk {
namespace {

// The two magic numbers: numbers of 16 bits, and of 32.
constexpr int kMagicShortNumbers = 0432;
constexpr int kMagicLongNumbers = 01036;
// The magic number and five counts of 16 bits, 2 + 5 * 2; the extended header below has the counts
// without the magic number.
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kExtendedHeaderSize = 10;
// Also given for any negative number stored, so a cancelled capability (-2) reads the same as a
// missing one.
constexpr int kAbsent = -1;
// The library reads no more of a description than this.
constexpr std::size_t kMostBytes = 32768;
// The system's directories (Debian's, as its terminal library is built),
// the first of them also standing for an empty entry of TERMINFO_DIRS.
constexpr std::array<const char*, 3> kSystemDirectories{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// Gives nothing for a path that does not open or is no regular file. A read that fails or ends
// early still gives the bytes that came, and a file over the limit is cut there; the parser's
// length checks decide whether that is enough.
std::optional<std::string> readDescriptionFile(const std::string& path) {
    // Not blocking, and not taking a terminal as ours: a fifo or a device
    // put in the description's place is passed over, never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat status {};
    // Asked of the open descriptor, not the path, so the file checked is the very one read.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        std::string read(std::min(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), kMostBytes), '\0');
        std::size_t have = 0;
        while (have < read.size()) {
            const ssize_t got = ::read(fd, read.data() + have, read.size() - have);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            have += static_cast<std::size_t>(got);
        }
        read.resize(have);
        bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

// Lays the sections out one after another: names, flags, numbers, string offsets, string table.
// With 10 bytes of names, 3 flags, 2 short numbers and 4 strings, the flags start at 22, the
// numbers at 26 (25 made even), the offsets at 30 and the table at 38.
std::optional<TerminalDescription> TerminalDescription::parse(std::string bytes) {
    TerminalDescription description(std::move(bytes));
    const std::size_t size = description.bytes_.size();
    if (size < kHeaderSize) return std::nullopt;
    const int magic = description.shortAt(0);
    if (magic != kMagicShortNumbers && magic != kMagicLongNumbers) return std::nullopt;
    description.numberSize_ = magic == kMagicLongNumbers ? 4 : 2;
    std::array<int, 5> counts{};
    for (std::size_t at = 0; at < counts.size(); ++at) {
        counts[at] = description.shortAt(2 + 2 * at);
        // Refused before the casts below, where a negative count would become a huge size. What is
        // left is at most 32767, so the sums cannot overflow.
        if (counts[at] < 0) return std::nullopt;
    }
    const auto [nameSize, flagCount, numberCount, stringCount, tableSize] = counts;
    Part& part = description.standard_;
    part.flags = kHeaderSize + static_cast<std::size_t>(nameSize);
    part.flagCount = static_cast<std::size_t>(flagCount);
    // Numbers start on an even byte.
    part.numbers = part.flags + part.flagCount;
    part.numbers += part.numbers % 2;
    part.numberCount = static_cast<std::size_t>(numberCount);
    part.offsets = part.numbers + part.numberCount * description.numberSize_;
    part.stringCount = static_cast<std::size_t>(stringCount);
    part.table = part.offsets + 2 * part.stringCount;
    part.tableSize = static_cast<std::size_t>(tableSize);
    const std::size_t end = part.table + part.tableSize;
    // Each section starts at or after the end of the one before, so this one test covers them all.
    // Bytes beyond the end are allowed: the extended part lives there.
    if (end > size) return std::nullopt;
    // The extended part, if there is one, starts on an even byte too.
    if (!description.readExtended(end + end % 2)) return std::nullopt;
    return description;
}

// False means a damaged extended part, which makes the parser refuse the whole description; too
// few bytes for a header just means there is none.
bool TerminalDescription::readExtended(std::size_t at) {
    if (at + kExtendedHeaderSize > bytes_.size()) return true;  // none
    std::array<int, 5> counts{};
    for (std::size_t index = 0; index < counts.size(); ++index) {
        counts[index] = shortAt(at + 2 * index);
        if (counts[index] < 0) return false;
    }
    // The fourth count (how many of the offsets are in use) says nothing
    // the others do not: there is an offset for each string value, absent
    // or not, and for each name.
    const auto [flagCount, numberCount, stringCount, inUse, tableSize] = counts;
    // One name for each capability, flags first, then numbers, then strings. Their offsets follow
    // those of the string values.
    const std::size_t names = static_cast<std::size_t>(flagCount) + numberCount + stringCount;
    Part& part = extended_;
    part.flags = at + kExtendedHeaderSize;
    part.flagCount = static_cast<std::size_t>(flagCount);
    part.numbers = part.flags + part.flagCount;
    part.numbers += part.numbers % 2;
    part.numberCount = static_cast<std::size_t>(numberCount);
    part.offsets = part.numbers + part.numberCount * numberSize_;
    part.stringCount = static_cast<std::size_t>(stringCount);
    nameOffsets_ = part.offsets + 2 * part.stringCount;
    part.table = nameOffsets_ + 2 * names;
    part.tableSize = static_cast<std::size_t>(tableSize);
    if (part.table + part.tableSize > bytes_.size()) return false;
    // The names follow the last string value that there is.
    for (std::size_t index = part.stringCount; index-- > 0;) {
        if (const std::optional<std::string_view> value = stringAt(part, index)) {
            // Counted from the start of the table, past the value and its NUL: a last value "abc"
            // at offset 4 puts the names at 8. Name offsets count from here, not from the table's
            // start.
            namesBase_ = static_cast<std::size_t>(value->data() - bytes_.data()) - part.table + value->size() + 1;
            break;
        }
    }
    return true;
}

// Low byte first and signed: 1A 01 gives 282, which is octal 0432, and FF FF gives -1. The caller
// must have made sure that both bytes exist.
int TerminalDescription::shortAt(std::size_t at) const {
    assert(at + 2 <= bytes_.size());
    const auto low = static_cast<unsigned char>(bytes_[at]);
    const auto high = static_cast<unsigned char>(bytes_[at + 1]);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

int TerminalDescription::numberAt(const Part& part, std::size_t index) const {
    if (index >= part.numberCount) return kAbsent;
    const std::size_t at = part.numbers + index * numberSize_;
    std::uint32_t value = 0;
    for (std::size_t byte = numberSize_; byte-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes_[at + byte]);
    // A short number is narrowed to 16 bits before its sign is read; otherwise FF FF would come
    // out as 65535 instead of absent.
    const std::int32_t number =
        numberSize_ == 4 ? static_cast<std::int32_t>(value) : static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return number >= 0 ? number : kAbsent;
}

std::optional<std::string_view> TerminalDescription::nulTerminated(std::size_t table, std::size_t tableSize,
                                                                   int offset) const {
    // A negative offset marks an absent or cancelled string. An empty string is different: it is
    // there, and comes back as an empty view.
    if (offset < 0 || static_cast<std::size_t>(offset) >= tableSize) return std::nullopt;
    const std::string_view rest(bytes_.data() + table + offset, tableSize - static_cast<std::size_t>(offset));
    const std::size_t nul = rest.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;  // runs off its table: no string
    return rest.substr(0, nul);
}

std::optional<std::string_view> TerminalDescription::stringAt(const Part& part, std::size_t index) const {
    if (index >= part.stringCount) return std::nullopt;
    return nulTerminated(part.table, part.tableSize, shortAt(part.offsets + 2 * index));
}

// The place found counts within its own kind, ready to index that section. With 2 flags, 1 number
// and 3 strings, the string names are entries 3 to 5 of the name list, and a match at entry 4
// gives 1.
std::optional<std::size_t> TerminalDescription::extendedPlace(Kind kind, std::string_view name) const {
    const Part& part = extended_;
    std::size_t first = 0;
    std::size_t count = part.flagCount;
    if (kind != Kind::Flag) {
        first += part.flagCount;
        count = part.numberCount;
    }
    if (kind == Kind::String) {
        first += part.numberCount;
        count = part.stringCount;
    }
    // Keeps the unsigned subtraction below from wrapping round.
    if (namesBase_ > part.tableSize) return std::nullopt;
    for (std::size_t index = 0; index < count; ++index) {
        const std::optional<std::string_view> found = nulTerminated(
            part.table + namesBase_, part.tableSize - namesBase_, shortAt(nameOffsets_ + 2 * (first + index)));
        // A name that could not be read is an empty optional, which equals no name, so it is
        // passed over.
        if (found == name) return index;
    }
    return std::nullopt;
}

bool TerminalDescription::flag(CapabilityName name) const {
    std::optional<std::size_t> index;
    const Part* part = &standard_;
    if (name.flagPlace() >= 0) {
        index = static_cast<std::size_t>(name.flagPlace());
    } else {
        index = extendedPlace(Kind::Flag, name.text());
        part = &extended_;
    }
    // A cancelled one is stored as -2: only a positive value is a yes.
    return index && *index < part->flagCount && static_cast<signed char>(bytes_[part->flags + *index]) > 0;
}

int TerminalDescription::number(CapabilityName name) const {
    // A name with a standard place is never looked for among the extended ones, even when the
    // standard section is too short to hold it.
    if (name.numberPlace() >= 0) return numberAt(standard_, static_cast<std::size_t>(name.numberPlace()));
    if (const std::optional<std::size_t> index = extendedPlace(Kind::Number, name.text())) return numberAt(extended_, *index);
    return kAbsent;
}

// The view points into the description's own bytes and must not outlive them.
std::optional<std::string_view> TerminalDescription::string(CapabilityName name) const {
    if (name.stringPlace() >= 0) return stringAt(standard_, static_cast<std::size_t>(name.stringPlace()));
    if (const std::optional<std::size_t> index = extendedPlace(Kind::String, name.text())) return stringAt(extended_, *index);
    return std::nullopt;
}

// Earlier directories win, and a repeated one keeps its first place. In secure mode the three
// environment values are ignored and just the system's directories remain.
std::vector<std::string> descriptionDirectories(const char* terminfo, const char* home, const char* terminfoDirs,
                                                bool secure) {
    std::vector<std::string> directories;
    const auto add = [&](std::string directory) {
        if (!directory.empty() && std::find(directories.begin(), directories.end(), directory) == directories.end())
            directories.push_back(std::move(directory));
    };
    if (!secure) {
        if (terminfo != nullptr) add(terminfo);
        if (home != nullptr && *home != '\0') add(std::string(home) + "/.terminfo");
        if (terminfoDirs != nullptr) {
            const std::string_view list(terminfoDirs);
            // Runs once more when a colon ends the list, so "/a:" gives /a and then /etc/terminfo;
            // an empty list gives /etc/terminfo alone.
            for (std::size_t at = 0; at <= list.size();) {
                std::size_t colon = list.find(':', at);
                if (colon == std::string_view::npos) colon = list.size();
                const std::string_view entry = list.substr(at, colon - at);
                add(entry.empty() ? std::string(kSystemDirectories[0]) : std::string(entry));
                at = colon + 1;
            }
        }
    }
    for (const char* directory : kSystemDirectories) add(directory);
    return directories;
}

// The kernel sets AT_SECURE for a program run with raised privileges, such as a set-user-ID one;
// the user's environment must not choose the files it reads.
std::vector<std::string> descriptionDirectoriesOfEnvironment() {
    return descriptionDirectories(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS"),
                                  ::getauxval(AT_SECURE) != 0);
}

std::optional<TerminalDescription> findDescription(std::string_view name, std::span<const std::string> directories) {
    // As the library, which also keeps out the separator of its lists.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/:\0", 3)) != std::string_view::npos)
        return std::nullopt;
    for (const std::string& directory : directories) {
        std::string path = directory;
        path += '/';
        // Descriptions are filed under their first character, as in /lib/terminfo/x/xterm. The
        // test for an empty name above makes sure there is one.
        path += name[0];
        path += '/';
        path += name;
        // A file that cannot be read or does not parse does not end the search: the next directory
        // is tried.
        if (std::optional<std::string> bytes = readDescriptionFile(path))
            if (std::optional<TerminalDescription> description = TerminalDescription::parse(*std::move(bytes)))
                return description;
    }
    return std::nullopt;
}

}  // namespace trelk
