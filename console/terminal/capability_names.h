#pragma once
// The names of a terminal description's capabilities, and where each
// standard one lies in the compiled form. A name written in the program is
// looked up when the program is compiled: the dozens asked for at every
// start cost no search then.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace trelk {
namespace capability_tables {

// The standard capabilities, in the order of the compiled form (the terminal
// library's own tables give the same; a test holds these to them). Plain
// character arrays, not pointers, so that the loader has nothing to fix up.
inline constexpr std::size_t kNameSize = 9;
inline constexpr char kFlagNames[][kNameSize] = {
    "bw", "am", "xsb", "xhp", "xenl", "eo", "gn", "hc", "km", "hs", "in", "da", "db", "mir", "msgr", "os",
    "eslok", "xt", "hz", "ul", "xon", "nxon", "mc5i", "chts", "nrrmc", "npc", "ndscr", "ccc", "bce", "hls",
    "xhpa", "crxm", "daisy", "xvpa", "sam", "cpix", "lpix", "OTbs", "OTns", "OTnc", "OTMT", "OTNL", "OTpt",
    "OTxr",
};
inline constexpr char kNumberNames[][kNameSize] = {
    "cols", "it", "lines", "lm", "xmc", "pb", "vt", "wsl", "nlab", "lh", "lw", "ma", "wnum", "colors",
    "pairs", "ncv", "bufsz", "spinv", "spinh", "maddr", "mjump", "mcs", "mls", "npins", "orc", "orl", "orhi",
    "orvi", "cps", "widcs", "btns", "bitwin", "bitype", "OTug", "OTdC", "OTdN", "OTdB", "OTdT", "OTkn",
};
inline constexpr char kStringNames[][kNameSize] = {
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


// Each table's places in the order of their names, for a binary search of a
// name that comes only at run time.
template <std::size_t N>
constexpr std::array<std::uint16_t, N> alphabetical(const char (&names)[N][kNameSize]) {
    std::array<std::uint16_t, N> order{};
    for (std::size_t at = 0; at < N; ++at) order[at] = static_cast<std::uint16_t>(at);
    std::sort(order.begin(), order.end(),
              [&](std::uint16_t a, std::uint16_t b) { return std::string_view(names[a]) < std::string_view(names[b]); });
    return order;
}
inline constexpr auto kFlagOrder = alphabetical(kFlagNames);
inline constexpr auto kNumberOrder = alphabetical(kNumberNames);
inline constexpr auto kStringOrder = alphabetical(kStringNames);

// The place of `name` in one table, or -1.
template <std::size_t N>
constexpr int placeOf(const char (&names)[N][kNameSize], const std::array<std::uint16_t, N>& order,
                      std::string_view name) {
    const auto found = std::lower_bound(order.begin(), order.end(), name, [&](std::uint16_t at, std::string_view wanted) {
        return std::string_view(names[at]) < wanted;
    });
    if (found == order.end() || std::string_view(names[*found]) != name) return -1;
    return *found;
}

// The extended capabilities the program asks for by name (the terminal
// library's user-defined ones, as xterm's descriptions give them).
inline constexpr std::string_view kExtendedNames[] = {"RGB", "CO", "BE", "BD", "PS", "PE"};

}  // namespace capability_tables

// A capability's name, with its place among the standard flags, numbers and
// strings (-1 where it is none of them: an extended one, looked for by name).
class CapabilityName {
public:
    // A name written in the program, placed when it is compiled; a name
    // that is neither standard nor one of the extended ones above does not
    // compile (a misspelt one would only ever be absent).
    consteval CapabilityName(const char* name) : CapabilityName(std::string_view(name), 0) {
        if (flag_ < 0 && number_ < 0 && string_ < 0 &&
            std::find(std::begin(capability_tables::kExtendedNames), std::end(capability_tables::kExtendedNames),
                      text_) == std::end(capability_tables::kExtendedNames))
            throw "not the name of a capability";
    }
    // A name that comes at run time (a test's list of every name).
    static constexpr CapabilityName named(std::string_view name) { return CapabilityName(name, 0); }

    constexpr std::string_view text() const { return text_; }
    constexpr int flagPlace() const { return flag_; }
    constexpr int numberPlace() const { return number_; }
    constexpr int stringPlace() const { return string_; }

private:
    constexpr CapabilityName(std::string_view name, int)
        : text_(name),
          flag_(capability_tables::placeOf(capability_tables::kFlagNames, capability_tables::kFlagOrder, name)),
          number_(capability_tables::placeOf(capability_tables::kNumberNames, capability_tables::kNumberOrder, name)),
          string_(capability_tables::placeOf(capability_tables::kStringNames, capability_tables::kStringOrder, name)) {}

    std::string_view text_;
    std::int16_t flag_, number_, string_;
};

}  // namespace trelk
