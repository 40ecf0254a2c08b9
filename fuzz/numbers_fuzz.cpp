// The number reader and the number forms on any text: reading is defined for
// every input, a number the game writes reads back as (nearly) the same value,
// and a masked form always fills its field.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "console/numbers.h"
#include "fuzz_support.h"

using namespace trelk;

namespace {

void checkWrittenForm(float value) {
    if (!std::isfinite(value)) return;
    const std::string form = defaultNumberForm(value);
    fuzz::require(form.size() >= 3 && form.back() == ' ', "the default form lost its blanks");
    const std::string_view digits = std::string_view(form).substr(1, form.size() - 2);
    fuzz::require(isWholeNumber(digits), "the default form is not a number");
    const float back = valueOf(form);
    // Seven significant digits are written.
    fuzz::require(std::fabs(back - value) <= std::fabs(value) * 1e-6f + std::numeric_limits<float>::denorm_min(),
                  "the default form reads back as another value");
}

// A number with an exponent and one more exponent digit (ten times the
// exponent) is never nearer to 1 than the number itself: however long the
// exponent, a huge one saturates and a tiny one comes to 0.
void checkLongerExponent(std::string_view text, float value) {
    const std::size_t letter = text.find_first_of("EeDd");
    if (letter == std::string_view::npos) return;
    const bool negative = letter + 1 < text.size() && text[letter + 1] == '-';
    const float longer = std::fabs(valueOf(std::string(text) + "0"));
    if (negative)
        fuzz::require(longer <= std::fabs(value), "a longer negative exponent gave a larger number");
    else
        fuzz::require(longer >= std::fabs(value), "a longer exponent gave a smaller number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);

    const float value = valueOf(text);
    fuzz::require(!std::isnan(value), "a text read as NaN");
    fuzz::require(std::fabs(value) <= std::numeric_limits<float>::max(), "a text read as infinite");
    if (isWholeNumber(text)) {
        fuzz::require(valueOf(text) == value, "a whole number reads twice otherwise");
        checkWrittenForm(value);
        checkLongerExponent(text, value);
    }

    // The first four bytes as a float: every finite value writes and reads back.
    if (size >= 4) {
        float raw;
        std::memcpy(&raw, data, sizeof raw);
        checkWrittenForm(raw);
        // The rest of the input as a mask.
        const std::string_view mask = text.substr(4, 64);
        const std::string masked = maskedNumberForm(raw, mask);
        fuzz::require(masked.size() >= mask.size(), "a masked form shorter than its mask");
    }
    return 0;
}
