#pragma once

#include "engine/mixer/audio_codec.h"

namespace vx {

// The codec named "SNDFILE": the sound files libsndfile reads (WAV, Ogg Vorbis and Opus, FLAC, AIFF,
// AU, CAF, W64, MP3...), whatever the path's extension. Keeps no state: any number of threads may
// open files at once, each data then used by one thread at a time.
class SndfileAudioCodec : public IAudioCodec {
public:
	const char *GetName() const override { return "SNDFILE"; }
	AudioData *Open(const char *path) override;
	const char *GetSupportedExt() const override { return "wav,ogg,oga,opus,flac,aif,aiff,aifc,au,snd,caf,w64,mp3"; }
};

} // namespace vx
