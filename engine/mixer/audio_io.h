#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/mixer/audio_codec.h"

namespace vx {

// A registry of audio codecs in the order they were added; it owns them. The process has one,
// filled by the codec plug-ins as scripts load them. No lock: codecs are added only while plug-ins
// load, and the lookups only read.
class AudioIO {
public:
	AudioIO() = default;
	AudioIO(const AudioIO &) = delete;
	AudioIO &operator=(const AudioIO &) = delete;

	// The data of the first codec (named codec_name, when given, compared exactly) that opens the
	// file; null when none does. The data comes back without a reference: the caller takes the first.
	AudioData *Open(const char *path, const char *codec_name = nullptr);
	// Every codec's extensions once, in first-seen order, joined with ",".
	string GetSupportedExt() const;

	auto_vector<IAudioCodec *> codecs;
};

// Set by start-up; null before.
AudioIO *GetAudioIO();
void SetAudioIO(AudioIO *object);

} // namespace vx
