#include "engine/mixer/mixer.h"

#include "engine/foundation/assert.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/foundation/timer_thread.h"
#include "engine/mixer/audio_io.h"
#include "engine/task_system/call_task.h"

namespace vx::audio {

std::atomic<Mixer *> g_mixer{nullptr};

MixerChannelState Mixer::default_channel_state;
MixerChannelState Mixer::repeat_channel_state(default_priority, 1.0f, MixerRepeat);

Mixer::Mixer() {
	// A second mixer breaks the single-instance rule: reported, and it becomes the process's mixer.
	if (g_mixer.exchange(this) != nullptr)
		AssertFailed(__FILE__, __LINE__, "vx::audio::Mixer::Mixer", "g_mixer == nullptr", nullptr);
}

Mixer::~Mixer() {
	debug("Deleting mixer");
	// A mixer that replaced this one stays the process's mixer.
	Mixer *self = this;
	if (!g_mixer.compare_exchange_strong(self, nullptr) && self == nullptr)
		AssertFailed(__FILE__, __LINE__, "vx::audio::Mixer::~Mixer", "g_mixer != nullptr", nullptr);
}

void Mixer::delete_shared() {
	// Removing the timer waits for a tick in progress: no update is queued after the deletion.
	if (update_timer) {
		StopMixerUpdateTimer(update_timer);
		update_timer = nullptr;
	}
	// The mixer is passed as a plain pointer: its count is spent.
	QueueCall([mixer = this] { CloseAndDeleteMixer(mixer); }, affinity.load());
}

void CloseAndDeleteMixer(Mixer *mixer) {
	mixer->Close();
	delete mixer;
}

sSound Mixer::LoadSound(const char *path) {
	AudioIO *codecs = GetAudioIO();
	shared_ptr<AudioData> data(codecs ? codecs->Open(path) : nullptr);
	if (!data) {
		error(format("Unsupported audio format '%1'").arg(path).c_str());
		return nullptr;
	}
	return LoadSoundData(data, path);
}

MixerChannel Mixer::Stream(const char *path, MixerChannelState state) {
	AudioIO *codecs = GetAudioIO();
	// Held for the call: when no channel takes the data, this releases it and its file.
	shared_ptr<AudioData> data(codecs ? codecs->Open(path) : nullptr);
	if (!data)
		return ChannelError;
	return StreamData(data, state);
}

// The timer holds the mixer by a weak reference: a tick takes a counted one only from a mixer that
// somebody holds, never from one whose last release is under way.
void MixerUpdateTick(const weak_ptr<Mixer> &target) {
	shared_ptr<Mixer> mixer = target.lock();
	if (!mixer)
		return;
	const int affinity = mixer->affinity.load();
	QueueCall([mixer = std::move(mixer)] { mixer->Update(); }, affinity);
}

void *StartMixerUpdateTimer(Mixer *mixer) {
	timer_thread *timer = GetTimerThread();
	if (!timer || !mixer)
		return nullptr;
	using call_type = basic_static_call<void, type_list<const weak_ptr<Mixer> &>, type_list<weak_ptr<Mixer>>>;
	return timer->AddPeriodicTimer(new call_type(MixerUpdateTick, weak_ptr<Mixer>(mixer)), mixer_update_period_ms);
}

void StopMixerUpdateTimer(void *handle) {
	if (timer_thread *timer = GetTimerThread(); timer && handle)
		timer->RemoveTimer(handle);
}

} // namespace vx::audio
