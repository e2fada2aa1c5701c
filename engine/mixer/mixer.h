#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/time.h"
#include "engine/math/matrix4.h"
#include "engine/mixer/audio_data.h"
#include "engine/mixer/mixer_channel_state.h"
#include "engine/mixer/sound.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task.h"

#include <atomic>

namespace vx::audio {

// The engine's sound mixer: plays loaded sounds and streams of audio data on numbered channels under
// one listener and one master volume. At most one exists at a time (g_mixer). Its operations are
// meant to run on the task worker named by `affinity`, where its updates and its deletion are
// queued; an implementation guards what it shares with Update by a lock of its own, since scripts
// call it on their thread too.
class Mixer : public shared_object {
public:
	static constexpr MixerPriority default_priority = 63;
	static constexpr MixerChannel ChannelError = -1;
	// The state of every call that omits one, read at the moment of the call: a script that assigns
	// it changes every later default.
	static MixerChannelState default_channel_state;
	static MixerChannelState repeat_channel_state;

	Mixer();
	~Mixer() override;
	// Removes the update timer, then closes and deletes the mixer on its worker (at once when the
	// task system has no workers).
	void delete_shared() override;

	// Opens the audio output and starts the update timer; false on failure.
	virtual bool Open() = 0;
	// Stops the update timer, ends every stream, releases the output.
	virtual void Close() = 0;
	virtual float GetMasterVolume() = 0;
	// Values at or below 0.01 give 0.01.
	virtual void SetMasterVolume(float volume = 1.0f) = 0;
	// ChannelError for a null or not-ready sound, or when no channel can be had.
	virtual MixerChannel Start(Sound *sound, MixerChannelState state = default_channel_state) = 0;
	// The stream holds a reference to the data while it lives. ChannelError for null data or when no
	// channel can be had.
	virtual MixerChannel StreamData(AudioData *data, MixerChannelState state = default_channel_state) = 0;
	virtual MixerPlayState GetPlayState(MixerChannel channel) = 0;
	virtual MixerChannelState GetChannelState(MixerChannel channel) = 0;
	virtual void SetChannelState(MixerChannel channel, MixerChannelState state) = 0;
	// The time of the data a stream channel plays; -1 s without a stream, 0 for an invalid channel.
	virtual time GetChannelPosition(MixerChannel channel) = 0;
	virtual void SetChannelStreamDataTransform(MixerChannel channel, const Matrix4 &transform) = 0;
	// Drops what a stream channel has queued but not played.
	virtual void FlushChannelBuffers(MixerChannel channel) = 0;
	virtual void Stop(MixerChannel channel) = 0;
	virtual void Pause(MixerChannel channel) = 0;
	virtual void Resume(MixerChannel channel) = 0;
	virtual void StopAll() = 0;
	virtual void SeekStream(MixerChannel channel, time position) = 0;
	// Turns looping on for a stream and sets the time it loops back to.
	virtual void SetStreamLoopPoint(MixerChannel channel, time position) = 0;
	virtual Matrix4 GetListener() = 0;
	virtual void SetListener(const Matrix4 &listener) = 0;
	// A sound of that name at once, not ready, into which a task decodes the data.
	virtual sSound LoadSoundData(AudioData *data, const char *name) = 0;
	// Releases the mixer's resources of a sound; nothing for null.
	virtual void FreeSound(Sound *sound) = 0;
	// The periodic work (stream refills), queued on the mixer's worker every 50 ms while open.
	virtual void Update() = 0;

	// The file opened through the process's codec registry, decoded into a sound named by the path;
	// null (with an error) when no codec reads it.
	sSound LoadSound(const char *path);
	// The file opened through the process's codec registry and streamed; ChannelError, silently, when
	// no codec reads it.
	MixerChannel Stream(const char *path, MixerChannelState state = default_channel_state);

	// The task worker of the mixer's operations, updates and deletion; a front may move it. Read
	// afresh at every use.
	std::atomic<task_affinity> affinity{1};
	// The periodic update timer while one runs.
	void *update_timer = nullptr;

	// What the fronts' queued calls need of the mixer (see worker_front).
	int GetTaskAffinity() const { return affinity.load(std::memory_order_relaxed); }
	// The mixer needs nothing bound to the thread its calls run on.
	void EnterBoundWorker() {}
	// Where the calls of the mixer's fronts not yet run went, so that they keep one order.
	bound_calls::route &GetBoundRoute() { return bound_route; }

private:
	bound_calls::route bound_route;
};

// The one mixer, from its construction to its destruction; null when none exists.
extern std::atomic<Mixer *> g_mixer;

// Run on the mixer's worker by the last release: Close, then delete.
void CloseAndDeleteMixer(Mixer *mixer);

// The update timer of an open mixer: every 50 ms the timer thread queues one more Update on the
// mixer's worker (it neither waits for it nor checks whether the last one has run). Each queued
// update holds a reference to the mixer until it has run. Used by an implementation's Open and Close.
void *StartMixerUpdateTimer(Mixer *mixer);
void StopMixerUpdateTimer(void *timer);
// One tick: queues one Update holding a reference, unless nobody holds the mixer (any more).
void MixerUpdateTick(const weak_ptr<Mixer> &mixer);
inline constexpr int mixer_update_period_ms = 50;

} // namespace vx::audio
