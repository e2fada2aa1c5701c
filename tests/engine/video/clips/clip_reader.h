#pragma once

// Reads a WebM file whole with libwebm's callback parser, for tests that check clips against what
// was written into them.

#include "tests/engine/video/clips/ebml_writer.h"

#include <webm/status.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

struct ReadTrack {
	uint64_t number = 0;
	// 1 video, 2 audio.
	uint64_t type = 0;
	std::string codec_id;
	Bytes codec_private;
	uint64_t width = 0, height = 0;
};

struct ReadFrame {
	uint64_t track = 0;
	// Cluster time plus the block's relative time, in time-code ticks.
	int64_t time = 0;
	bool key = false;
	// How its block stored it.
	bool in_block_group = false;
	int lacing = 0; // webm::Lacing's value
	int frames_in_block = 1;
	Bytes bytes;
};

struct ReadClip {
	// Where parsing stopped: kOkCompleted for a whole file, kEndOfFile for a cut one.
	webm::Status status{webm::Status::kOkCompleted};
	uint64_t timecode_scale = 0;
	double duration = 0;
	std::vector<ReadTrack> tracks;
	std::vector<ReadFrame> frames;
	uint32_t clusters = 0;

	const ReadTrack *FindTrack(uint64_t number) const;
	// The frames of one track in file order.
	std::vector<const ReadFrame *> TrackFrames(uint64_t number) const;
};

// False when the file cannot be opened.
bool ReadWebmClip(const std::string &path, ReadClip &clip);

} // namespace vx::test
