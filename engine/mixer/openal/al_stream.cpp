#include "engine/mixer/openal/al_stream.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/mixer/openal/library_openal.h"

#include <mutex>

namespace vx::audio {

int32_t GetALFormat(const AudioFormat &format) {
	if (format.channels == 1 && format.resolution == 8)
		return AL_FORMAT_MONO8;
	if (format.channels == 1 && format.resolution == 16)
		return AL_FORMAT_MONO16;
	if (format.channels == 2 && format.resolution == 8)
		return AL_FORMAT_STEREO8;
	if (format.channels == 2 && format.resolution == 16)
		return AL_FORMAT_STEREO16;
	return no_al_format;
}

time GetStreamPosition(const AudioFormat &format, time oldest, int32_t byte_offset) {
	// 64 bits: neither the rate nor the offset times 1000 fits 32 at every frequency.
	const uint64_t bytes_per_second = uint64_t(format.resolution) * format.channels * format.frequency / 8;
	if (!bytes_per_second || byte_offset < 0)
		return oldest;
	return oldest + time::from_ms(int(uint64_t(byte_offset) * 1000 / bytes_per_second));
}

ALStream::ALStream(AudioData *data, int32_t format) : format(format), data(data) {
	const AudioFormat &audio = data->GetFormat();
	block_align = uint32_t(audio.channels) * audio.resolution / 8;
	if (!block_align)
		block_align = 1;
	const uint64_t frame_size = data->GetFrameSize();
	if (frame_size && frame_size <= UINT32_MAX)
		frame.resize(uint32_t(frame_size));
	Al().alGenBuffers(ring_size, buffers);
}

ALStream::~ALStream() {
	Al().alSourceStop(source);
	Al().alSourcei(source, AL_BUFFER, 0);
	Al().alDeleteBuffers(ring_size, buffers);
}

void ALStream::Attach(MixerChannel channel_index, uint32_t source_name) {
	channel = channel_index;
	source = source_name;
	ALint looping = 0;
	Al().alGetSourcei(source, AL_LOOPING, &looping);
	loop = looping == 1;
	loop_point = time();
	Al().alSourcei(source, AL_LOOPING, 0);
}

void ALStream::UnqueueOldest(uint32_t count) {
	for (uint32_t i = 0; i < count && free_count < ring_size; ++i) {
		Al().alSourceUnqueueBuffers(source, 1, &buffers[read_index]);
		++free_count;
		read_index = (read_index + 1) % ring_size;
	}
}

uint32_t ALStream::Fill(uint32_t *filled) {
	uint32_t count = 0;
	int empty_frames = 0;
	const uint32_t frequency = data->GetFormat().frequency;
	while (free_count > count && !ended) {
		const uint32_t slot = (write_index + count) % ring_size;
		time stamp;
		uint64_t bytes = data->GetFrame(frame.data(), stamp);
		if (bytes > frame.count())
			bytes = frame.count(); // a frame never holds more: the rest is not ours
		bytes -= bytes % block_align;
		if (bytes) {
			frame_since_loop = true;
			timestamps[slot] = stamp;
			Al().alBufferData(buffers[slot], format, frame.data(), ALsizei(bytes), ALsizei(frequency));
			filled[count++] = buffers[slot];
			continue;
		}
		switch (data->GetState()) {
		case AudioData::Ended:
			// A data that ends again before giving a frame since it looped back would loop forever.
			if (loop && frame_since_loop && data->Seek(loop_point)) {
				frame_since_loop = false;
				continue;
			}
			ended = true;
			break;
		case AudioData::Disconnected: ended = true; break;
		default:
			// Still Ready but nothing yet: asked again, a bounded number of times per refill.
			if (++empty_frames >= max_empty_frames_per_refill)
				return count;
			break;
		}
	}
	return count;
}

bool ALStream::Refill() {
	std::lock_guard<critical_section> held(stream_lock);
	Al().alGetError();
	ALint processed = 0;
	Al().alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
	if (processed < 0 || processed > ALint(ring_size)) {
		error("AL stream update: internal error");
		return false;
	}
	UnqueueOldest(uint32_t(processed));

	ALint state = AL_INITIAL;
	Al().alGetSourcei(source, AL_SOURCE_STATE, &state);
	if (state == AL_STOPPED && !ended) {
		// The source played all it had (OpenAL counts every buffer of a stopped source as played).
		// Rewound, it waits with what is queued next instead of counting that as played too.
		debug(vx::format("Stream on channel %1 ran dry").arg(channel).c_str());
		UnqueueOldest(ring_size);
		Al().alSourceRewind(source);
		state = AL_INITIAL;
	}

	uint32_t filled[ring_size];
	const uint32_t count = Fill(filled);
	if (count) {
		// Queued in one call, so that a source running dry meanwhile either plays all of them or none.
		const uint32_t queued_before = ring_size - free_count;
		Al().alSourceQueueBuffers(source, ALsizei(count), filled);
		free_count -= count;
		write_index = (write_index + count) % ring_size;
		if (state == AL_PLAYING) {
			Al().alGetSourcei(source, AL_SOURCE_STATE, &state);
			if (state == AL_STOPPED) {
				// It ran dry before the new buffers came: the older ones have played, the new ones not.
				if (!ended)
					debug(vx::format("Stream on channel %1 ran dry").arg(channel).c_str());
				UnqueueOldest(queued_before);
				Al().alSourceRewind(source);
				state = AL_INITIAL;
			}
		}
	}
	if (!paused && free_count < ring_size && state != AL_PLAYING && state != AL_PAUSED)
		Al().alSourcePlay(source);
	return !ended;
}

void ALStream::Flush() {
	std::lock_guard<critical_section> held(stream_lock);
	Al().alSourceStop(source);
	UnqueueOldest(ring_size);
	// Initial again: what the next refill queues waits for a play, instead of counting as played.
	Al().alSourceRewind(source);
}

time ALStream::GetPosition() {
	std::lock_guard<critical_section> held(stream_lock);
	ALint offset = 0;
	Al().alGetSourcei(source, AL_BYTE_OFFSET, &offset);
	return GetStreamPosition(data->GetFormat(), timestamps[read_index], offset);
}

void ALStream::Resume() {
	std::lock_guard<critical_section> held(stream_lock);
	paused = false;
	ALint state = AL_INITIAL;
	Al().alGetSourcei(source, AL_SOURCE_STATE, &state);
	// A stopped source has run dry: the next refill removes what it played before starting it.
	if (state == AL_PAUSED || (state == AL_INITIAL && free_count < ring_size))
		Al().alSourcePlay(source);
}

} // namespace vx::audio
