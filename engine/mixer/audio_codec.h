#pragma once

// What the engine and every audio codec plug-in share; see audio_data.h for the rule on the order
// of the virtual operations.

#include "engine/mixer/audio_data.h"

namespace vx {

// A sound file format, implemented by plug-ins. The registry owns its codecs and deletes them.
class IAudioCodec {
public:
	virtual ~IAudioCodec() = default;
	// Matched byte for byte by AudioIO::Open's filter.
	virtual const char *GetName() const = 0;
	// A new, opened data for the file, not referenced yet; null when this codec cannot read it.
	virtual AudioData *Open(const char *path) = 0;
	// The extensions the codec reads, separated by commas, e.g. "wav,ogg".
	virtual const char *GetSupportedExt() const = 0;
};

} // namespace vx
