#include "console/terminal/terminal_settings.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>

namespace trelk {
namespace {

struct Family {
    std::string_view prefix;  // the type itself, or the type followed by "-", "+" or "."
    std::string_view base;
};

// Emulators that describe themselves as xterm does, and the families whose
// plain description is in the base system. Longer prefixes first.
constexpr std::array kFamilies{
    Family{"rxvt-unicode", "rxvt-unicode-256color"},
    Family{"screen", "screen"},
    Family{"tmux", "tmux-256color"},
    Family{"rxvt", "rxvt"},
    Family{"linux", "linux"},
    Family{"Eterm", "Eterm"},
    Family{"xterm", "xterm-256color"},
    Family{"alacritty", "xterm-256color"},
    Family{"foot", "xterm-256color"},
    Family{"kitty", "xterm-256color"},
    Family{"ghostty", "xterm-256color"},
    Family{"wezterm", "xterm-256color"},
    Family{"contour", "xterm-256color"},
    Family{"st", "xterm-256color"},
    Family{"stterm", "xterm-256color"},
    Family{"vte", "xterm-256color"},
    Family{"gnome", "xterm-256color"},
    Family{"konsole", "xterm-256color"},
    Family{"iterm", "xterm-256color"},
    Family{"iterm2", "xterm-256color"},
    Family{"mlterm", "xterm-256color"},
    Family{"putty", "xterm-256color"},
    Family{"terminator", "xterm-256color"},
    Family{"terminology", "xterm-256color"},
};

}  // namespace

bool localeNamesUtf8(const char* lcAll, const char* lcCtype, const char* lang) {
    const char* name = nullptr;
    for (const char* value : {lcAll, lcCtype, lang}) {
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) return false;
    const std::string_view text(name);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return false;
    // The codeset as the C library compares it: letters in either case and
    // digits only ("UTF-8", "utf8").
    std::string codeset;
    const std::size_t modifier = text.find('@', dot);
    for (const char ch : text.substr(dot + 1, modifier == std::string_view::npos ? modifier : modifier - dot - 1)) {
        if (ch >= 'A' && ch <= 'Z')
            codeset += static_cast<char>(ch - 'A' + 'a');
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
            codeset += ch;
    }
    return codeset == "utf8";
}

bool characterSetIsUtf8() {
    // Loading a locale costs more than all the rest of the start-up; one
    // named UTF-8 is taken at its word. Only the character set is taken from
    // the environment: the number forms and the game's files always use a
    // decimal point.
    if (localeNamesUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))) return true;
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

int escapeDelayMs(const char* setting) {
    // A lone Esc must count at once, yet an arrow key's escape sequence must
    // still arrive whole; 25 ms does both on any link faster than a modem.
    constexpr int kDefault = 25;
    // Past a minute a lone Esc would seem not to count at all.
    constexpr int kLongest = 60'000;
    if (setting == nullptr || *setting == '\0') return kDefault;
    int delay = 0;
    const char* end = setting + std::strlen(setting);
    const auto [stop, error] = std::from_chars(setting, end, delay);
    return error == std::errc() && stop == end && delay >= 0 && delay <= kLongest ? delay : kDefault;
}

std::optional<std::string_view> familyBase(std::string_view terminalType) {
    for (const Family& family : kFamilies) {
        if (!terminalType.starts_with(family.prefix)) continue;
        const std::string_view rest = terminalType.substr(family.prefix.size());
        if (rest.empty() || rest[0] == '-' || rest[0] == '+' || rest[0] == '.') {
            if (family.base == terminalType) return std::nullopt;
            return family.base;
        }
    }
    return std::nullopt;
}

}  // namespace trelk
