/*
 * Looks for signs of a sound output in environment variables, then in server sockets under the
 * runtime directory, then in device names; the first sign found ends the search. Everything is
 * read through the view's callbacks, which must be set, since calling an empty std::function
 * throws.
 */
#include "console/sound_output.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace trelk {

namespace {

bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

// At least one digit, and where the digits end.
std::size_t digitsEnd(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    return end > from ? end : std::string_view::npos;
}

}  // namespace

bool isAlsaPlaybackDevice(const std::string& name) {
    const std::string_view text = name;
    if (!text.starts_with("pcmC")) return false;
    // In "pcmC0D3p" the card's digits end at index 5, the 'D', and the device's at 7, the 'p' that
    // must come last; "pcmC0D0c" fails on its last letter.
    const std::size_t card = digitsEnd(text, 4);
    if (card == std::string_view::npos || card >= text.size() || text[card] != 'D') return false;
    const std::size_t device = digitsEnd(text, card + 1);
    return device != std::string_view::npos && device + 1 == text.size() && text[device] == 'p';
}

bool soundOutputMayExist(const SoundOutputView& view) {
    if (isSet(view.variable("SDL_AUDIODRIVER")) || isSet(view.variable("PULSE_SERVER"))) return true;
    if (const std::optional<std::string> runtime = view.variable("XDG_RUNTIME_DIR"); isSet(runtime)) {
        for (const char* socket : {"/pulse/native", "/pipewire-0"})
            if (view.exists(*runtime + socket)) return true;
    }
    const std::vector<std::string> devices = view.names("/dev/snd");
    return std::any_of(devices.begin(), devices.end(), isAlsaPlaybackDevice);
}

}  // namespace trelk
