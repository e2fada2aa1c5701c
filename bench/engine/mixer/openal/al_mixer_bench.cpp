/*
 * Times stream refills, idle updates and start/stop pairs through the mixer, and sets plain OpenAL
 * calls beside the first and the last of these. Every benchmark goes through Output(), which opens
 * one mixer on first use and keeps it for the rest of the program. Because that mixer is shared,
 * each benchmark stops or deletes what it started before it returns, or its channels would load
 * the next one. Setup and teardown stay outside the timed loops.
 */
#include "engine/mixer/openal/al_mixer.h"
#include "engine/mixer/openal/al_sound.h"
#include "engine/mixer/openal/al_stream.h"
#include "tests/engine/mixer/openal/openal_output.h"
#include "tests/engine/mixer/openal/tone_data.h"

#include <AL/al.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

// The OpenAL mixer on OpenAL Soft's null output, against the same OpenAL calls made directly.
//   Update: every stream's ring emptied beforehand (outside the timing), so that each Update refills
//   all 32 buffers of 1, 8 and 64 streams (frames of 20 ms of 16-bit stereo at 48 kHz, 3840 bytes);
//   the yardstick unqueues, fills (alBufferData) and queues the same 32 buffers per source and plays.
//   UpdateIdle: an Update with nothing to refill (streams paused).
//   StartStop: Start then Stop with the 63 other channels busy, against alSourcePlay and
//   alSourceStop on one source.
namespace {

using namespace vx::audio;

struct NullOutput {
	NullOutput() {
		folder = vx::test::UseOpenALDrivers("null");
		mixer = new ALMixer;
		opened = mixer->Open();
	}
	~NullOutput() {
		// The destructor body runs before members are destroyed, so without this reset the folder
		// would be removed while the mixer was still alive.
		mixer.reset();
		std::filesystem::remove_all(folder);
	}
	std::filesystem::path folder;
	vx::shared_ptr<ALMixer> mixer;
	bool opened = false;
};

// The static is built on the first call and destroyed at program exit, so repeated runs of a
// benchmark do not pay for opening the device again.
NullOutput &Output() {
	static NullOutput output;
	return output;
}

std::vector<MixerChannel> StartStreams(ALMixer &mixer, int count) {
	std::vector<MixerChannel> channels;
	for (int i = 0; i < count; ++i)
		channels.push_back(
		    mixer.StreamData(vx::shared_ptr<vx::test::ToneData>(new vx::test::ToneData(2, 48000, 16, UINT32_MAX))));
	mixer.Update();
	return channels;
}

void BM_UpdateRefillingEveryBuffer(benchmark::State &state) {
	ALMixer &mixer = *Output().mixer;
	const std::vector<MixerChannel> channels = StartStreams(mixer, int(state.range(0)));
	for (auto _ : state) {
		state.PauseTiming();
		for (MixerChannel channel : channels)
			mixer.FlushChannelBuffers(channel);
		state.ResumeTiming();
		mixer.Update();
	}
	// An item is one buffer: 8 streams count 8 * 32 = 256 per iteration, the same unit as in the
	// direct version.
	state.SetItemsProcessed(state.iterations() * int64_t(channels.size()) * ALStream::ring_size);
	mixer.StopAll();
}
BENCHMARK(BM_UpdateRefillingEveryBuffer)->Arg(1)->Arg(8)->Arg(64)->ArgName("streams");

void BM_DirectRefillOfEveryBuffer(benchmark::State &state) {
	// Called only for its side effect: the al* calls below need a current context, which the mixer
	// sets up.
	Output();
	const int count = int(state.range(0));
	std::vector<ALuint> sources(count);
	std::vector<ALuint> buffers(size_t(count) * ALStream::ring_size);
	alGenSources(count, sources.data());
	alGenBuffers(ALsizei(buffers.size()), buffers.data());
	std::vector<char> frame(3840, 1);
	for (auto _ : state) {
		state.PauseTiming();
		// Stopping a source marks its whole queue as processed, so the count read below covers the
		// full ring. On the first pass nothing is queued yet, the count is 0 and the buffers are
		// simply filled.
		for (ALuint source : sources)
			alSourceStop(source);
		state.ResumeTiming();
		for (int s = 0; s < count; ++s) {
			ALuint *ring = &buffers[size_t(s) * ALStream::ring_size];
			ALint processed = 0;
			alGetSourcei(sources[s], AL_BUFFERS_PROCESSED, &processed);
			// Unqueueing has to come before alBufferData, since OpenAL refuses to refill a buffer
			// that is still queued. Names come back in queue order, so the ring keeps its order.
			for (ALint i = 0; i < processed; ++i)
				alSourceUnqueueBuffers(sources[s], 1, &ring[i]);
			for (uint32_t i = 0; i < ALStream::ring_size; ++i)
				alBufferData(ring[i], AL_FORMAT_STEREO16, frame.data(), ALsizei(frame.size()), 48000);
			alSourceQueueBuffers(sources[s], ALStream::ring_size, ring);
			alSourcePlay(sources[s]);
		}
	}
	state.SetItemsProcessed(state.iterations() * int64_t(count) * ALStream::ring_size);
	// A buffer attached to a source cannot be deleted, and the queue can be cleared only on a
	// source that is not playing or paused; hence stop, detach, delete.
	for (ALuint source : sources) {
		alSourceStop(source);
		alSourcei(source, AL_BUFFER, 0);
	}
	alDeleteSources(count, sources.data());
	alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
}
BENCHMARK(BM_DirectRefillOfEveryBuffer)->Arg(1)->Arg(8)->Arg(64)->ArgName("streams");

void BM_UpdateIdle(benchmark::State &state) {
	ALMixer &mixer = *Output().mixer;
	const std::vector<MixerChannel> channels = StartStreams(mixer, int(state.range(0)));
	for (MixerChannel channel : channels)
		mixer.Pause(channel);
	mixer.Update();
	for (auto _ : state)
		mixer.Update();
	state.SetItemsProcessed(state.iterations() * int64_t(channels.size()));
	mixer.StopAll();
}
BENCHMARK(BM_UpdateIdle)->Arg(1)->Arg(8)->Arg(64)->ArgName("streams");

void BM_StartStopWithEveryChannelBusy(benchmark::State &state) {
	ALMixer &mixer = *Output().mixer;
	sSound sound =
	    mixer.LoadSoundData(vx::shared_ptr<vx::test::ToneData>(new vx::test::ToneData(1, 48000, 16, 50)), "tone");
	const MixerChannelState looping(Mixer::default_priority, 1.0f, MixerRepeat);
	// Looping sounds do not run out, so the load on the channels does not drift during the timing.
	for (uint32_t i = 0; i < ALMixer::max_channel; ++i)
		mixer.Start(sound, looping);
	for (auto _ : state) {
		const MixerChannel channel = mixer.Start(sound, looping);
		mixer.Stop(channel);
	}
	state.SetItemsProcessed(state.iterations() * 2);
	mixer.StopAll();
	mixer.FreeSound(sound);
}
BENCHMARK(BM_StartStopWithEveryChannelBusy);

void BM_DirectPlayStopOnOneSource(benchmark::State &state) {
	Output();
	// 96000 bytes of 16-bit mono are 48000 samples, one second at 48 kHz.
	std::vector<char> samples(96000, 1);
	ALuint source = 0, buffer = 0;
	alGenSources(1, &source);
	alGenBuffers(1, &buffer);
	alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), ALsizei(samples.size()), 48000);
	alSourcei(source, AL_BUFFER, ALint(buffer));
	alSourcei(source, AL_LOOPING, 1);
	for (auto _ : state) {
		alSourcePlay(source);
		alSourceStop(source);
	}
	state.SetItemsProcessed(state.iterations() * 2);
	alSourcei(source, AL_BUFFER, 0);
	alDeleteSources(1, &source);
	alDeleteBuffers(1, &buffer);
}
BENCHMARK(BM_DirectPlayStopOnOneSource);

} // namespace
