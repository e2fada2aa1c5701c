#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/time.h"
#include "engine/mixer/audio_data.h"
#include "engine/mixer/mixer_channel_state.h"

#include <cstdint>

namespace vx::audio {

// The OpenAL buffer format of a data format: 8 or 16 bits, mono or stereo; no_al_format otherwise.
inline constexpr int32_t no_al_format = -1;
int32_t GetALFormat(const AudioFormat &format);

// Where a stream is in its data: the data time of the oldest buffer still queued plus the time the
// source has played of the queue since that buffer's start (counted in bytes by OpenAL).
time GetStreamPosition(const AudioFormat &format, time oldest, int32_t byte_offset);

// One streamed channel: its data read frame by frame into a ring of OpenAL buffers queued on the
// channel's source. The mixer's lock is held around every call; `stream_lock` guards the ring
// inside it.
class ALStream {
public:
	static constexpr uint32_t ring_size = 32;
	// Empty frames that a data still Ready may give in one refill before the stream waits for the
	// next one: a decoder's first packet may be empty, a stalled source gives nothing for a while.
	static constexpr int max_empty_frames_per_refill = 16;

	// Allocates the frame buffer and the ring's buffers and holds the data; `format` is the data's
	// OpenAL format. IsUsable tells whether the frame buffer could be had.
	ALStream(AudioData *data, int32_t format);
	// Stops the source, detaches its buffers and deletes them; releases the data.
	~ALStream();
	ALStream(const ALStream &) = delete;
	ALStream &operator=(const ALStream &) = delete;

	bool IsUsable() const { return frame.count() != 0; }
	// Binds the stream to its channel: the source's looping flag becomes the stream's own, and the
	// source stops looping.
	void Attach(MixerChannel channel, uint32_t source);
	// Unqueues what has played and queues what the data gives until the ring is full; starts the
	// source unless the stream is paused. False once nothing more will be queued.
	bool Refill();
	// Stops the source and unqueues every buffer; what the next refill queues then waits for a play.
	void Flush();
	time GetPosition();
	// The source plays again after a pause (at once when it holds buffers, else at the next refill).
	void Resume();
	bool IsDrained() const { return free_count == ring_size; }

	uint32_t source = 0;
	int32_t format = no_al_format;
	shared_ptr<AudioData> data;
	ByteArray frame;
	critical_section stream_lock;
	MixerChannel channel = -1;
	bool ended = false;
	bool loop = false;
	time loop_point;
	// Paused by the mixer: buffers are queued but the source is not started until Resume.
	bool paused = false;
	uint32_t free_count = ring_size;
	uint32_t buffers[ring_size] = {};
	time timestamps[ring_size];
	uint32_t write_index = 0;
	uint32_t read_index = 0;

private:
	void UnqueueOldest(uint32_t count);
	// Fills free buffers from the data; answers their names in queueing order.
	uint32_t Fill(uint32_t *filled);

	// A frame came since the last loop back: a data that ends again at once is over.
	bool frame_since_loop = true;
	uint32_t block_align = 1;
};

} // namespace vx::audio
