#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/mixer/mixer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx::audio {

class ALStream;

// The mixer on OpenAL: one device and context, one source per channel. Sounds are decoded whole
// into one buffer by a task; streams are read frame by frame into a ring of buffers refilled by
// Update. When every channel is busy, a request takes the busy channel of lowest priority not above
// its own (the highest index among equals); stream channels are never taken.
//
// `lock` guards the streams and the channel states; each stream's own lock is taken inside it.
// Its operations may come from the mixer's worker and from a script's thread at once.
class ALMixer : public Mixer {
public:
	static constexpr uint32_t max_channel = 64;

	ALMixer();
	// Ends every stream; the device is closed by Close, which the deferred deletion calls first.
	~ALMixer() override;

	// True at once when already open.
	bool Open() override;
	void Close() override;
	float GetMasterVolume() override;
	void SetMasterVolume(float volume = 1.0f) override;
	MixerChannel Start(Sound *sound, MixerChannelState state = default_channel_state) override;
	// Refuses data that OpenAL cannot play (not PCM, not 8 or 16 bits mono or stereo, no frequency).
	// Nothing plays before the next Update.
	MixerChannel StreamData(AudioData *data, MixerChannelState state = default_channel_state) override;
	MixerPlayState GetPlayState(MixerChannel channel) override;
	MixerChannelState GetChannelState(MixerChannel channel) override;
	void SetChannelState(MixerChannel channel, MixerChannelState state) override;
	time GetChannelPosition(MixerChannel channel) override;
	void SetChannelStreamDataTransform(MixerChannel channel, const Matrix4 &transform) override;
	void FlushChannelBuffers(MixerChannel channel) override;
	void Stop(MixerChannel channel) override;
	void Pause(MixerChannel channel) override;
	void Resume(MixerChannel channel) override;
	void StopAll() override;
	void SeekStream(MixerChannel channel, time position) override;
	void SetStreamLoopPoint(MixerChannel channel, time position) override;
	// The identity: the listener is not kept.
	Matrix4 GetListener() override;
	// The listener at the matrix's translation, looking along its Z axis with Y up.
	void SetListener(const Matrix4 &listener) override;
	sSound LoadSoundData(AudioData *data, const char *name) override;
	// Stops the channels that play the sound, detaches its buffer from them and deletes it; an
	// error line when OpenAL refuses. A sound of a device since closed has no buffer left to free.
	void FreeSound(Sound *sound) override;
	// Also deletes the buffers of sounds let go while a channel still played them, once stopped.
	void Update() override;

	// The buffer of a sound whose last handle went: deleted once no channel plays it (at once when
	// none does, else at an update after the channel stopped). Nothing when the device it was
	// made on has been closed since.
	void ReleaseBuffer(uint32_t buffer, uint32_t device_epoch, const string &sound_name);

	// A channel for a request of that priority, stopped and without buffer; ChannelError when none.
	MixerChannel AllocateChannel(MixerPriority priority);

	// The OpenAL source of a channel while open; 0 otherwise.
	uint32_t GetSource(MixerChannel channel);
	bool IsOpen();

private:
	static bool IsValid(MixerChannel channel) { return uint32_t(channel) < max_channel; }
	ALStream *FindStream(MixerChannel channel) const { return IsValid(channel) ? stream_on[channel] : nullptr; }
	void DestroyStream(MixerChannel channel);
	// Under lock: whether a channel plays or holds paused the buffer; otherwise detaches it from
	// every stopped channel that still names it.
	bool BufferInUse(uint32_t buffer);
	// Under lock: deletes a buffer no channel names any more; false with an error line when
	// OpenAL refuses.
	bool DeleteBuffer(uint32_t buffer, const string &sound_name);

	void *device = nullptr;  // ALCdevice
	void *context = nullptr; // ALCcontext
	int32_t frequency = 0;
	bool eax = false;
	std::array<uint32_t, max_channel> sources = {};
	std::array<MixerChannelState, max_channel> channel_states;
	critical_section lock;
	// In the order they were started, and by channel.
	std::vector<std::unique_ptr<ALStream>> streams;
	std::array<ALStream *, max_channel> stream_on = {};
	// Counts the devices opened: a buffer name is only meaningful on the device that made it.
	uint32_t device_epoch = 0;
	// Buffers of sounds let go while a channel played them.
	struct ReleasedBuffer {
		uint32_t buffer;
		string sound_name;
	};
	std::vector<ReleasedBuffer> released_buffers;
};

} // namespace vx::audio
