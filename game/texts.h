#pragma once
// Texts that more than one screen shows.

#include <string_view>

namespace trelk {

inline constexpr std::string_view kVersionLine = "Trelk  -  Version 3.18";
// The credit line of the title screen and the play screen.
inline constexpr std::string_view kCreditLine = "(C) 2026 The Trelk Team";

}  // namespace trelk
