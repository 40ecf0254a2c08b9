#pragma once
// A terminal's compiled description, found and read as the terminal library
// finds and reads it, but without it: the library's reading (its buffers on
// the stack and the heap, two dozen system calls) took a sixth as long as a
// whole start of a program that only draws a line, for the few dozen
// capabilities the console asks for. The parameters of a capability are
// filled in by the console too (parameters.h).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/capability_names.h"

namespace trelk {

class TerminalDescription {
public:
    // The description in `bytes`, the compiled form (either size of
    // numbers, with or without the extended capabilities); nothing when
    // they are not a sound one: a header, a count or an offset that does not
    // fit, or an extended part cut short.
    static std::optional<TerminalDescription> parse(std::string bytes);

    // A boolean capability, standard or extended; false when absent.
    bool flag(CapabilityName name) const;
    // A numeric capability; -1 when absent or cancelled.
    int number(CapabilityName name) const;
    // A string capability as it is stored, padding and all; nothing when
    // absent or cancelled.
    std::optional<std::string_view> string(CapabilityName name) const;

private:
    // Where one part's values lie in the bytes: the standard part, or the
    // extended one.
    struct Part {
        std::size_t flags = 0, flagCount = 0;
        std::size_t numbers = 0, numberCount = 0;
        std::size_t offsets = 0, stringCount = 0;
        std::size_t table = 0, tableSize = 0;
    };
    enum class Kind { Flag, Number, String };

    explicit TerminalDescription(std::string bytes) : bytes_(std::move(bytes)) {}
    bool readExtended(std::size_t at);
    std::optional<std::size_t> extendedPlace(Kind kind, std::string_view name) const;
    int numberAt(const Part& part, std::size_t index) const;
    std::optional<std::string_view> stringAt(const Part& part, std::size_t index) const;
    std::optional<std::string_view> nulTerminated(std::size_t table, std::size_t tableSize, int offset) const;
    int shortAt(std::size_t at) const;

    std::string bytes_;
    std::size_t numberSize_ = 2;
    Part standard_, extended_;
    // The extended names' offsets, and where in the extended table the
    // names begin: right after the last string value.
    std::size_t nameOffsets_ = 0, namesBase_ = 0;
};

// The directories a description is looked for in, in the terminal library's
// order: TERMINFO, ~/.terminfo, each of TERMINFO_DIRS (an empty one standing
// for the system's first), then the system's own, each once. `secure` (a
// program run with more rights than its user's) leaves out the three the
// environment names, as the library does.
std::vector<std::string> descriptionDirectories(const char* terminfo, const char* home, const char* terminfoDirs,
                                                bool secure);
// The same, from this process's environment.
std::vector<std::string> descriptionDirectoriesOfEnvironment();

// The first sound description of `name` in the directories, each looked for
// under its name's first letter; a file that is no regular one or not a
// sound description is passed over for the next. A name that could lead
// anywhere else ("", ".", "..", or one with a slash) has none.
std::optional<TerminalDescription> findDescription(std::string_view name, std::span<const std::string> directories);

}  // namespace trelk
