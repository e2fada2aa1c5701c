#pragma once

#include "engine/mixer/audio_data.h"
#include "engine/mixer/sound.h"

#include <atomic>
#include <cstdint>

namespace vx::audio {

class ALMixer;

// A sound of the OpenAL mixer: the whole data decoded into one OpenAL buffer by its loading task.
// Its buffer is given back by FreeSound, or once the last handle goes and no channel plays it.
class ALSound : public Sound {
public:
	// Without a mixer, nothing gives its buffer back but FreeSound.
	explicit ALSound(const char *name, ALMixer *mixer = nullptr, uint32_t device_epoch = 0)
	    : Sound(name), mixer(mixer), device_epoch(device_epoch) {}
	~ALSound() override;

	// The mixer that loaded it, and which of that mixer's opened devices holds its buffer.
	const weak_ptr<ALMixer> mixer;
	const uint32_t device_epoch;

	// 0 until loaded, and after a failed load or FreeSound. Written by the loading task before the
	// sound becomes ready.
	std::atomic<uint32_t> buffer{0};
	// The bytes of sample data put into the buffer.
	std::atomic<uint64_t> size{0};
};

// The "load_sound_seq()" task, on the mixer's worker: decodes the data into the sound's buffer. The
// sound becomes ready whatever the outcome.
void LoadALSoundTask(AudioData *data, ALSound *sound);

} // namespace vx::audio
