/*
 * Hands the caller a new data object only after its file has opened, and otherwise deletes it.
 */
#include "plugins/sound_codec_sndfile/sndfile_audio_codec.h"

#include "plugins/sound_codec_sndfile/sndfile_audio_data.h"

namespace vx {

AudioData *SndfileAudioCodec::Open(const char *path) {
	if (!path)
		return nullptr;
	auto *data = new SndfileAudioData(path);
	if (data->Open())
		return data;
	delete data;
	return nullptr;
}

} // namespace vx
