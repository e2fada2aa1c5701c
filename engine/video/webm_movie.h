#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/foundation/time.h"
#include "engine/mixer/audio_data.h"
#include "engine/video/video_data.h"
#include "engine/video/webm_demuxer.h"

#include <cstdint>
#include <memory>

namespace vx {

// A WebM file with one VP8 or VP9 video track and at most one Vorbis sound track, read through the
// engine's filesystem. Opening makes its two decoding objects, a WebMVideoData and, with sound, a
// WebMAudioData; they read their frames from the movie, each track at its own position, under the
// process's WebM lock. Whoever creates a movie owns it.
//
// Closing (also by the destructor, or by a new Open) disconnects both data objects first, so that
// holders elsewhere (a Lua variable, a mixer channel, a queued frame request) keep objects that read
// nothing. The video data's Close waits for a picture being decoded, and the sound's Close for a
// sound frame being decoded, so a movie may be closed while its data are read on other threads.
class WebMMovie {
public:
	using InputInfo = WebMDemuxer::InputInfo;

	WebMMovie() = default;
	WebMMovie(const WebMMovie &) = delete;
	WebMMovie &operator=(const WebMMovie &) = delete;
	~WebMMovie();

	// Opens the file and its decoders; threads is the most decoding threads for the pictures. A
	// movie still open is closed first.
	bool Open(const char *path, uint32_t threads = 0);
	void Close();
	// Moves both tracks to the time: the pictures to the last key frame at or before it, the sound
	// to the start of its cluster. The sound decoder starts afresh at its next frame. False when no
	// movie is open or a cluster cannot be parsed.
	bool Seek(int milliseconds = 0);
	// No more pictures; true without video data.
	bool IsEOF() const;
	// The segment's duration; zero when the file gives none.
	time GetDuration() const;
	VideoData *GetVideoData() const { return video.get(); }
	AudioData *GetAudioData() const { return audio.get(); }
	const InputInfo &GetInputInfo() const { return input; }

	// For the data objects. The next frame of the track into the buffer (replaced by one of the
	// frame's size when it does not fit); timestamp becomes the time of the last frame read, also
	// after a failure. 0 read, 1 end of the track, -1 error.
	int ReadVideoFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity, time &timestamp);
	int ReadAudioFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity, time &timestamp);
	// The sound track's CodecPrivate: the Vorbis headers, Xiph-laced; null without sound.
	const uint8_t *GetAudioCodecPrivate(uint64_t &size) const;

private:
	int ReadFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity, time &timestamp, bool sound);

	shared_ptr<VideoData> video;
	shared_ptr<AudioData> audio;
	InputInfo input;
	WebMDemuxer demuxer;
};

} // namespace vx
