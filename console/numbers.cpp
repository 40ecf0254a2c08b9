#include "console/numbers.h"

#include <cstdlib>
#include <string>

namespace trelk {

// Scaffolding: only valueOf for now.
std::string defaultNumberForm(float) { return {}; }
std::string shortNumberForm(float) { return {}; }
std::string maskedNumberForm(float, std::string_view) { return {}; }

float valueOf(std::string_view text) {
    const std::string copy(text);
    return std::strtof(copy.c_str(), nullptr);
}

}  // namespace trelk
