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

// The standard capabilities, in the order of the compiled form (the terminal
// library's own tables give the same; a test holds these to them). Plain
// character arrays, not pointers, so that the loader has nothing to fix up.
constexpr std::size_t kNameSize = 9;
constexpr char kFlagNames[][kNameSize] = {
    "bw", "am", "xsb", "xhp", "xenl", "eo", "gn", "hc", "km", "hs", "in", "da", "db", "mir", "msgr", "os",
    "eslok", "xt", "hz", "ul", "xon", "nxon", "mc5i", "chts", "nrrmc", "npc", "ndscr", "ccc", "bce", "hls",
    "xhpa", "crxm", "daisy", "xvpa", "sam", "cpix", "lpix", "OTbs", "OTns", "OTnc", "OTMT", "OTNL", "OTpt",
    "OTxr",
};
constexpr char kNumberNames[][kNameSize] = {
    "cols", "it", "lines", "lm", "xmc", "pb", "vt", "wsl", "nlab", "lh", "lw", "ma", "wnum", "colors",
    "pairs", "ncv", "bufsz", "spinv", "spinh", "maddr", "mjump", "mcs", "mls", "npins", "orc", "orl", "orhi",
    "orvi", "cps", "widcs", "btns", "bitwin", "bitype", "OTug", "OTdC", "OTdN", "OTdB", "OTdT", "OTkn",
};
constexpr char kStringNames[][kNameSize] = {
    "cbt", "bel", "cr", "csr", "tbc", "clear", "el", "ed", "hpa", "cmdch", "cup", "cud1", "home", "civis",
    "cub1", "mrcup", "cnorm", "cuf1", "ll", "cuu1", "cvvis", "dch1", "dl1", "dsl", "hd", "smacs", "blink",
    "bold", "smcup", "smdc", "dim", "smir", "invis", "prot", "rev", "smso", "smul", "ech", "rmacs", "sgr0",
    "rmcup", "rmdc", "rmir", "rmso", "rmul", "flash", "ff", "fsl", "is1", "is2", "is3", "if", "ich1", "il1",
    "ip", "kbs", "ktbc", "kclr", "kctab", "kdch1", "kdl1", "kcud1", "krmir", "kel", "ked", "kf0", "kf1",
    "kf10", "kf2", "kf3", "kf4", "kf5", "kf6", "kf7", "kf8", "kf9", "khome", "kich1", "kil1", "kcub1", "kll",
    "knp", "kpp", "kcuf1", "kind", "kri", "khts", "kcuu1", "rmkx", "smkx", "lf0", "lf1", "lf10", "lf2", "lf3",
    "lf4", "lf5", "lf6", "lf7", "lf8", "lf9", "rmm", "smm", "nel", "pad", "dch", "dl", "cud", "ich", "indn",
    "il", "cub", "cuf", "rin", "cuu", "pfkey", "pfloc", "pfx", "mc0", "mc4", "mc5", "rep", "rs1", "rs2",
    "rs3", "rf", "rc", "vpa", "sc", "ind", "ri", "sgr", "hts", "wind", "ht", "tsl", "uc", "hu", "iprog",
    "ka1", "ka3", "kb2", "kc1", "kc3", "mc5p", "rmp", "acsc", "pln", "kcbt", "smxon", "rmxon", "smam", "rmam",
    "xonc", "xoffc", "enacs", "smln", "rmln", "kbeg", "kcan", "kclo", "kcmd", "kcpy", "kcrt", "kend", "kent",
    "kext", "kfnd", "khlp", "kmrk", "kmsg", "kmov", "knxt", "kopn", "kopt", "kprv", "kprt", "krdo", "kref",
    "krfr", "krpl", "krst", "kres", "ksav", "kspd", "kund", "kBEG", "kCAN", "kCMD", "kCPY", "kCRT", "kDC",
    "kDL", "kslt", "kEND", "kEOL", "kEXT", "kFND", "kHLP", "kHOM", "kIC", "kLFT", "kMSG", "kMOV", "kNXT",
    "kOPT", "kPRV", "kPRT", "kRDO", "kRPL", "kRIT", "kRES", "kSAV", "kSPD", "kUND", "rfi", "kf11", "kf12",
    "kf13", "kf14", "kf15", "kf16", "kf17", "kf18", "kf19", "kf20", "kf21", "kf22", "kf23", "kf24", "kf25",
    "kf26", "kf27", "kf28", "kf29", "kf30", "kf31", "kf32", "kf33", "kf34", "kf35", "kf36", "kf37", "kf38",
    "kf39", "kf40", "kf41", "kf42", "kf43", "kf44", "kf45", "kf46", "kf47", "kf48", "kf49", "kf50", "kf51",
    "kf52", "kf53", "kf54", "kf55", "kf56", "kf57", "kf58", "kf59", "kf60", "kf61", "kf62", "kf63", "el1",
    "mgc", "smgl", "smgr", "fln", "sclk", "dclk", "rmclk", "cwin", "wingo", "hup", "dial", "qdial", "tone",
    "pulse", "hook", "pause", "wait", "u0", "u1", "u2", "u3", "u4", "u5", "u6", "u7", "u8", "u9", "op", "oc",
    "initc", "initp", "scp", "setf", "setb", "cpi", "lpi", "chr", "cvr", "defc", "swidm", "sdrfq", "sitm",
    "slm", "smicm", "snlq", "snrmq", "sshm", "ssubm", "ssupm", "sum", "rwidm", "ritm", "rlm", "rmicm", "rshm",
    "rsubm", "rsupm", "rum", "mhpa", "mcud1", "mcub1", "mcuf1", "mvpa", "mcuu1", "porder", "mcud", "mcub",
    "mcuf", "mcuu", "scs", "smgb", "smgbp", "smglp", "smgrp", "smgt", "smgtp", "sbim", "scsd", "rbim", "rcsd",
    "subcs", "supcs", "docr", "zerom", "csnm", "kmous", "minfo", "reqmp", "getm", "setaf", "setab", "pfxl",
    "devt", "csin", "s0ds", "s1ds", "s2ds", "s3ds", "smglr", "smgtb", "birep", "binel", "bicr", "colornm",
    "defbi", "endbi", "setcolor", "slines", "dispc", "smpch", "rmpch", "smsc", "rmsc", "pctrm", "scesc",
    "scesa", "ehhlm", "elhlm", "elohlm", "erhlm", "ethlm", "evhlm", "sgr1", "slength", "OTi2", "OTrs", "OTnl",
    "OTbc", "OTko", "OTma", "OTG2", "OTG3", "OTG1", "OTG4", "OTGR", "OTGL", "OTGU", "OTGD", "OTGH", "OTGV",
    "OTGC", "meml", "memu", "box1",
};

// Each table's places in the order of their names, for a binary search.
template <std::size_t N>
constexpr std::array<std::uint16_t, N> alphabetical(const char (&names)[N][kNameSize]) {
    std::array<std::uint16_t, N> order{};
    for (std::size_t at = 0; at < N; ++at) order[at] = static_cast<std::uint16_t>(at);
    std::sort(order.begin(), order.end(),
              [&](std::uint16_t a, std::uint16_t b) { return std::string_view(names[a]) < std::string_view(names[b]); });
    return order;
}
constexpr auto kFlagOrder = alphabetical(kFlagNames);
constexpr auto kNumberOrder = alphabetical(kNumberNames);
constexpr auto kStringOrder = alphabetical(kStringNames);

template <std::size_t N>
std::optional<std::size_t> standardPlace(const char (&names)[N][kNameSize], const std::array<std::uint16_t, N>& order,
                                         std::string_view name) {
    const auto found = std::lower_bound(order.begin(), order.end(), name, [&](std::uint16_t at, std::string_view wanted) {
        return std::string_view(names[at]) < wanted;
    });
    if (found == order.end() || std::string_view(names[*found]) != name) return std::nullopt;
    return *found;
}

// The two magic numbers: numbers of 16 bits, and of 32.
constexpr int kMagicShortNumbers = 0432;
constexpr int kMagicLongNumbers = 01036;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kExtendedHeaderSize = 10;
constexpr int kAbsent = -1;
// The library reads no more of a description than this.
constexpr std::size_t kMostBytes = 32768;
// The system's directories (Debian's, as its terminal library is built),
// the first of them also standing for an empty entry of TERMINFO_DIRS.
constexpr std::array<const char*, 3> kSystemDirectories{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

std::optional<std::string> readDescriptionFile(const std::string& path) {
    // Not blocking, and not taking a terminal as ours: a fifo or a device
    // put in the description's place is passed over, never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat status {};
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
    if (end > size) return std::nullopt;
    // The extended part, if there is one, starts on an even byte too.
    if (!description.readExtended(end + end % 2)) return std::nullopt;
    return description;
}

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
            namesBase_ = static_cast<std::size_t>(value->data() - bytes_.data()) - part.table + value->size() + 1;
            break;
        }
    }
    return true;
}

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
    const std::int32_t number =
        numberSize_ == 4 ? static_cast<std::int32_t>(value) : static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return number >= 0 ? number : kAbsent;
}

std::optional<std::string_view> TerminalDescription::nulTerminated(std::size_t table, std::size_t tableSize,
                                                                   int offset) const {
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
    if (namesBase_ > part.tableSize) return std::nullopt;
    for (std::size_t index = 0; index < count; ++index) {
        const std::optional<std::string_view> found = nulTerminated(
            part.table + namesBase_, part.tableSize - namesBase_, shortAt(nameOffsets_ + 2 * (first + index)));
        if (found == name) return index;
    }
    return std::nullopt;
}

bool TerminalDescription::flag(std::string_view name) const {
    std::optional<std::size_t> index = standardPlace(kFlagNames, kFlagOrder, name);
    const Part* part = &standard_;
    if (!index) {
        index = extendedPlace(Kind::Flag, name);
        part = &extended_;
    }
    // A cancelled one is stored as -2: only a positive value is a yes.
    return index && *index < part->flagCount && static_cast<signed char>(bytes_[part->flags + *index]) > 0;
}

int TerminalDescription::number(std::string_view name) const {
    if (const std::optional<std::size_t> index = standardPlace(kNumberNames, kNumberOrder, name))
        return numberAt(standard_, *index);
    if (const std::optional<std::size_t> index = extendedPlace(Kind::Number, name)) return numberAt(extended_, *index);
    return kAbsent;
}

std::optional<std::string_view> TerminalDescription::string(std::string_view name) const {
    if (const std::optional<std::size_t> index = standardPlace(kStringNames, kStringOrder, name))
        return stringAt(standard_, *index);
    if (const std::optional<std::size_t> index = extendedPlace(Kind::String, name)) return stringAt(extended_, *index);
    return std::nullopt;
}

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
        path += name[0];
        path += '/';
        path += name;
        if (std::optional<std::string> bytes = readDescriptionFile(path))
            if (std::optional<TerminalDescription> description = TerminalDescription::parse(*std::move(bytes)))
                return description;
    }
    return std::nullopt;
}

}  // namespace trelk
