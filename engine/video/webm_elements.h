#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// What the WebM parser reports of a movie file, in the engine's own types: the demuxer keeps them,
// and the movie codecs' shared object fills them.
struct WebMTrack {
	uint64_t number = 0;
	uint64_t type = 0; // 1 video, 2 audio
	std::string codec_id;
	std::vector<uint8_t> codec_private;
	uint64_t width = 0, height = 0;
	uint64_t default_duration = 0;
};

struct WebMCluster {
	uint64_t position = 0; // of the element's header in the file
	uint64_t timecode = 0; // in time-code ticks
};

// One frame of a track in its cluster: a laced block gives several frames of one time.
struct WebMFrame {
	uint64_t position = 0;
	uint64_t size = 0;
	uint64_t time_ns = 0;
	bool key = false;
	bool block_start = false; // the first frame of its block
};

// The pass at open: the document header, the tracks, the info and where each cluster starts.
struct WebMListing {
	bool matroska = false;
	uint64_t timecode_scale = 1000000;
	double duration = 0;
	std::vector<WebMTrack> tracks;
	std::vector<WebMCluster> clusters;
};

// The file as the parser reads it: read gives up to count bytes at the position and returns how
// many arrived, 0 at the end or on failure.
struct WebMSource {
	void *context = nullptr;
	uint64_t length = 0;
	size_t (*read)(void *context, uint64_t position, uint8_t *buffer, size_t count) = nullptr;
};

} // namespace vx
