#pragma once

#include "engine/foundation/vector.h"

namespace vx {

// A sound file format; plug-ins provide them. The registry owns its codecs.
class IAudioCodec {
public:
	virtual ~IAudioCodec() = default;
	virtual const char *GetName() const = 0;
};

// The process's audio codec registry: empty at start-up, filled by plug-ins.
class AudioIO {
public:
	AudioIO() = default;
	AudioIO(const AudioIO &) = delete;
	AudioIO &operator=(const AudioIO &) = delete;

	auto_vector<IAudioCodec *> codecs;
};

// Set by start-up; null before.
AudioIO *GetAudioIO();
void SetAudioIO(AudioIO *object);

} // namespace vx
