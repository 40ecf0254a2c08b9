#pragma once
// Whether this machine could play a sound at all, decided before the sound
// library is loaded: that library brings dozens of shared libraries and
// megabytes with it, which a session over SSH or in a container, with no
// sound anywhere, would carry for nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trelk {

// What the decision looks at, handed in so that it can be tried on any
// machine: the environment, whether a path exists, and a directory's names.
struct SoundOutputView {
    std::function<std::optional<std::string>(const char* name)> variable;
    std::function<bool(const std::string& path)> exists;
    std::function<std::vector<std::string>(const std::string& directory)> names;
};

// True where a sound output may be reached: a driver chosen by hand
// (SDL_AUDIODRIVER), a sound server (PULSE_SERVER, or a PulseAudio or
// PipeWire socket in the user's runtime directory) or an ALSA playback
// device. Empty variables count as unset.
bool soundOutputMayExist(const SoundOutputView& view);

// An ALSA device name for playback: pcmC<card>D<device>p.
bool isAlsaPlaybackDevice(const std::string& name);

}  // namespace trelk
