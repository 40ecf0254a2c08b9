#pragma once
// The SDL2 audio calls the sound helper makes, typed from SDL's own headers
// and looked up in the library at run time. The helper does not link SDL, so
// that the package only recommends it: where the library is missing the
// helper ends at once and the game plays silent, and the game is started
// without its dozens of libraries on a machine that cannot play a sound.

#include <SDL2/SDL.h>

namespace trelk::sdl {

// The library's entry points, all found or the library is not used at all.
inline constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

struct AudioLibrary {
    void* handle = nullptr;
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_LogSetOutputFunction) logSetOutputFunction = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    decltype(&SDL_LockAudioDevice) lockAudioDevice = nullptr;
    decltype(&SDL_UnlockAudioDevice) unlockAudioDevice = nullptr;
    decltype(&SDL_QueueAudio) queueAudio = nullptr;
    decltype(&SDL_GetQueuedAudioSize) getQueuedAudioSize = nullptr;
    decltype(&SDL_ClearQueuedAudio) clearQueuedAudio = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&SDL_Quit) quit = nullptr;

    // False, with nothing left loaded, when the library or one of its
    // functions is missing.
    bool load(const char* libraryName);
};

}  // namespace trelk::sdl
