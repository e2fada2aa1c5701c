#pragma once

#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/time.h"
#include "engine/math/matrix4.h"
#include "engine/mixer/mixer.h"
#include "engine/task_system/task.h"

namespace vx::audio {

// The front through which any thread drives the mixer: each operation is queued, in call order, on
// the task worker named by the mixer's affinity, behind the calls of every other front of that
// worker. Without task workers, or when called on that worker, a call runs before the method
// returns. Every queued call holds the mixer (and a sound it is given) until it has run, so a
// front released with calls still queued lets them run first; the mixer's last release then
// closes it on its worker.
class MixerAsync : public shared_object {
public:
	// Drives the mixer (not null) from the worker of that index: the mixer's later calls, updates
	// and deletion all follow it, whichever front queues them.
	explicit MixerAsync(Mixer *mixer, task_affinity affinity = 1);
	~MixerAsync() override;

	Mixer *GetMixer() const { return mixer.get(); }

	future<bool> Open();
	future<void> Close();
	future<float> GetMasterVolume();
	void SetMasterVolume(float volume);
	// The default state is the mixer's default at the moment of the call.
	future<MixerChannel> Start(Sound *sound, MixerChannelState state = Mixer::default_channel_state);
	future<MixerChannel> Stream(const char *path, MixerChannelState state = Mixer::default_channel_state);
	void SetChannelStreamDataTransform(MixerChannel channel, const Matrix4 &transform);
	void FlushChannelBuffers(MixerChannel channel);
	future<MixerPlayState> GetPlayState(MixerChannel channel);
	future<MixerChannelState> GetChannelState(MixerChannel channel);
	void SetChannelState(MixerChannel channel, MixerChannelState state);
	future<time> GetChannelPosition(MixerChannel channel);
	void Stop(MixerChannel channel);
	void Pause(MixerChannel channel);
	void Resume(MixerChannel channel);
	void StopAll();
	void SeekStream(MixerChannel channel, time position);
	void SetStreamLoopPoint(MixerChannel channel, time position);
	future<Matrix4> GetListener();
	void SetListener(const Matrix4 &listener);
	// Runs at once on this thread: the mixer opens the file here and queues its decoding on its
	// worker. Null when no codec reads the file.
	sSound LoadSound(const char *path);
	void FreeSound(Sound *sound);

private:
	template <class R, class F> future<R> Queue(F f);
	template <class F> void Post(F f);

	shared_ptr<Mixer> mixer;
};

using sMixerAsync = shared_ptr<MixerAsync>;

} // namespace vx::audio
