#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/mixer/audio_data.h"

#include <vorbis/codec.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vx {

class WebMMovie;

// The sound of a movie's Vorbis track, decoded with libvorbis from the packets as the file stores
// them (the three headers in the track's CodecPrivate), as interleaved 16-bit samples. It is read
// on one thread (the mixer's worker) while the movie may be closed on another: its own lock keeps a
// frame being decoded and Close apart, and the movie is dropped under the WebM lock.
class WebMAudioData : public AudioData {
public:
	explicit WebMAudioData(WebMMovie *movie);
	~WebMAudioData() override;

	bool Open() override;
	void Close() override;
	// Disconnected without a movie or after a read error, Ended at the end of the track.
	State GetState() const override;
	// A movie's sound is sought through the movie: false.
	bool Seek(time position) override;
	// The samples of the next packet; 0 when the packet gives none (the first one never does), at
	// the end and after a failure (GetState tells which).
	uint64_t GetFrame(void *destination, time &timestamp) override;
	// Channels x (long block size / 2) x 4 bytes.
	uint64_t GetFrameSize() override;
	void SetTransform(const Matrix4 &) override {}
	uint64_t GetDataSize() override { return 1024; }

	// Asked by the movie's seek: the decoder starts afresh at the next frame, on the thread that
	// reads it.
	void RequestDecoderReset() { reset_requested.store(true); }

private:
	// Frees the decoder's states; the lock is held.
	void CloseDecoder();
	// Writes up to the frame size of the samples the decoder holds; returns the bytes.
	uint64_t TakeSamples(void *destination);

	mutable critical_section audio_lock;
	std::unique_ptr<uint8_t[]> buffer;
	uint64_t bytes = 0;
	uint64_t capacity = 0;
	bool ended = false;
	bool read_failed = false;
	WebMMovie *movie = nullptr;
	std::atomic<bool> reset_requested{false};

	vorbis_info info{};
	vorbis_comment comment{};
	vorbis_dsp_state dsp{};
	vorbis_block block{};
	bool decoder_open = false;
	int64_t packet_number = 0;
};

} // namespace vx
