#pragma once
// Starts and stops one SDL subsystem (audio or joystick) for the platform
// backends. SDL's video is never started: the windows are Qt's.
#include <cstdint>

namespace quib {

// SDL_InitSubSystem with the program's own main and signal handling left
// alone (SDL would otherwise swallow SIGINT and SIGTERM). False when SDL
// could not start it.
bool StartSdlSubsystem(uint32_t flags);
void StopSdlSubsystem(uint32_t flags);

// Marks the calling thread as one that calls SDL. SDL keeps per-thread data
// (its error text) for every such thread but frees it by itself only for the
// threads it made; this frees it when a thread of ours ends.
void UsingSdlOnThisThread();

} // namespace quib
