/*
 * Checks the reading of compiled terminal descriptions from two sides. Installed descriptions are
 * read both by the terminal library and by TerminalDescription, and the answers compared name by
 * name. Made ones start from aTerminal(), are altered in one respect, turned into bytes by
 * compile() and given to parse(), sometimes after the bytes themselves are damaged. The last
 * groups check the order of the directories searched and, with files in a scratch directory, which
 * description findDescription() takes. The library's side works on its global cur_term, so a
 * terminal must be set up before its capabilities are asked for and deleted only after they are
 * compared.
 */
#include "console/terminal/terminal_description.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The terminal library's own, declared only in the header of its screens.
extern "C" void use_env(bool);

namespace trelk {
namespace {

using test::PrintTo;

// The terminal library's own answer, in the description's terms.
std::optional<std::string_view> libraryString(const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    // The library answers null for a string that is absent and -1 as a pointer for a name that is
    // no string capability; both mean "none" here. The view returned for a real value points into
    // the current terminal's memory and is good only until del_curterm.
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
    return value;
}

// tigetnum gives -1 for an absent number and -2 for a name that is not a number; the maximum makes
// both -1, the one value the description uses for "none".
int libraryNumber(const char* name) { return std::max(tigetnum(const_cast<char*>(name)), -1); }

// Every capability of one description, standard and extended, as the
// library has it after reading it the same way; what differs, said.
std::vector<std::string> differences(const std::string& term, const TerminalDescription& ours) {
    std::vector<std::string> found;
    const auto compare = [&](const char* name) {
        // Each name is asked for as all three kinds, so a string that also answered as a number or
        // a flag would be found too. Only a positive tigetflag is a set flag: 0 is absent and -1
        // is no flag at all.
        const CapabilityName named = CapabilityName::named(name);
        if ((tigetflag(const_cast<char*>(name)) > 0) != ours.flag(named)) found.push_back(term + " flag " + name);
        if (libraryNumber(name) != ours.number(named)) found.push_back(term + " number " + name);
        if (libraryString(name) != ours.string(named)) found.push_back(term + " string " + name);
    };
    // The library's three name tables each end in a null pointer, which stops the inner loop.
    for (NCURSES_CONST char* const* names : {boolnames, numnames, strnames})
        for (NCURSES_CONST char* const* name = names; *name != nullptr; ++name) compare(*name);
    // The extended names stand in one array, flags first, then numbers, then strings, so the sum
    // of the three counts is its length.
    const TERMTYPE& library = cur_term->type;
    const int extended = library.ext_Booleans + library.ext_Numbers + library.ext_Strings;
    for (int index = 0; index < extended; ++index) compare(library.ext_Names[index]);
    // A name that neither side knows must be "none" for both, not an error.
    compare("NoSuchCapability");
    return found;
}

std::set<std::string> installedNames(const std::vector<std::string>& directories) {
    std::set<std::string> names;
    for (const std::string& directory : directories) {
        std::error_code error;
        // The database keeps its files one level down, in subdirectories. With the error code a
        // directory that cannot be opened gives no entries instead of an exception, and the set
        // keeps a name found in several directories once.
        for (const auto& letter : std::filesystem::directory_iterator(directory, error))
            for (const auto& entry : std::filesystem::directory_iterator(letter.path(), error))
                if (entry.is_regular_file()) names.insert(entry.path().filename().string());
    }
    return names;
}

// Every description installed on this machine is found where the library
// finds it and reads as the library reads it, down to the last capability.
TEST(InstalledDescriptions, ReadAsTheTerminalLibraryReadsThem) {
    const std::vector<std::string> directories = descriptionDirectoriesOfEnvironment();
    const std::set<std::string> names = installedNames(directories);
    ASSERT_TRUE(names.contains("xterm-256color") && names.contains("linux") && names.contains("dumb"))
        << "the terminal database (ncurses-base) is not installed";
    use_env(false);  // the sizes as described, not as the environment says
    // setupterm wants a descriptor for its terminal; /dev/null keeps the result independent of
    // where the tests run.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    std::vector<std::string> found;
    int compared = 0;
    for (const std::string& term : names) {
        const std::optional<TerminalDescription> ours = findDescription(term, directories);
        int status = 0;
        // With no current terminal at the start of a round, one found after a failed setupterm was
        // made by that call, so deleting it below cannot free one from an earlier round.
        set_curterm(nullptr);
        if (setupterm(term.c_str(), null, &status) != 0) {  // the library's OK
            // The library refuses a generic terminal ("gn") outright, and
            // keeps what it read of it; the game refuses it too, by the flag.
            if (cur_term != nullptr) del_curterm(cur_term);
            if (!ours) found.push_back(term + " not found");
            continue;
        }
        if (!ours) {
            found.push_back(term + " not found");
        } else {
            // This must come before del_curterm, since the library's strings are read from the
            // current terminal.
            const std::vector<std::string> these = differences(term, *ours);
            found.insert(found.end(), these.begin(), these.end());
            ++compared;
        }
        del_curterm(cur_term);
    }
    ::close(null);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(found.empty()) << found.size() << " differences, the first: " << found.front();
    // Without a lower bound the test would also pass if hardly any description had been compared.
    EXPECT_GE(compared, 20);
}

// A description in the compiled form, put together field by field.
struct Compiled {
    bool longNumbers = false;
    // Held without the closing NUL; compile() adds it and counts it in the header.
    std::string names = "test|a terminal of the tests";
    std::vector<signed char> flags;
    // -1 is an absent number and -2 a cancelled one; the place in the list decides which
    // capability it is.
    std::vector<int> numbers;
    std::vector<std::optional<std::string>> strings;  // nothing: absent
    // If not empty, this replaces the whole list, and its length becomes the string count in the
    // header.
    std::vector<int> stringOffsets;                    // in place of the ones the strings give
    // While this is false, compile() ignores the three extended lists below.
    bool extended = false;
    std::vector<std::pair<std::string, signed char>> extendedFlags;
    std::vector<std::pair<std::string, int>> extendedNumbers;
    std::vector<std::pair<std::string, std::string>> extendedStrings;
};

// Low byte first, so 256 is written as 00 01 and -1 as FF FF.
void putShort(std::string& bytes, int value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

// The long form has four bytes, low half first: 0x1000000 becomes 00 00 00 01. A negative value
// keeps its sign through the shift, so -1 is four FF bytes. The short form drops the upper half.
void putNumber(std::string& bytes, int value, bool longNumbers) {
    putShort(bytes, value);
    if (longNumbers) putShort(bytes, value >> 16);
}

std::string compile(const Compiled& c) {
    std::string bytes;
    // The header is six shorts: the magic at byte 0, then the sizes of names, flags, numbers,
    // strings and table at 2, 4, 6, 8 and 10. The broken cases below patch it by these positions.
    putShort(bytes, c.longNumbers ? 01036 : 0432);
    std::string table;
    std::vector<int> offsets;
    for (const std::optional<std::string>& value : c.strings) {
        // An absent string takes an offset of -1 and no room in the table; the others point to
        // where they begin in it.
        offsets.push_back(value ? static_cast<int>(table.size()) : -1);
        if (value) table += *value + '\0';
    }
    if (!c.stringOffsets.empty()) offsets = c.stringOffsets;
    for (const int count : {static_cast<int>(c.names.size() + 1), static_cast<int>(c.flags.size()),
                            static_cast<int>(c.numbers.size()), static_cast<int>(offsets.size()),
                            static_cast<int>(table.size())})
        putShort(bytes, count);
    bytes += c.names + '\0';
    for (const signed char value : c.flags) bytes += static_cast<char>(value);
    // Numbers begin on an even byte. For aTerminal() the 12 bytes of header, 29 of names and 5 of
    // flags make 46, so no padding is added.
    if (bytes.size() % 2 != 0) bytes += '\0';
    for (const int value : c.numbers) putNumber(bytes, value, c.longNumbers);
    for (const int offset : offsets) putShort(bytes, offset);
    bytes += table;
    if (!c.extended) return bytes;
    if (bytes.size() % 2 != 0) bytes += '\0';
    std::string values, names;
    // Two lists, because each kind of offset counts from the start of its own block: values first,
    // names after them. In aTerminal() the value of Ms is at 7, and the names AX, XT and U8 are at
    // 0, 3 and 6.
    std::vector<int> valueOffsets, nameOffsets;
    for (const auto& [name, value] : c.extendedStrings) {
        valueOffsets.push_back(static_cast<int>(values.size()));
        values += value + '\0';
    }
    const auto addName = [&](const std::string& name) {
        nameOffsets.push_back(static_cast<int>(names.size()));
        names += name + '\0';
    };
    // Names go in the order of the values, flags, numbers, strings, as position alone ties a name
    // to its value.
    for (const auto& [name, value] : c.extendedFlags) addName(name);
    for (const auto& [name, value] : c.extendedNumbers) addName(name);
    for (const auto& [name, value] : c.extendedStrings) addName(name);
    // The extended header is five shorts: three counts, then the number of offsets, values and
    // names together, and the bytes of both blocks. For aTerminal() the offsets are 2 + 5 = 7.
    for (const int count : {static_cast<int>(c.extendedFlags.size()), static_cast<int>(c.extendedNumbers.size()),
                            static_cast<int>(c.extendedStrings.size()),
                            static_cast<int>(valueOffsets.size() + nameOffsets.size()),
                            static_cast<int>(values.size() + names.size())})
        putShort(bytes, count);
    for (const auto& [name, value] : c.extendedFlags) bytes += static_cast<char>(value);
    if (bytes.size() % 2 != 0) bytes += '\0';
    for (const auto& [name, value] : c.extendedNumbers) putNumber(bytes, value, c.longNumbers);
    for (const int offset : valueOffsets) putShort(bytes, offset);
    for (const int offset : nameOffsets) putShort(bytes, offset);
    return bytes + values + names;
}

// Standard places: flags bw(0) am(1) xenl(4); numbers cols(0) lines(2)
// colors(13); strings bel(1) cup(10) smcup(28).
Compiled aTerminal() {
    Compiled c;
    c.flags = {0, 1, 0, 0, 1};
    // Fourteen entries, just enough to reach colors at 13; pairs, the next capability, falls past
    // the end.
    c.numbers = {80, -1, 24, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 256};
    c.strings.assign(29, std::nullopt);
    c.strings[1] = "\x07";
    c.strings[10] = "\x1b[%i%p1%d;%p2%dH";
    c.strings[28] = "\x1b[?1049h";
    c.extended = true;
    c.extendedFlags = {{"AX", 1}, {"XT", 0}};
    c.extendedNumbers = {{"U8", 1}};
    c.extendedStrings = {{"kUP5", "\x1b[1;5A"}, {"Ms", "\x1b]52;%p1%s;%p2%s\x07"}};
    return c;
}

TEST(CompiledDescription, ReadsEachKindOfCapabilityInBothParts) {
    // The two forms differ only in the width of numbers, which moves everything after them, so all
    // the answers must stay the same.
    for (const bool longNumbers : {false, true}) {
        Compiled c = aTerminal();
        c.longNumbers = longNumbers;
        const std::optional<TerminalDescription> d = TerminalDescription::parse(compile(c));
        ASSERT_TRUE(d) << longNumbers;
        EXPECT_TRUE(d->flag("am"));
        EXPECT_TRUE(d->flag("xenl"));
        EXPECT_FALSE(d->flag("bw"));
        EXPECT_FALSE(d->flag("bce"));  // past the flags given
        EXPECT_EQ(d->number("cols"), 80);
        EXPECT_EQ(d->number("lines"), 24);
        EXPECT_EQ(d->number("colors"), 256);
        // Here -1 stands in the list itself, while pairs lies one past it; both read as absent.
        // The strings clear and kf63 below are the same pair of cases.
        EXPECT_EQ(d->number("it"), -1);
        EXPECT_EQ(d->number("pairs"), -1);
        EXPECT_EQ(d->string("cup"), "\x1b[%i%p1%d;%p2%dH");
        EXPECT_EQ(d->string("smcup"), "\x1b[?1049h");
        EXPECT_EQ(d->string("bel"), "\x07");
        EXPECT_EQ(d->string("clear"), std::nullopt);
        EXPECT_EQ(d->string("kf63"), std::nullopt);
        EXPECT_TRUE(d->flag(CapabilityName::named("AX")));
        // XT is in the extended part with the value 0, so its name is found and the flag is still
        // unset.
        EXPECT_FALSE(d->flag(CapabilityName::named("XT")));
        EXPECT_EQ(d->number(CapabilityName::named("U8")), 1);
        EXPECT_EQ(d->string(CapabilityName::named("kUP5")), "\x1b[1;5A");
        EXPECT_EQ(d->string(CapabilityName::named("Ms")), "\x1b]52;%p1%s;%p2%s\x07");
        // Each name is of its own kind only.
        EXPECT_EQ(d->string(CapabilityName::named("AX")), std::nullopt);
        EXPECT_FALSE(d->flag(CapabilityName::named("kUP5")));
        EXPECT_EQ(d->number("cup"), -1);
    }
}

TEST(CompiledDescription, TakesANumberPastSixteenBitsWholeOnlyInTheLongForm) {
    Compiled c = aTerminal();
    c.longNumbers = true;
    c.numbers[13] = 0x1000000;  // a direct-colour terminal's colours
    EXPECT_EQ(TerminalDescription::parse(compile(c))->number("colors"), 0x1000000);
    c.longNumbers = false;
    c.numbers[13] = -2;  // cancelled
    EXPECT_EQ(TerminalDescription::parse(compile(c))->number("colors"), -1);
}

TEST(CompiledDescription, ReadsAnOddNameAndFlagsPastTheirPaddingAndNoExtendedPart) {
    Compiled c = aTerminal();
    c.names += "x";  // names and flags now end on an odd byte: a padding byte follows
    c.extended = false;
    const std::optional<TerminalDescription> d = TerminalDescription::parse(compile(c));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->number("cols"), 80);
    EXPECT_EQ(d->string("cup"), "\x1b[%i%p1%d;%p2%dH");
    // An extended name asked of a description without that part has no value, and the description
    // itself stays good.
    EXPECT_EQ(d->string(CapabilityName::named("kUP5")), std::nullopt);
}

// Cut short anywhere, a description is refused, or read without what was
// cut off: never read past its end (the sanitizers would see it).
TEST(CompiledDescription, CutShortAnywhereIsRefusedOrReadWithoutThePartCutOff) {
    const std::string whole = compile(aTerminal());
    Compiled standardOnly = aTerminal();
    standardOnly.extended = false;
    const std::size_t standardSize = compile(standardOnly).size();
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::optional<TerminalDescription> d = TerminalDescription::parse(whole.substr(0, size));
        // The standard part is 160 bytes, already even, and the extended header takes 10, so sizes
        // 160 to 169 read as standard only. Below 160 a promised block is incomplete; from 170 the
        // header is whole but what it promises is not, and the entire description is refused.
        if (size >= standardSize && size < standardSize + standardSize % 2 + 10) {
            // Too little left for the extended header: the standard part only.
            ASSERT_TRUE(d) << size;
            EXPECT_EQ(d->string("cup"), "\x1b[%i%p1%d;%p2%dH");
            EXPECT_EQ(d->string(CapabilityName::named("kUP5")), std::nullopt);
        } else {
            EXPECT_FALSE(d) << size;
        }
    }
    // The uncut bytes do give the extended string, so its absence above comes from the cutting.
    EXPECT_EQ(TerminalDescription::parse(whole)->string(CapabilityName::named("kUP5")), "\x1b[1;5A");
}

struct BrokenCase {
    const char* name;
    // A function instead of finished bytes: they are made when the case runs. Lambdas in the table
    // must capture nothing to convert to this pointer.
    std::string (*make)();
};

class BrokenDescription : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDescription, IsRefused) { EXPECT_FALSE(TerminalDescription::parse(GetParam().make())); }

// Works on its own copy and overwrites two bytes, low one first; both positions must lie inside
// the bytes.
std::string withShort(std::string bytes, std::size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    return bytes;
}

// Where the extended header begins in compile(aTerminal()): the length of the standard part,
// rounded up to even. Of its shorts, the string count is at + 4 and the table size at + 8. It
// holds only for the unaltered aTerminal().
std::size_t extendedHeader() {
    Compiled c = aTerminal();
    c.extended = false;
    const std::size_t size = compile(c).size();
    return size + size % 2;
}

// Each case spoils one thing and leaves the rest sound, so the refusal can be laid to it. The
// large counts are possible as numbers but ask for more than is there: 400 extended strings would
// need 800 bytes of offsets alone, and the whole description has 230.
INSTANTIATE_TEST_SUITE_P(Bytes, BrokenDescription, ::testing::Values(
    BrokenCase{"Empty", [] { return std::string(); }},
    BrokenCase{"TermcapText", [] { return std::string("xterm|xterm terminal emulator:am:co#80:li#24:"); }},
    BrokenCase{"OtherMagic", [] { return withShort(compile(aTerminal()), 0, 0433); }},
    BrokenCase{"NegativeNameSize", [] { return withShort(compile(aTerminal()), 2, -1); }},
    BrokenCase{"NegativeStringCount", [] { return withShort(compile(aTerminal()), 8, -3); }},
    BrokenCase{"TablePastTheEnd", [] { return withShort(compile(aTerminal()), 10, 0x7FFF); }},
    BrokenCase{"ExtendedCountNegative", [] { return withShort(compile(aTerminal()), extendedHeader() + 4, -1); }},
    BrokenCase{"ExtendedStringsPastTheEnd", [] { return withShort(compile(aTerminal()), extendedHeader() + 4, 400); }},
    BrokenCase{"ExtendedTablePastTheEnd", [] { return withShort(compile(aTerminal()), extendedHeader() + 8, 4000); }}),
    test::rowName);

TEST(CompiledDescription, LeavesOutAStringWhoseOffsetLeadsOutOfItsTable) {
    Compiled c = aTerminal();
    c.extended = false;
    c.strings = {std::nullopt, "\x07", "\r", "\x1b[%i%p1%d;%p2%dr"};
    // The table: "\a", "\r" and csr's 16 bytes, each with its NUL (21
    // bytes). cbt at the very end of it, where no string can start; bel past
    // it; cr cancelled; csr in place.
    c.stringOffsets = {21, 100, -2, 4};
    const std::string bytes = compile(c);
    const std::optional<TerminalDescription> d = TerminalDescription::parse(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->string("bel"), std::nullopt);
    EXPECT_EQ(d->string("cr"), std::nullopt);
    EXPECT_EQ(d->string("csr"), "\x1b[%i%p1%d;%p2%dr");
    EXPECT_EQ(d->string("cbt"), std::nullopt);
    // The table cut so that its last string has no end.
    std::string unterminated = withShort(bytes, 10, 12);
    // The header now says 12 bytes of table, and 21 - 12 = 9 are dropped, so sizes and bytes agree
    // and the description is accepted. csr starts at 4 and has 8 bytes left with no NUL, so it
    // alone is lost.
    unterminated.resize(unterminated.size() - 9);
    const std::optional<TerminalDescription> cut = TerminalDescription::parse(unterminated);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->string("csr"), std::nullopt);
}

struct DirectoriesCase {
    const char* name;
    // A null pointer is a variable that is not set, an empty string one that is set to nothing.
    const char* terminfo;
    const char* home;
    const char* terminfoDirs;
    bool secure;
    std::vector<std::string> directories;
};

class DescriptionDirectories : public ::testing::TestWithParam<DirectoriesCase> {};

TEST_P(DescriptionDirectories, AreLookedInInTheLibrarysOrder) {
    const DirectoriesCase& c = GetParam();
    EXPECT_EQ(descriptionDirectories(c.terminfo, c.home, c.terminfoDirs, c.secure), c.directories);
}

// An empty entry in the list stands for /etc/terminfo at that place, so "/a::/b" puts it between
// the two. A directory that comes up again keeps its first place: in EachOnce, /usr/share/terminfo
// stays ahead of /etc/terminfo, which the trailing colon brings in.
INSTANTIATE_TEST_SUITE_P(Environments, DescriptionDirectories, ::testing::Values(
    DirectoriesCase{"NothingSet", nullptr, nullptr, nullptr, false,
                    {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}},
    DirectoriesCase{"TerminfoThenHome", "/opt/ti", "/home/p", nullptr, false,
                    {"/opt/ti", "/home/p/.terminfo", "/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}},
    DirectoriesCase{"EmptyOnesLeftOut", "", "", nullptr, false,
                    {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}},
    DirectoriesCase{"ListWithAnEmptyEntry", nullptr, nullptr, "/a::/b", false,
                    {"/a", "/etc/terminfo", "/b", "/lib/terminfo", "/usr/share/terminfo"}},
    DirectoriesCase{"EachOnce", "/a", nullptr, "/a:/usr/share/terminfo:", false,
                    {"/a", "/usr/share/terminfo", "/etc/terminfo", "/lib/terminfo"}},
    DirectoriesCase{"SecureTakesNoneFromTheEnvironment", "/opt/ti", "/home/p", "/a", true,
                    {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}}),
    test::rowName);

class DescriptionFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelk-terminfo-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so the pattern must be a writable string
        // and root_ is taken from it only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // A directory of descriptions under the scratch one.
    std::string directory(const std::string& name) {
        const std::filesystem::path path = root_ / name;
        std::filesystem::create_directories(path);
        return path.string();
    }
    static void put(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a test looks for it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The colour count serves as a mark that tells which of several files was read.
    static std::string withColours(int colours) {
        Compiled c = aTerminal();
        c.numbers[13] = colours;
        return compile(c);
    }

    std::filesystem::path root_;
};

TEST_F(DescriptionFiles, TheFirstSoundOneIsTakenAndOthersPassedOver) {
    const std::string broken = directory("broken"), fifo = directory("fifo"), folder = directory("folder"),
                      sound = directory("sound"), later = directory("later");
    put(std::filesystem::path(broken) / "t" / "test", "not a description");
    std::filesystem::create_directories(fifo + "/t");
    ASSERT_EQ(::mkfifo((fifo + "/t/test").c_str(), 0600), 0);  // would block an open that waits
    std::filesystem::create_directories(folder + "/t/test");
    put(std::filesystem::path(sound) / "t" / "test", withColours(8));
    put(std::filesystem::path(later) / "t" / "test", withColours(256));
    // Order is the point: the absent directory, the text, the FIFO and the folder all come before
    // the sound file and must not end the search. The answer 8, not 256, shows that it stops at
    // the first good one.
    const std::vector<std::string> directories{root_.string() + "/missing", broken, fifo, folder, sound, later};
    const std::optional<TerminalDescription> found = findDescription("test", directories);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->number("colors"), 8);
    EXPECT_FALSE(findDescription("other", directories));
}

TEST_F(DescriptionFiles, ANameThatLeadsOutOfTheDirectoriesHasNone) {
    const std::string inside = directory("db");
    // A sound description where each name below would lead, were it a path.
    put(root_ / "x", withColours(8));
    put(root_ / "db" / "." / "x", withColours(8));
    put(std::filesystem::path(inside) / "a" / "a:b", withColours(8));
    const std::vector<std::string> directories{inside};
    // With the subdirectory named after the first character, "../x" would lead to db/./../x, which
    // is root_/x, and "./x" to db/x. Both files exist and are sound, so only a check of the name
    // itself can give no description.
    for (const char* name : {"../x", "./x", ".", "..", "", "a:b", "x/../../x"})
        EXPECT_FALSE(findDescription(name, directories)) << name;
}

}  // namespace
}  // namespace trelk
