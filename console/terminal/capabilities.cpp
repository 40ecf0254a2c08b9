/*
 * Checks terminal capability strings, strips their padding and fills in their numbers. usable()
 * refuses unsuitable strings and returns a cleaned copy of the others; filledIn() expects a string
 * that passes the same check. It tries the exact-match path first and runs the general interpreter
 * only when that gives nothing.
 */
#include "console/terminal/capabilities.h"

#include <cassert>
#include <charconv>
#include <iterator>

#include "console/terminal/parameters.h"

namespace trelk::capabilities {

std::string withoutPadding(std::string_view capability) {
    // Most strings have none: taken whole, not a character at a time.
    if (capability.find("$<") == std::string_view::npos) return std::string(capability);
    std::string text;
    for (std::size_t at = 0; at < capability.size(); ++at) {
        // From "ab$<5>c" comes "abc": `at` moves to the '>' and the loop steps past it. A "$<"
        // with no '>' after it is kept as text.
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

bool takesIntegersOnly(std::string_view capability) {
    for (std::size_t at = 0; at < capability.size(); ++at) {
        if (capability[at] != '%') continue;
        // The character after % is consumed here, so the second half of %% cannot open a directive
        // of its own.
        if (++at == capability.size()) return false;
        const char op = capability[at];
        if (op == '\'') {
            // A character constant, %'c': its character is no directive.
            at += 2;
            if (at >= capability.size() || capability[at] != '\'') return false;
            continue;
        }
        if (op == 'P' || op == 'g') {
            ++at;  // the variable's name
            if (at == capability.size()) return false;
            continue;
        }
        // A printf-like conversion, %[:][flags][width[.precision]]{doxXs}:
        // only its last letter says what it takes.
        std::size_t letter = at;
        if (capability[letter] == ':') ++letter;
        while (letter < capability.size() && std::string_view("-+# .0123456789").find(capability[letter]) !=
                                                  std::string_view::npos)
            ++letter;
        if (letter == capability.size()) return false;
        if (capability[letter] == 's' || capability[letter] == 'l') return false;
        if (letter > at) at = letter;
    }
    return true;
}

std::optional<std::string> usable(const TerminalDescription& description, CapabilityName name) {
    const std::optional<std::string_view> stored = description.string(name);
    if (!stored || !takesIntegersOnly(*stored)) return std::nullopt;
    // A string of nothing but padding, such as "$<5>", becomes empty here and counts as absent.
    std::string text = withoutPadding(*stored);
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> plainCursorMove(std::string_view capability, int first, int second) {
    // An int takes at most 11 characters with its sign, plus one for the character after it: 12
    // for each of two numbers, behind the two that open the sequence.
    char text[2 + 2 * 12] = {'\x1b', '['};
    char* at = text + 2;
    const auto number = [&](int value, char after) {
        at = std::to_chars(at, std::end(text) - 1, value).ptr;
        *at++ = after;
    };
    // %i makes both parameters count from 1, so 4 and 9 become "\x1b[5;10H".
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

std::string filledIn(std::string_view capability, int first, int second) {
    assert(takesIntegersOnly(capability));
    if (std::optional<std::string> plain = plainCursorMove(capability, first, second)) return *std::move(plain);
    const int parameters[] = {first, second};
    const std::optional<std::string> text = withParameters(capability, parameters);
    return text ? withoutPadding(*text) : std::string();
}

}  // namespace trelk::capabilities
