#include "console/terminal/parameters.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>

namespace trelk::capabilities {
namespace {

constexpr std::size_t kStackDepth = 20;
constexpr std::size_t kParameterCount = 9;

// Arithmetic as the strings' 32-bit integers do it: wrapping, never undefined.
int wrapped(std::uint32_t value) { return static_cast<int>(value); }
std::uint32_t bits(int value) { return static_cast<std::uint32_t>(value); }

int quotient(int x, int y) {
    if (y == 0) return 0;
    if (x == std::numeric_limits<int>::min() && y == -1) return x;
    return x / y;
}

int remainder(int x, int y) {
    if (y == 0 || y == -1) return 0;
    return x % y;
}

// Where the string goes on after a condition found false (the part after
// its %e, or after its %;) or after a part carried out (after its %;): the
// directives skipped over are read two characters at a time, so that "%%;"
// ends nothing, and the conditionals nested in them are passed whole.
std::size_t pastPart(std::string_view text, std::size_t at, bool stopAtElse) {
    int nested = 0;
    while (at < text.size()) {
        if (text[at++] != '%') continue;
        if (at == text.size()) break;
        const char op = text[at++];
        if (op == '?') {
            ++nested;
        } else if (op == ';') {
            if (nested == 0) return at;
            --nested;
        } else if (op == 'e' && stopAtElse && nested == 0) {
            return at;
        }
    }
    return text.size();
}

// A printf-like conversion's form, %[[:]flags][width[.precision]][doxX].
struct Conversion {
    std::string flags;
    int width = 0;
    int precision = -1;  // none
    char letter = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A width or a precision, read no further than just past the longest text.
int count(std::string_view text, std::size_t& at) {
    int value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at)
        if (value <= static_cast<int>(kLongestFilledIn)) value = value * 10 + (text[at] - '0');
    return value;
}

// The conversion starting at `at` (just past its %), left just past it.
// Without the colon the first character cannot be a "-" or a "+": those are
// the operators.
Conversion conversionAt(std::string_view text, std::size_t& at) {
    Conversion c;
    if (text[at] == ':') ++at;
    for (; at < text.size() && std::string_view("-+# 0").find(text[at]) != std::string_view::npos; ++at)
        if (c.flags.find(text[at]) == std::string::npos) c.flags += text[at];
    c.width = count(text, at);
    if (at < text.size() && text[at] == '.') {
        ++at;
        c.precision = count(text, at);
    }
    if (at < text.size()) c.letter = text[at++];
    return c;
}

bool startsConversion(char c) { return c == ':' || c == '#' || c == ' ' || c == '.' || isDigit(c); }

class Interpreter {
public:
    explicit Interpreter(std::span<const int> parameters) {
        assert(parameters.size() <= kParameterCount);
        std::copy(parameters.begin(), parameters.end(), parameters_.begin());
    }

    std::optional<std::string> run(std::string_view text) {
        for (std::size_t at = 0; at < text.size();) {
            if (text[at] != '%') {
                const std::size_t next = std::min(text.find('%', at), text.size());
                if (out_.size() + (next - at) > kLongestFilledIn) return std::nullopt;
                out_.append(text.substr(at, next - at));
                at = next;
            } else if (++at < text.size()) {
                if (!directive(text, at)) return std::nullopt;
            }
            if (out_.size() > kLongestFilledIn) return std::nullopt;
        }
        return std::move(out_);
    }

private:
    void push(int value) {
        if (depth_ < kStackDepth) stack_[depth_++] = value;
    }
    int pop() { return depth_ == 0 ? 0 : stack_[--depth_]; }

    // The variable a letter names, static (upper case) or dynamic (lower);
    // nothing for any other character.
    int* variable(char name) {
        if (name >= 'a' && name <= 'z') return &dynamic_[name - 'a'];
        if (name >= 'A' && name <= 'Z') return &static_[name - 'A'];
        return nullptr;
    }

    void binary(char op) {
        const int y = pop(), x = pop();
        switch (op) {
        case '+': push(wrapped(bits(x) + bits(y))); break;
        case '-': push(wrapped(bits(x) - bits(y))); break;
        case '*': push(wrapped(bits(x) * bits(y))); break;
        case '/': push(quotient(x, y)); break;
        case 'm': push(remainder(x, y)); break;
        case '&': push(x & y); break;
        case '|': push(x | y); break;
        case '^': push(x ^ y); break;
        case '=': push(x == y); break;
        case '>': push(x > y); break;
        case '<': push(x < y); break;
        case 'A': push(x != 0 && y != 0); break;
        case 'O': push(x != 0 || y != 0); break;
        default: assert(false);
        }
    }

    // The number formatted; false where the string takes a string, or the
    // number would take more than the longest text.
    bool print(const Conversion& c) {
        const int value = pop();
        if (c.letter == 's') return false;
        if (std::string_view("doxX").find(c.letter) == std::string_view::npos) return true;
        if (c.width > static_cast<int>(kLongestFilledIn) || c.precision > static_cast<int>(kLongestFilledIn))
            return false;
        if (c.letter == 'd' && c.flags.empty() && c.width == 0 && c.precision < 0) {
            char digits[12];
            out_.append(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
            return true;
        }
        const std::string format = "%" + c.flags + "*.*" + c.letter;
        std::array<char, kLongestFilledIn + 16> made;
        const int length = c.letter == 'd'
                               ? std::snprintf(made.data(), made.size(), format.c_str(), c.width, c.precision, value)
                               : std::snprintf(made.data(), made.size(), format.c_str(), c.width, c.precision,
                                               bits(value));
        out_.append(made.data(), static_cast<std::size_t>(std::max(length, 0)));
        return true;
    }

    // One directive, `at` just past its %, left just past it; false where
    // the string cannot be filled in (see print).
    bool directive(std::string_view text, std::size_t& at) {
        const char op = text[at];
        const auto next = [&]() -> std::optional<char> {
            if (++at >= text.size()) return std::nullopt;
            return text[at++];
        };
        if (startsConversion(op) || op == 'd' || op == 'o' || op == 'x' || op == 'X' || op == 's')
            return print(conversionAt(text, at));
        switch (op) {
        case '%': out_ += '%'; break;
        case 'c': {
            // Its low byte. A NUL would end the string for a C program: the
            // library sends 0200 for a 0 (which a terminal that takes seven
            // bits reads as a NUL) and so does this one, for 256 too, where
            // the library's string would end.
            const char c = static_cast<char>(pop());
            out_ += c == 0 ? '\200' : c;
            break;
        }
        case 'l': return false;
        case 'p':
            if (const std::optional<char> n = next(); n && *n >= '1' && *n <= '9') push(parameters_[*n - '1']);
            return true;
        case 'P':
            if (const std::optional<char> name = next())
                if (int* v = variable(*name)) *v = pop();
            return true;
        case 'g':
            if (const std::optional<char> name = next())
                if (const int* v = variable(*name)) push(*v);
            return true;
        case '\'':
            // %'c': the character after the closing quote goes on.
            if (const std::optional<char> c = next()) {
                push(static_cast<unsigned char>(*c));
                if (at < text.size()) ++at;
            }
            return true;
        case '{': {
            // %{nn}: whatever ends the digits is taken for the brace.
            std::uint32_t value = 0;
            for (++at; at < text.size() && isDigit(text[at]); ++at) value = value * 10 + (text[at] - '0');
            push(wrapped(value));
            if (at < text.size()) ++at;
            return true;
        }
        case '+': case '-': case '*': case '/': case 'm': case '&': case '|': case '^':
        case '=': case '>': case '<': case 'A': case 'O':
            binary(op);
            break;
        case '!': push(pop() == 0); break;
        case '~': push(~pop()); break;
        case 'i':
            // Once however often it is written: "%i%i%p1%d" (written so for
            // a terminal or two) counts from 1, as the library has it.
            if (!incremented_) {
                parameters_[0] = wrapped(bits(parameters_[0]) + 1);
                parameters_[1] = wrapped(bits(parameters_[1]) + 1);
            }
            incremented_ = true;
            break;
        case '?': case ';': break;
        case 't':
            if (pop() == 0) {
                at = pastPart(text, at + 1, true);
                return true;
            }
            break;
        case 'e':
            at = pastPart(text, at + 1, false);
            return true;
        default: break;  // unknown: makes nothing
        }
        ++at;
        return true;
    }

    std::array<int, kParameterCount> parameters_{};
    std::array<int, kStackDepth> stack_{};
    std::size_t depth_ = 0;
    bool incremented_ = false;
    std::array<int, 26> dynamic_{}, static_{};
    std::string out_;
};

}  // namespace

std::optional<std::string> withParameters(std::string_view capability, std::span<const int> parameters) {
    return Interpreter(parameters).run(capability);
}

}  // namespace trelk::capabilities
