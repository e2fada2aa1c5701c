#pragma once

#include "engine/video/mkv_reader.h"
#include "engine/video/webm_elements.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// The Matroska side of a movie: the tracks and clusters listed once at Probe, and one read position
// per track. A track's position parses only its current cluster, and only for the place and size
// of that track's frames; frame bytes are read when the frame is taken. Not thread-safe: the movie
// holds the WebM lock around every call.
class WebMParser;

class WebMDemuxer {
public:
	// What the probe found of the video track.
	struct InputInfo {
		uint32_t width = 0;
		uint32_t height = 0;
		uint32_t fourcc = 0;
	};

	using Track = WebMTrack;
	using Cluster = WebMCluster;
	using Frame = WebMFrame;

	// A track's read position: the cluster, its frames of the track once parsed, the next frame.
	// The cluster index equals the cluster count at the end of the track.
	struct TrackCursor {
		size_t cluster = 0;
		bool parsed = false;
		// The cluster could not be parsed to its end: its frames before the fault are read, then
		// reading fails.
		bool broken = false;
		std::vector<Frame> frames;
		size_t frame = 0;
	};

	WebMDemuxer() = default;
	WebMDemuxer(const WebMDemuxer &) = delete;
	WebMDemuxer &operator=(const WebMDemuxer &) = delete;
	~WebMDemuxer();

	// Closes the file and clears everything.
	void Reset();
	// Takes the open reader, lists tracks and clusters and chooses the tracks; false (and Reset) when
	// the file is no movie this engine plays or the movie codecs cannot be loaded.
	bool Probe(std::unique_ptr<MkvReader> opened, InputInfo &input);
	bool IsOpen() const { return reader != nullptr; }

	// The next frame of the track into the buffer, which is replaced by one of exactly the frame's
	// size when the frame does not fit. 0 read, 1 end of the track (bytes 0), -1 error.
	int ReadFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity, uint64_t track_number);
	// Moves the track's position to the block the time falls in: for sound the first block of the
	// last cluster at or before it that has one, for video the last key frame at or before it. A
	// time before the track's first block gives that block; nothing to land on gives the end of the
	// track. False when a cluster it needed cannot be parsed.
	bool SeekTrack(uint64_t track_number, uint64_t time_ns);

	const Track *GetVideoTrack() const { return video_track < tracks.size() ? &tracks[video_track] : nullptr; }
	const Track *GetAudioTrack() const { return audio_track < tracks.size() ? &tracks[audio_track] : nullptr; }
	uint64_t GetVideoTrackNumber() const { return video_track_number; }
	uint64_t GetAudioTrackNumber() const { return audio_track_number; }
	uint64_t GetVideoTimestampNs() const { return video_timestamp_ns; }
	uint64_t GetAudioTimestampNs() const { return audio_timestamp_ns; }
	// The segment's duration in nanoseconds; 0 when the file gives none.
	uint64_t GetDurationNs() const { return duration_ns; }
	size_t GetClusterCount() const { return clusters.size(); }

private:
	static constexpr size_t kNoTrack = SIZE_MAX;

	// The frames of the track in that cluster; false when the cluster could not be parsed to its
	// end (the frames before the fault are kept).
	bool ParseCluster(size_t index, uint64_t track_number, std::vector<Frame> &frames);
	void Load(TrackCursor &cursor, uint64_t track_number);
	uint64_t TimeNs(int64_t ticks) const;
	WebMSource Source() const;

	struct ParserDeleter {
		void operator()(WebMParser *parser) const;
	};

	std::unique_ptr<MkvReader> reader;
	std::unique_ptr<WebMParser, ParserDeleter> parser;
	std::vector<Track> tracks;
	std::vector<Cluster> clusters;
	uint64_t timecode_scale = 1000000;
	uint64_t duration_ns = 0;

	TrackCursor video_cursor, audio_cursor;
	size_t video_track = kNoTrack, audio_track = kNoTrack;
	uint64_t video_track_number = 0, audio_track_number = 0;
	uint64_t video_timestamp_ns = 0, audio_timestamp_ns = 0;
};

} // namespace vx
