#pragma once

// SDL is loaded when the first window, input device or GL context needs it, not at exec: Debian's
// SDL brings in X11, Wayland and the sound stacks, which a script that opens no window never uses.
// Only the platform files include this header.
#include <SDL2/SDL.h>

namespace vx {

// The SDL entry points the engine calls; each member is named as the function without its prefix.
#define VX_SDL_ENTRY_POINTS(X)                                                                                         \
	X(CreateWindow)                                                                                                    \
	X(CreateWindowFrom)                                                                                                \
	X(DestroyWindow)                                                                                                   \
	X(GL_CreateContext)                                                                                                \
	X(GL_DeleteContext)                                                                                                \
	X(GL_GetCurrentContext)                                                                                            \
	X(GL_GetCurrentWindow)                                                                                             \
	X(GL_GetDrawableSize)                                                                                              \
	X(GL_LoadLibrary)                                                                                                  \
	X(GL_MakeCurrent)                                                                                                  \
	X(GL_SetAttribute)                                                                                                 \
	X(GL_SetSwapInterval)                                                                                              \
	X(GL_SwapWindow)                                                                                                   \
	X(GameControllerClose)                                                                                             \
	X(GameControllerGetAttached)                                                                                       \
	X(GameControllerGetAxis)                                                                                           \
	X(GameControllerGetButton)                                                                                         \
	X(GameControllerOpen)                                                                                              \
	X(GameControllerRumble)                                                                                            \
	X(GameControllerUpdate)                                                                                            \
	X(GetClipboardText)                                                                                                \
	X(GetError)                                                                                                        \
	X(GetScancodeFromKey)                                                                                              \
	X(GetTicks64)                                                                                                      \
	X(GetWindowFromID)                                                                                                 \
	X(GetWindowSize)                                                                                                   \
	X(HapticClose)                                                                                                     \
	X(HapticNewEffect)                                                                                                 \
	X(HapticOpenFromJoystick)                                                                                          \
	X(HapticRunEffect)                                                                                                 \
	X(HapticSetAutocenter)                                                                                             \
	X(HapticUpdateEffect)                                                                                              \
	X(InitSubSystem)                                                                                                   \
	X(IsGameController)                                                                                                \
	X(JoystickClose)                                                                                                   \
	X(JoystickGetAttached)                                                                                             \
	X(JoystickGetAxis)                                                                                                 \
	X(JoystickGetButton)                                                                                               \
	X(JoystickGetDeviceInstanceID)                                                                                     \
	X(JoystickGetHat)                                                                                                  \
	X(JoystickNameForIndex)                                                                                            \
	X(JoystickNumAxes)                                                                                                 \
	X(JoystickNumButtons)                                                                                              \
	X(JoystickNumHats)                                                                                                 \
	X(JoystickOpen)                                                                                                    \
	X(NumJoysticks)                                                                                                    \
	X(PeepEvents)                                                                                                      \
	X(PumpEvents)                                                                                                      \
	X(QuitSubSystem)                                                                                                   \
	X(SetClipboardText)                                                                                                \
	X(SetHint)                                                                                                         \
	X(SetWindowDisplayMode)                                                                                            \
	X(SetWindowTitle)                                                                                                  \
	X(ShowCursor)                                                                                                      \
	X(free)                                                                                                            \
	X(WasInit)

struct SdlLibrary {
#define VX_SDL_ENTRY_POINT(name) decltype(&::SDL_##name) name = nullptr;
	VX_SDL_ENTRY_POINTS(VX_SDL_ENTRY_POINT)
#undef VX_SDL_ENTRY_POINT
};

// Loads SDL once and fills its entry points; false when it cannot be loaded (logged once).
bool LoadSdl();

// True once SDL's entry points are filled. SDL loaded by another part of the process (a plug-in
// or a test linked against it) is taken up here, so that its windows and events are seen.
bool SdlLoaded();

// The entry points: call only after LoadSdl or SdlLoaded answered true, or on an SDL object the
// engine holds (a window, a context, a device), which exists only once SDL is loaded.
const SdlLibrary &Sdl();

} // namespace vx
