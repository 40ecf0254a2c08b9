#include "console/terminal/capabilities.h"

#include <charconv>
#include <iterator>
#include <term.h>

namespace trelk {

std::string withoutPadding(std::string_view capability) {
    std::string text;
    for (std::size_t at = 0; at < capability.size(); ++at) {
        if (capability.substr(at).starts_with("$<")) {
            if (const std::size_t end = capability.find('>', at); end != std::string_view::npos) {
                at = end;
                continue;
            }
        }
        text.push_back(capability[at]);
    }
    return text;
}

std::optional<std::string> capability(const TerminalDescription& description, std::string_view name) {
    const std::optional<std::string_view> stored = description.string(name);
    if (!stored) return std::nullopt;
    std::string text = withoutPadding(*stored);
    if (text.empty()) return std::nullopt;
    return text;
}

bool takesNumbersOnly(std::string_view capability) {
    for (std::size_t at = 0; at < capability.size(); ++at) {
        if (capability[at] != '%') continue;
        if (++at == capability.size()) return true;
        if (capability[at] == '%') continue;
        // A printf-like conversion: flags (after a ':' that keeps a
        // leading '-' from being an operator), width, precision, then its
        // letter; a string's is 's', and 'l' takes a string's length.
        if (capability[at] == ':') ++at;
        while (at < capability.size() && std::string_view("-+# .0123456789").find(capability[at]) != std::string_view::npos)
            ++at;
        if (at < capability.size() && (capability[at] == 's' || capability[at] == 'l')) return false;
    }
    return true;
}

std::optional<std::string> plainCursorMove(std::string_view capability, int first, int second) {
    // The library's interpreter, run anew for every move of a first picture,
    // costs more than the rest of that picture; the numbers are written in
    // place, as a first picture makes a hundred of these.
    char text[2 + 2 * 12] = {'\x1b', '['};
    char* at = text + 2;
    const auto number = [&](int value, char after) {
        at = std::to_chars(at, std::end(text) - 1, value).ptr;
        *at++ = after;
    };
    if (capability == "\x1b[%i%p1%d;%p2%dH") {
        number(first + 1, ';');
        number(second + 1, 'H');
    } else if (capability == "\x1b[%p1%dC") {
        number(first, 'C');
    } else {
        return std::nullopt;
    }
    return std::string(text, at);
}

std::optional<std::string> filledIn(const std::string& capability, int first, int second) {
    if (std::optional<std::string> plain = plainCursorMove(capability, first, second)) return plain;
    if (!takesNumbersOnly(capability)) return std::nullopt;
    const char* text = tiparm(capability.c_str(), first, second);
    if (text == nullptr) return std::nullopt;
    return withoutPadding(text);
}

std::optional<std::string> descriptionRefusal(const TerminalDescription& description, std::string_view type) {
    const std::optional<std::string> move = capability(description, "cup");
    if (!move || !takesNumbersOnly(*move) || description.flag("hc") || description.flag("gn"))
        return "Trelk needs a terminal that can place the cursor; \"" + std::string(type.substr(0, 64)) +
               "\" cannot";
    return std::nullopt;
}

}  // namespace trelk
