/*
 * Opens a shared library at run time and fills a table of function pointers from it, all or none.
 */
#include "console/sound_helper/sdl_audio.h"

#include <dlfcn.h>

namespace trelk::sdl {

namespace {

template <typename Function>
bool bind(void* handle, const char* name, Function& function) {
    // dlsym returns an untyped address and the cast trusts the field's type, so name and field
    // must belong together.
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

}  // namespace

bool AudioLibrary::load(const char* libraryName) {
    // RTLD_NOW resolves the library's own references here, so an unresolvable one fails the load
    // and not a later call.
    handle = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    const bool complete = bind(handle, "SDL_SetHint", setHint) &&
                          bind(handle, "SDL_LogSetOutputFunction", logSetOutputFunction) &&
                          bind(handle, "SDL_InitSubSystem", initSubSystem) &&
                          bind(handle, "SDL_QuitSubSystem", quitSubSystem) &&
                          bind(handle, "SDL_OpenAudioDevice", openAudioDevice) &&
                          bind(handle, "SDL_PauseAudioDevice", pauseAudioDevice) &&
                          bind(handle, "SDL_LockAudioDevice", lockAudioDevice) &&
                          bind(handle, "SDL_UnlockAudioDevice", unlockAudioDevice) &&
                          bind(handle, "SDL_QueueAudio", queueAudio) &&
                          bind(handle, "SDL_GetQueuedAudioSize", getQueuedAudioSize) &&
                          bind(handle, "SDL_ClearQueuedAudio", clearQueuedAudio) &&
                          bind(handle, "SDL_CloseAudioDevice", closeAudioDevice) &&
                          bind(handle, "SDL_Quit", quit);
    // The chain stops at the first missing name with earlier pointers already set; the fresh
    // object clears them, as they would dangle after dlclose.
    if (!complete) {
        ::dlclose(handle);
        *this = AudioLibrary{};
    }
    return complete;
}

}  // namespace trelk::sdl
