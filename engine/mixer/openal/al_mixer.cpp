#include "engine/mixer/openal/al_mixer.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/mixer/openal/al_sound.h"
#include "engine/mixer/openal/al_stream.h"
#include "engine/mixer/openal/library_openal.h"
#include "engine/task_system/task_call.h"
#include "engine/task_system/task_system.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace vx::audio {
namespace {

using held_lock = std::lock_guard<critical_section>;

// The engine's world is left-handed (x right, y up, z forward), OpenAL's right-handed (a listener
// looks down -z): a point or direction crosses with its z negated, both ways. So the identity
// listener is OpenAL's default one, and a sound on a listener's x axis is heard on its right.
Vector3 ToOpenAL(const Vector3 &v) { return Vector3(v.x, v.y, -v.z); }

// Frames beyond this size are refused: one frame is read into memory at a time.
constexpr uint64_t max_stream_frame_size = uint64_t(1) << 28;

} // namespace

ALMixer::ALMixer() = default;

ALMixer::~ALMixer() {
	held_lock held(lock);
	streams.clear();
	stream_on.fill(nullptr);
}

bool ALMixer::Open() {
	{
		held_lock held(lock);
		// A second open would leak the device and leave a second timer on this mixer.
		if (device)
			return true;
		eax = false;
		ALCdevice *opened = Al().alcOpenDevice(nullptr);
		if (!opened)
			opened = Al().alcOpenDevice("Generic Software");
		if (!opened) {
			error("OpenAL intialization failed");
			return false;
		}
		device = opened;
		ALCint rate = 0;
		Al().alcGetIntegerv(opened, ALC_FREQUENCY, 1, &rate);
		frequency = rate;
		debug(format("OpenAL ready on device '%1' - @%2hz")
		          .arg(Al().alcGetString(opened, ALC_DEVICE_SPECIFIER))
		          .arg(int(frequency))
		          .c_str());
		ALCcontext *made = Al().alcCreateContext(opened, nullptr);
		Al().alcMakeContextCurrent(made);
		context = made;
		eax = Al().alIsExtensionPresent("EAX2.0") == AL_TRUE;
		if (eax)
			debug("Audio device supports EAX2.0");
		sources.fill(0);
		Al().alGenSources(ALsizei(max_channel), sources.data());
	}
	// Outside the lock: the timer thread holds its own lock while a tick runs an update.
	update_timer = StartMixerUpdateTimer(this);
	SetMasterVolume(1.0f);
	return true;
}

void ALMixer::Close() {
	// Before the lock: removing the timer waits for a tick in progress, which may be updating.
	if (update_timer) {
		StopMixerUpdateTimer(update_timer);
		update_timer = nullptr;
	}
	held_lock held(lock);
	streams.clear();
	stream_on.fill(nullptr);
	if (context) {
		debug("OpenAL context destroyed");
		Al().alDeleteSources(ALsizei(max_channel), sources.data());
		sources.fill(0);
		Al().alcMakeContextCurrent(nullptr);
		Al().alcDestroyContext(static_cast<ALCcontext *>(context));
		context = nullptr;
	}
	if (device) {
		Al().alcCloseDevice(static_cast<ALCdevice *>(device));
		device = nullptr;
	}
	eax = false;
}

bool ALMixer::IsOpen() {
	held_lock held(lock);
	return context != nullptr;
}

uint32_t ALMixer::GetSource(MixerChannel channel) {
	held_lock held(lock);
	return IsValid(channel) ? sources[channel] : 0;
}

float ALMixer::GetMasterVolume() {
	ALfloat volume = 0;
	Al().alGetListenerf(AL_GAIN, &volume);
	return volume;
}

void ALMixer::SetMasterVolume(float volume) {
	// Written so that NaN gives the floor too.
	Al().alListenerf(AL_GAIN, volume > 0.01f ? volume : 0.01f);
}

MixerChannel ALMixer::AllocateChannel(MixerPriority priority) {
	held_lock held(lock);
	if (!context)
		return ChannelError;
	MixerChannel best = ChannelError;
	int limit = priority;
	for (uint32_t i = 0; i < max_channel; ++i) {
		if (stream_on[i])
			continue;
		ALint state = AL_STOPPED;
		Al().alGetSourcei(sources[i], AL_SOURCE_STATE, &state);
		if (state != AL_INITIAL && state != AL_STOPPED) {
			// Busy: the last of the lowest priorities not above the request.
			if (channel_states[i].priority <= limit) {
				best = MixerChannel(i);
				limit = channel_states[i].priority;
			}
			continue;
		}
		best = MixerChannel(i);
		break;
	}
	// A busy channel is handed over silent too: OpenAL refuses a new buffer on a playing source.
	if (best != ChannelError) {
		Al().alSourceStop(sources[best]);
		Al().alSourcei(sources[best], AL_BUFFER, 0);
	}
	return best;
}

MixerChannel ALMixer::Start(Sound *sound, MixerChannelState state) {
	if (!sound)
		return ChannelError;
	if (!sound->IsReady()) {
		warn(format("Sound '%1' is not ready").arg(sound->GetName()).c_str());
		return ChannelError;
	}
	const auto *al_sound = dynamic_cast<ALSound *>(sound);
	// Held from the allocation to the play, so that no other call takes the channel meanwhile.
	held_lock held(lock);
	const MixerChannel channel = AllocateChannel(state.priority);
	if (channel == ChannelError)
		return ChannelError;
	SetChannelState(channel, state);
	Al().alSourcei(sources[channel], AL_BUFFER, ALint(al_sound ? al_sound->buffer.load() : 0));
	Al().alSourcePlay(sources[channel]);
	return channel;
}

MixerChannel ALMixer::StreamData(AudioData *data, MixerChannelState state) {
	if (!data)
		return ChannelError;
	const AudioFormat &audio = data->GetFormat();
	const int32_t al_format = GetALFormat(audio);
	const uint64_t frame_size = data->GetFrameSize();
	if (audio.GetEncoding() != AudioFormat::PCM || al_format == no_al_format || audio.GetFrequency() == 0 ||
	    audio.GetFrequency() > uint32_t(INT32_MAX) || frame_size == 0 || frame_size > max_stream_frame_size) {
		error(format("Cannot stream audio data of encoding %1, %2 channel(s) of %3 bits at %4 Hz in frames of %5 "
		             "bytes: OpenAL cannot play it")
		          .arg(int(audio.GetEncoding()))
		          .arg(int(audio.GetChannels()))
		          .arg(int(audio.GetResolution()))
		          .arg(std::to_string(audio.GetFrequency()).c_str())
		          .arg(std::to_string(frame_size).c_str())
		          .c_str());
		return ChannelError;
	}
	auto stream = std::make_unique<ALStream>(data, al_format);
	if (!stream->IsUsable()) {
		error(format("No memory for a stream frame of %1 bytes").arg(std::to_string(frame_size).c_str()).c_str());
		return ChannelError;
	}
	held_lock held(lock);
	const MixerChannel channel = AllocateChannel(state.priority);
	if (channel == ChannelError)
		return ChannelError;
	// Not listed yet: the loop mode goes to the source, from where the stream takes it.
	SetChannelState(channel, state);
	stream->Attach(channel, sources[channel]);
	stream_on[channel] = stream.get();
	streams.push_back(std::move(stream));
	return channel;
}

MixerPlayState ALMixer::GetPlayState(MixerChannel channel) {
	if (!IsValid(channel))
		return MixerStateInvalidChannel;
	held_lock held(lock);
	ALint state = AL_STOPPED;
	Al().alGetSourcei(sources[channel], AL_SOURCE_STATE, &state);
	if (state == AL_PAUSED)
		return MixerPaused;
	if (ALStream *stream = stream_on[channel]) {
		// Between refills a stream's source may have run dry: it still plays.
		if (stream->paused)
			return MixerPaused;
		return stream->ended ? MixerStopped : MixerPlaying;
	}
	return state == AL_PLAYING ? MixerPlaying : MixerStopped;
}

MixerChannelState ALMixer::GetChannelState(MixerChannel channel) {
	if (!IsValid(channel))
		return MixerChannelState();
	held_lock held(lock);
	MixerChannelState &state = channel_states[channel];
	const ALuint source = sources[channel];
	Al().alGetSourcef(source, AL_PITCH, &state.pitch);
	Al().alGetSourcef(source, AL_GAIN, &state.volume);
	state.panning = 0;
	ALint looping = 0;
	Al().alGetSourcei(source, AL_LOOPING, &looping);
	// A stream loops by itself, its source never does.
	const ALStream *stream = stream_on[channel];
	state.loop_mode = (stream ? stream->loop : looping != 0) ? MixerRepeat : MixerNoLoop;
	Al().alGetSource3f(source, AL_POSITION, &state.position.x, &state.position.y, &state.position.z);
	Al().alGetSource3f(source, AL_VELOCITY, &state.velocity.x, &state.velocity.y, &state.velocity.z);
	state.position = ToOpenAL(state.position);
	state.velocity = ToOpenAL(state.velocity);
	return state;
}

void ALMixer::SetChannelState(MixerChannel channel, MixerChannelState state) {
	if (!IsValid(channel))
		return;
	held_lock held(lock);
	const ALuint source = sources[channel];
	Al().alSourcef(source, AL_PITCH, state.pitch);
	Al().alSourcef(source, AL_GAIN, state.volume);
	if (ALStream *stream = stream_on[channel])
		stream->loop = state.loop_mode == MixerRepeat;
	else
		Al().alSourcei(source, AL_LOOPING, state.loop_mode == MixerRepeat ? 1 : 0);
	const Vector3 position = ToOpenAL(state.position), velocity = ToOpenAL(state.velocity);
	Al().alSource3f(source, AL_POSITION, position.x, position.y, position.z);
	Al().alSource3f(source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
	// Panning is kept with the state; OpenAL places sources by position only.
	channel_states[channel] = state;
}

time ALMixer::GetChannelPosition(MixerChannel channel) {
	if (!IsValid(channel))
		return time();
	held_lock held(lock);
	if (ALStream *stream = stream_on[channel])
		return stream->GetPosition();
	return time(-1, 0);
}

void ALMixer::SetChannelStreamDataTransform(MixerChannel channel, const Matrix4 &transform) {
	held_lock held(lock);
	if (ALStream *stream = FindStream(channel))
		stream->data->SetTransform(transform);
}

void ALMixer::FlushChannelBuffers(MixerChannel channel) {
	if (!IsValid(channel))
		return;
	held_lock held(lock);
	ALStream *stream = stream_on[channel];
	if (!stream) {
		// A sound's source, once stopped, cannot go back to where it was.
		Al().alSourceStop(sources[channel]);
		return;
	}
	ALint state = AL_STOPPED;
	Al().alGetSourcei(sources[channel], AL_SOURCE_STATE, &state);
	stream->Flush();
	// OpenAL cannot set a source's state: a paused stream stays paused by its own flag, a playing one
	// plays again at the next refill.
	if (state == AL_PAUSED)
		stream->paused = true;
}

void ALMixer::DestroyStream(MixerChannel channel) {
	ALStream *stream = stream_on[channel];
	if (!stream)
		return;
	stream_on[channel] = nullptr;
	streams.erase(std::find_if(streams.begin(), streams.end(), [stream](const auto &s) { return s.get() == stream; }));
}

void ALMixer::Stop(MixerChannel channel) {
	if (!IsValid(channel))
		return;
	held_lock held(lock);
	DestroyStream(channel);
	Al().alSourceStop(sources[channel]);
}

void ALMixer::Pause(MixerChannel channel) {
	if (!IsValid(channel))
		return;
	held_lock held(lock);
	// Flagged too: a stream whose source ran dry would otherwise start again at the next refill.
	if (ALStream *stream = stream_on[channel])
		stream->paused = true;
	Al().alSourcePause(sources[channel]);
}

void ALMixer::Resume(MixerChannel channel) {
	if (!IsValid(channel))
		return;
	held_lock held(lock);
	if (ALStream *stream = stream_on[channel])
		stream->Resume();
	else
		Al().alSourcePlay(sources[channel]);
}

void ALMixer::StopAll() {
	for (uint32_t channel = 0; channel < max_channel; ++channel)
		Stop(MixerChannel(channel));
}

void ALMixer::SeekStream(MixerChannel channel, time position) {
	held_lock held(lock);
	ALStream *stream = FindStream(channel);
	if (!stream) {
		warn(format("SeekStream failed, no stream on channel %1").arg(channel).c_str());
		return;
	}
	std::lock_guard<critical_section> ring(stream->stream_lock);
	// What is queued plays out; the position counts from the new time at once.
	stream->data->Seek(position);
	std::fill(std::begin(stream->timestamps), std::end(stream->timestamps), position);
}

void ALMixer::SetStreamLoopPoint(MixerChannel channel, time position) {
	held_lock held(lock);
	ALStream *stream = FindStream(channel);
	if (!stream) {
		warn(format("SetStreamLoopPoint failed, no stream on channel %1").arg(channel).c_str());
		return;
	}
	std::lock_guard<critical_section> ring(stream->stream_lock);
	stream->loop = true;
	stream->loop_point = position;
}

Matrix4 ALMixer::GetListener() { return Matrix4::Identity; }

void ALMixer::SetListener(const Matrix4 &listener) {
	const Vector3 position = ToOpenAL(listener.GetTranslation());
	Al().alListener3f(AL_POSITION, position.x, position.y, position.z);
	const Vector3 at = ToOpenAL(listener.GetZ()), up = ToOpenAL(listener.GetY());
	const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
	Al().alListenerfv(AL_ORIENTATION, orientation);
}

sSound ALMixer::LoadSoundData(AudioData *data, const char *name) {
	shared_ptr<ALSound> sound(new ALSound(name));
	using load_task = task_static_call2<void, AudioData *, ALSound *>;
	task *loading = new load_task(LoadALSoundTask, data, sound.get(), "load_sound_seq()");
	if (task_system *tasks = GetTaskSystem())
		tasks->queue(loading, nullptr, affinity.load(), 0);
	else {
		shared_ptr<task> held(loading);
		loading->Run();
	}
	return sSound(sound.get());
}

void ALMixer::FreeSound(Sound *sound) {
	auto *al_sound = dynamic_cast<ALSound *>(sound);
	if (!al_sound)
		return;
	ALuint buffer = al_sound->buffer.load();
	if (!buffer)
		return;
	Al().alGetError();
	Al().alDeleteBuffers(1, &buffer);
	// Forgotten once deleted: OpenAL reuses names, and a second free would delete another sound's.
	if (Al().alGetError() == AL_NO_ERROR)
		al_sound->buffer = 0;
}

void ALMixer::Update() {
	held_lock held(lock);
	for (size_t i = 0; i < streams.size();) {
		ALStream *stream = streams[i].get();
		// An ended stream stays until its last buffer has played.
		if (!stream->Refill() && stream->IsDrained()) {
			stream_on[stream->channel] = nullptr;
			streams.erase(streams.begin() + ptrdiff_t(i));
			continue;
		}
		++i;
	}
}

} // namespace vx::audio
