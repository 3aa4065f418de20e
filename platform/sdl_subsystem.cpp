/*
 * Wraps SDL start-up, shutdown and per-thread cleanup, quitting SDL entirely once no subsystem is
 * left running.
 */
#include "platform/sdl_subsystem.h"

#include <SDL.h>

namespace quib {

bool StartSdlSubsystem(uint32_t flags) {
    SDL_SetMainReady();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(flags) == 0;
}

void UsingSdlOnThisThread() {
    struct CleanUpAtExit {
        ~CleanUpAtExit() { SDL_TLSCleanup(); }
    };
    // Built on each thread's first call, so its destructor runs SDL_TLSCleanup once when that
    // thread ends.
    thread_local CleanUpAtExit cleanUp;
    (void)cleanUp;
}

void StopSdlSubsystem(uint32_t flags) {
    SDL_QuitSubSystem(flags);
    // Zero only when every subsystem has been quit, so one backend stopping never pulls SDL from
    // under another.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

} // namespace quib
