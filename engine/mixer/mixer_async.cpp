/*
 * Turns calls on the front into closures that run on the mixer's worker. Calls with a result go
 * through Queue and come back as a future; the others go through Post and report nothing, not even
 * a failure. Arguments are captured by value, because the caller's may be gone when the closure
 * runs. LoadSound alone bypasses the queue and calls the mixer directly.
 */
#include "engine/mixer/mixer_async.h"

#include "engine/foundation/string.h"
#include "engine/task_system/worker_front.h"

#include <utility>

namespace vx::audio {

// The closures capture the mixer as a bare pointer, so the handle passed beside them is what keeps
// it alive until they run.
template <class R, class F> future<R> MixerAsync::Queue(F f) {
	return worker_front<Mixer>::Queue<R>(mixer, std::move(f));
}

template <class F> void MixerAsync::Post(F f) { worker_front<Mixer>::Post(mixer, std::move(f)); }

// The body reads the parameter, which hides the member of the same name; a null mixer would be
// dereferenced here.
MixerAsync::MixerAsync(Mixer *mixer, task_affinity affinity) : mixer(mixer) { mixer->affinity.store(affinity); }

MixerAsync::~MixerAsync() = default;

future<bool> MixerAsync::Open() {
	return Queue<bool>([m = mixer.get()] { return m->Open(); });
}

future<void> MixerAsync::Close() {
	return Queue<void>([m = mixer.get()] { m->Close(); });
}

future<float> MixerAsync::GetMasterVolume() {
	return Queue<float>([m = mixer.get()] { return m->GetMasterVolume(); });
}

// A later GetMasterVolume reads what the mixer kept, not what was asked: on OpenAL, 0 is raised to
// the floor and reads back as 0.01.
void MixerAsync::SetMasterVolume(float volume) {
	Post([m = mixer.get(), volume] { m->SetMasterVolume(volume); });
}

future<MixerChannel> MixerAsync::Start(Sound *sound, MixerChannelState state) {
	// The handle keeps the sound alive even if the caller drops its own before the worker starts
	// it.
	return Queue<MixerChannel>([m = mixer.get(), s = sSound(sound), state] { return m->Start(s.get(), state); });
}

future<MixerChannel> MixerAsync::Stream(const char *path, MixerChannelState state) {
	// The text is copied, since the caller's buffer need not outlive this call.
	return Queue<MixerChannel>([m = mixer.get(), p = string(path), state] { return m->Stream(p.c_str(), state); });
}

void MixerAsync::SetChannelStreamDataTransform(MixerChannel channel, const Matrix4 &transform) {
	Post([m = mixer.get(), channel, transform] { m->SetChannelStreamDataTransform(channel, transform); });
}

void MixerAsync::FlushChannelBuffers(MixerChannel channel) {
	Post([m = mixer.get(), channel] { m->FlushChannelBuffers(channel); });
}

// The answer dates from when the worker runs the call, so it reflects a Stop or Pause posted
// before it from the same thread.
future<MixerPlayState> MixerAsync::GetPlayState(MixerChannel channel) {
	return Queue<MixerPlayState>([m = mixer.get(), channel] { return m->GetPlayState(channel); });
}

future<MixerChannelState> MixerAsync::GetChannelState(MixerChannel channel) {
	return Queue<MixerChannelState>([m = mixer.get(), channel] { return m->GetChannelState(channel); });
}

void MixerAsync::SetChannelState(MixerChannel channel, MixerChannelState state) {
	Post([m = mixer.get(), channel, state] { m->SetChannelState(channel, state); });
}

// On OpenAL, a valid channel without a stream gives time(-1, 0), an invalid one time().
future<time> MixerAsync::GetChannelPosition(MixerChannel channel) {
	return Queue<time>([m = mixer.get(), channel] { return m->GetChannelPosition(channel); });
}

void MixerAsync::Stop(MixerChannel channel) {
	Post([m = mixer.get(), channel] { m->Stop(channel); });
}

void MixerAsync::Pause(MixerChannel channel) {
	Post([m = mixer.get(), channel] { m->Pause(channel); });
}

void MixerAsync::Resume(MixerChannel channel) {
	Post([m = mixer.get(), channel] { m->Resume(channel); });
}

void MixerAsync::StopAll() {
	Post([m = mixer.get()] { m->StopAll(); });
}

void MixerAsync::SeekStream(MixerChannel channel, time position) {
	Post([m = mixer.get(), channel, position] { m->SeekStream(channel, position); });
}

// On OpenAL this also turns the stream's looping on.
void MixerAsync::SetStreamLoopPoint(MixerChannel channel, time position) {
	Post([m = mixer.get(), channel, position] { m->SetStreamLoopPoint(channel, position); });
}

future<Matrix4> MixerAsync::GetListener() {
	return Queue<Matrix4>([m = mixer.get()] { return m->GetListener(); });
}

void MixerAsync::SetListener(const Matrix4 &listener) {
	Post([m = mixer.get(), listener] { m->SetListener(listener); });
}

sSound MixerAsync::LoadSound(const char *path) { return mixer->LoadSound(path); }

void MixerAsync::FreeSound(Sound *sound) {
	Post([m = mixer.get(), s = sSound(sound)] { m->FreeSound(s.get()); });
}

} // namespace vx::audio
