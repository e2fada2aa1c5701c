#pragma once

// OpenAL Soft is loaded when the first mixer opens or the first sound or stream needs it, not at
// exec: it brings in the sound stacks (ALSA, sndio), which a script that plays nothing never uses.
// Only the OpenAL back end's files include this header.
#include <AL/al.h>
#include <AL/alc.h>

namespace vx::audio {

// The OpenAL entry points the engine calls, each member named as the function.
#define VX_OPENAL_ENTRY_POINTS(X)                                                                                      \
	X(alBufferData)                                                                                                    \
	X(alDeleteBuffers)                                                                                                 \
	X(alDeleteSources)                                                                                                 \
	X(alGenBuffers)                                                                                                    \
	X(alGenSources)                                                                                                    \
	X(alGetError)                                                                                                      \
	X(alGetListenerf)                                                                                                  \
	X(alGetSource3f)                                                                                                   \
	X(alGetSourcef)                                                                                                    \
	X(alGetSourcei)                                                                                                    \
	X(alIsExtensionPresent)                                                                                            \
	X(alListener3f)                                                                                                    \
	X(alListenerf)                                                                                                     \
	X(alListenerfv)                                                                                                    \
	X(alSource3f)                                                                                                      \
	X(alSourcePause)                                                                                                   \
	X(alSourcePlay)                                                                                                    \
	X(alSourceQueueBuffers)                                                                                            \
	X(alSourceRewind)                                                                                                  \
	X(alSourceStop)                                                                                                    \
	X(alSourceUnqueueBuffers)                                                                                          \
	X(alSourcef)                                                                                                       \
	X(alSourcei)                                                                                                       \
	X(alcCloseDevice)                                                                                                  \
	X(alcCreateContext)                                                                                                \
	X(alcDestroyContext)                                                                                               \
	X(alcGetIntegerv)                                                                                                  \
	X(alcGetString)                                                                                                    \
	X(alcMakeContextCurrent)                                                                                           \
	X(alcOpenDevice)

struct OpenAlLibrary {
#define VX_OPENAL_ENTRY_POINT(name) decltype(&::name) name = nullptr;
	VX_OPENAL_ENTRY_POINTS(VX_OPENAL_ENTRY_POINT)
#undef VX_OPENAL_ENTRY_POINT
};

// Loads OpenAL once and fills its entry points; false when it cannot be loaded (logged once).
// Then every entry point does nothing and returns zero: no device opens, no buffer is made.
bool LoadOpenAl();

// The entry points, OpenAL loaded first if it is not yet.
const OpenAlLibrary &Al();

} // namespace vx::audio
