#pragma once
// The few SDL2 audio calls the sound card makes, declared from SDL2's stable
// C ABI and looked up in the library at run time. The program never links
// SDL: it starts as fast without a sound card as with one, and runs where the
// library is missing.

#include <cstdint>

namespace trelk::sdl {

using AudioDeviceId = std::uint32_t;
using AudioCallback = void (*)(void* userdata, std::uint8_t* stream, int length);
using LogOutputFunction = void (*)(void* userdata, int category, int priority, const char* message);

inline constexpr std::uint32_t kInitAudio = 0x00000010u;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
inline constexpr std::uint16_t kAudioS16System = 0x9010;
#else
inline constexpr std::uint16_t kAudioS16System = 0x8010;
#endif
inline constexpr const char* kHintNoSignalHandlers = "SDL_NO_SIGNAL_HANDLERS";

struct AudioSpec {
    int freq = 0;
    std::uint16_t format = 0;
    std::uint8_t channels = 0;
    std::uint8_t silence = 0;
    std::uint16_t samples = 0;
    std::uint16_t padding = 0;
    std::uint32_t size = 0;
    AudioCallback callback = nullptr;
    void* userdata = nullptr;
};

// The library's entry points, all found or the library is not used at all.
struct AudioLibrary {
    void* handle = nullptr;
    int (*setHint)(const char* name, const char* value) = nullptr;
    void (*logSetOutputFunction)(LogOutputFunction callback, void* userdata) = nullptr;
    int (*initSubSystem)(std::uint32_t flags) = nullptr;
    void (*quitSubSystem)(std::uint32_t flags) = nullptr;
    AudioDeviceId (*openAudioDevice)(const char* device, int isCapture, const AudioSpec* desired,
                                     AudioSpec* obtained, int allowedChanges) = nullptr;
    void (*pauseAudioDevice)(AudioDeviceId device, int pauseOn) = nullptr;
    void (*closeAudioDevice)(AudioDeviceId device) = nullptr;
    void (*quit)() = nullptr;

    // False, with nothing left loaded, when the library or one of its
    // functions is missing.
    bool load(const char* libraryName);
};

}  // namespace trelk::sdl
