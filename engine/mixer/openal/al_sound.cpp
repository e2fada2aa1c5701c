/*
 * Fills a sound's OpenAL buffer from audio data and hands the buffer back when the sound dies. The
 * loading task sets ready on every path, so a failed sound is ready too, with buffer 0.
 */
#include "engine/mixer/openal/al_sound.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/mixer/extract_audio_data.h"
#include "engine/mixer/openal/al_mixer.h"
#include "engine/mixer/openal/al_stream.h"
#include "engine/mixer/openal/library_openal.h"

namespace vx::audio {

ALSound::~ALSound() {
	// The mixer is known only weakly: if it is already gone, nothing is released.
	if (const uint32_t name = buffer.load())
		if (const shared_ptr<ALMixer> owner = mixer.lock())
			owner->ReleaseBuffer(name, device_epoch, GetName());
}

void LoadALSoundTask(AudioData *data, ALSound *sound) {
	if (!data) {
		error(format("No audio data to load sound '%1' from").arg(sound->GetName()).c_str());
		sound->ready.exchange(1);
		return;
	}
	const AudioFormat &audio = data->GetFormat();
	if (audio.GetEncoding() != AudioFormat::PCM) {
		error(format("OpenAL mixer only supports PCM sound and '%1' cannot be decoded to PCM")
		          .arg(sound->GetName())
		          .c_str());
		sound->ready.exchange(1);
		return;
	}
	const int32_t al_format = GetALFormat(audio);
	// For example, 24-bit stereo PCM ends here: only 8 or 16 bits, mono or stereo, have a format.
	if (al_format == no_al_format) {
		error(format("Unsupported PCM format while loading sound '%1'").arg(sound->GetName()).c_str());
		sound->ready.exchange(1);
		return;
	}
	ByteArray bytes;
	const uint64_t size = ExtractAudioData(data, bytes);

	// Clears any earlier error, so that the check below judges alGenBuffers alone.
	Al().alGetError();
	ALuint buffer = 0;
	Al().alGenBuffers(1, &buffer);
	if (Al().alGetError() != AL_NO_ERROR) {
		error("Failed to generate sound buffer");
		sound->ready.exchange(1);
		return;
	}
	sound->size = size;
	Al().alBufferData(buffer, al_format, bytes.data(), ALsizei(size), ALsizei(audio.GetFrequency()));
	// Stored before ready, since Start reads the buffer once it sees the sound ready.
	sound->buffer = buffer;
	sound->ready.exchange(1);
}

} // namespace vx::audio
