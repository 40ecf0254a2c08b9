#include "console/numbers.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <system_error>
#include <locale.h>
#include <stdlib.h>

// Everything here goes through <charconv> or the C locale, never a plain
// printf or strtod: the terminal sets the user's locale for UTF-8, and a
// locale with a decimal comma must not change the game's files or its screen.

namespace trelk {
namespace {

constexpr int kSignificantDigits = 7;

locale_t cLocale() {
    // The C locale needs no locale files and cannot fail to be made.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    assert(c != static_cast<locale_t>(nullptr));
    return c;
}

// A double in a printf form, read in the C locale whatever locale the program
// is in. (The library's to_chars and from_chars for doubles would bring in
// the maths library, for a rounding-mode guard, which the program otherwise
// does without; printf and strtod give the same exact digits and correctly
// rounded values.)
std::string inCLocale(const char* format, double value) {
    const locale_t previous = ::uselocale(cLocale());
    char buffer[192];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    ::uselocale(previous);
    assert(length > 0 && static_cast<std::size_t>(length) < sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
}

// A finite non-zero magnitude as its first seven significant digits, rounded
// half away from zero from the value's exact decimal expansion, and the
// decimal exponent of the first digit: 12345678 gives "1234568" and 7.
struct Digits {
    std::string digits;  // exactly kSignificantDigits digits
    int exponent = 0;
};

Digits sevenDigitsOf(float magnitude) {
    // Every float is a dyadic fraction whose decimal expansion has at most
    // about 112 significant digits, so 120 digits after the point are exact.
    const std::string text = inCLocale("%.120e", static_cast<double>(magnitude));  // d.ddd...e+XX
    const std::size_t e = text.find('e');
    std::string all = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    Digits result{all.substr(0, kSignificantDigits), exponent};
    if (all[kSignificantDigits] >= '5') {  // half away from zero
        int i = kSignificantDigits - 1;
        while (i >= 0 && result.digits[i] == '9') result.digits[i--] = '0';
        if (i >= 0) {
            ++result.digits[i];
        } else {
            result.digits.assign(kSignificantDigits, '0');
            result.digits[0] = '1';
            ++result.exponent;
        }
    }
    return result;
}

std::string twoDigitExponent(int exponent) {
    std::string out = exponent < 0 ? "-" : "+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
}

// The digits without a sign: "5", ".5", "1.25", "1E+07", "1.234568E+07".
std::string unsignedForm(float magnitude) {
    if (magnitude == 0) return "0";
    if (std::isnan(magnitude)) return "0";
    if (std::isinf(magnitude)) magnitude = std::numeric_limits<float>::max();

    Digits d = sevenDigitsOf(magnitude);
    const std::size_t last = d.digits.find_last_not_of('0');
    const std::string significant = d.digits.substr(0, last + 1);
    const int count = static_cast<int>(significant.size());

    // Fixed form whenever it needs no more than seven digit places:
    // 9999999 and .0000001 are fixed,
    // 10000000 and .00000001 (and .000000125) use the exponent form.
    if (d.exponent >= 0 && d.exponent < kSignificantDigits) {
        const int whole = d.exponent + 1;
        if (count <= whole) {
            std::string out = significant;
            out.append(static_cast<std::size_t>(whole - count), '0');
            return out;
        }
        std::string out = significant.substr(0, whole);
        out += '.';
        out += significant.substr(whole);
        return out;
    }
    if (d.exponent < 0 && (-d.exponent - 1) + count <= kSignificantDigits) {
        std::string out(static_cast<std::size_t>(-d.exponent), '0');
        out[0] = '.';
        out += significant;
        return out;
    }

    std::string out = significant.substr(0, 1);
    if (count > 1) {
        out += '.';
        out += significant.substr(1);
    }
    out += 'E';
    out += twoDigitExponent(d.exponent);
    return out;
}

std::string withThousandsSeparators(const std::string& digits) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool isSign(char ch) { return ch == '+' || ch == '-'; }
// "D" is the older double-precision exponent letter.
bool isExponentLetter(char ch) { return ch == 'E' || ch == 'e' || ch == 'D' || ch == 'd'; }

// How far the decimal number at the start of the text runs, 0 if there is
// none: an optional sign, digits with an optional point (at least one digit),
// then an exponent letter with an optional sign, taken only when digits follow.
std::size_t numberLength(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && isSign(text[i])) ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && isExponentLetter(text[i])) {
        std::size_t j = i + 1;
        if (j < text.size() && isSign(text[j])) ++j;
        const std::size_t exponentDigits = j;
        while (j < text.size() && isDigit(text[j])) ++j;
        if (j > exponentDigits) i = j;
    }
    return i;
}

// Far beyond the order of any number the text can spell out digit by digit,
// and far enough inside a long long that the sum below cannot overflow: an
// exponent beyond it reads as it, which lands on the same side of the range.
constexpr long long kExponentLimit = std::numeric_limits<long long>::max() / 4;

// Roughly where the first significant digit of a number found out of range
// stands: above 0 for one too large, 0 or below for one too small.
long long decimalOrder(const std::string& number) {
    const std::size_t e = number.find('e');
    const std::string mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_not_of("0.");
    if (first == std::string::npos) return 0;
    long long order = first < point ? static_cast<long long>(point - first)
                                    : -static_cast<long long>(first - point - 1);
    if (e != std::string::npos) {
        long long exponent = 0;
        const char* begin = number.data() + e + 1;
        const bool minus = *begin == '-';
        if (*begin == '+' || *begin == '-') ++begin;
        const auto [end, error] = std::from_chars(begin, number.data() + number.size(), exponent);
        (void)end;
        if (error == std::errc::result_out_of_range || exponent > kExponentLimit) exponent = kExponentLimit;
        order += minus ? -exponent : exponent;
    }
    return order;
}

}  // namespace

std::string defaultNumberForm(float value) {
    std::string out = shortNumberForm(value);
    out += ' ';
    return out;
}

std::string shortNumberForm(float value) {
    const bool negative = value < 0;  // -0 and NaN count as 0 or more
    std::string out(1, negative ? '-' : ' ');
    out += unsignedForm(std::fabs(value));
    return out;
}

std::string maskedNumberForm(float value, std::string_view mask) {
    const std::size_t fieldStart = mask.find('#');
    if (fieldStart == std::string_view::npos) return std::string(mask);
    std::size_t fieldEnd = fieldStart;
    bool separators = false;
    while (fieldEnd < mask.size() && (mask[fieldEnd] == '#' || mask[fieldEnd] == ',')) {
        separators = separators || mask[fieldEnd] == ',';
        ++fieldEnd;
    }
    const std::size_t width = fieldEnd - fieldStart;

    double rounded = 0;
    if (std::isinf(value))
        rounded = value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    else if (!std::isnan(value))
        rounded = std::round(static_cast<double>(value));  // half away from zero
    const bool negative = rounded < 0;                     // -0.4 rounds to 0, shown as 0

    std::string digits = inCLocale("%.0f", std::fabs(rounded));
    if (separators) digits = withThousandsSeparators(digits);
    std::string number = negative ? "-" : "";
    number += digits;

    std::string out(mask.substr(0, fieldStart));
    if (number.size() > width) {
        out += '%';
        out += number;
    } else {
        out.append(width - number.size(), ' ');
        out += number;
    }
    out += mask.substr(fieldEnd);
    return out;
}

float valueOf(std::string_view text) {
    std::size_t blanks = 0;
    while (blanks < text.size() && (text[blanks] == ' ' || text[blanks] == '\t')) ++blanks;
    text.remove_prefix(blanks);
    const std::size_t length = numberLength(text);
    if (length == 0) return 0;
    const bool negative = text[0] == '-';
    const std::size_t sign = isSign(text[0]) ? 1 : 0;

    // The number is rebuilt in the plain form: no leading sign, and
    // "e" for the exponent letter.
    std::string number;
    for (const char ch : text.substr(sign, length - sign)) number += isExponentLetter(ch) ? 'e' : ch;

    char* end = nullptr;
    errno = 0;
    double value = ::strtod_l(number.c_str(), &end, cLocale());
    if (end == number.c_str()) return 0;
    // Out of range: too large reads as the largest single, too small (below
    // the doubles' normal range) as 0; as singles both would anyway.
    if (errno == ERANGE) value = decimalOrder(number) > 0 ? std::numeric_limits<float>::max() : 0.0;
    if (value > std::numeric_limits<float>::max()) value = std::numeric_limits<float>::max();
    const float result = static_cast<float>(value);
    return negative ? -result : result;
}

bool isWholeNumber(std::string_view text) { return !text.empty() && numberLength(text) == text.size(); }

}  // namespace trelk
