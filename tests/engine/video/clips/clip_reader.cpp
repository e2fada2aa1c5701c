/*
 * Parses a WebM file once, front to back, and gathers its tracks and frames into a ReadClip.
 * ReadWebmClip feeds the file to libwebm's parser, which calls CollectingCallback in file order: a
 * cluster sets the base time, a block's start fills a pending frame description, and each frame's
 * bytes then complete a copy of it. Frames in a block group get their final key flag only at the
 * group's end. FindTrack and TrackFrames look up the result by track number afterwards.
 */
#include "tests/engine/video/clips/clip_reader.h"

#include <webm/callback.h>
#include <webm/file_reader.h>
#include <webm/webm_parser.h>

#include <cstdio>

namespace vx::test {

namespace {

class CollectingCallback : public webm::Callback {
public:
	explicit CollectingCallback(ReadClip &clip) : clip(clip) {}

	webm::Status OnInfo(const webm::ElementMetadata &, const webm::Info &info) override {
		clip.timecode_scale = info.timecode_scale.value();
		clip.duration = info.duration.value();
		return webm::Status(webm::Status::kOkCompleted);
	}

	webm::Status OnTrackEntry(const webm::ElementMetadata &, const webm::TrackEntry &entry) override {
		ReadTrack track;
		track.number = entry.track_number.value();
		track.type = uint64_t(entry.track_type.value());
		track.codec_id = entry.codec_id.value();
		track.codec_private = entry.codec_private.value();
		// Tracks without a video element keep width and height 0.
		if (entry.video.is_present()) {
			track.width = entry.video.value().pixel_width.value();
			track.height = entry.video.value().pixel_height.value();
		}
		clip.tracks.push_back(track);
		return webm::Status(webm::Status::kOkCompleted);
	}

	webm::Status OnClusterBegin(const webm::ElementMetadata &, const webm::Cluster &cluster,
	                            webm::Action *action) override {
		++clip.clusters;
		// Blocks store only an offset from this time, so it must be set before Begin runs for the
		// cluster's first block.
		cluster_time = int64_t(cluster.timecode.value());
		*action = webm::Action::kRead;
		return webm::Status(webm::Status::kOkCompleted);
	}

	webm::Status OnSimpleBlockBegin(const webm::ElementMetadata &, const webm::SimpleBlock &block,
	                                webm::Action *action) override {
		Begin(block, block.is_key_frame, false);
		*action = webm::Action::kRead;
		return webm::Status(webm::Status::kOkCompleted);
	}

	webm::Status OnBlockGroupBegin(const webm::ElementMetadata &, webm::Action *action) override {
		// Frames from this index on belong to the group, whose references are known only at its
		// end.
		group_start = clip.frames.size();
		*action = webm::Action::kRead;
		return webm::Status(webm::Status::kOkCompleted);
	}

	webm::Status OnBlockBegin(const webm::ElementMetadata &, const webm::Block &block, webm::Action *action) override {
		Begin(block, false, true);
		*action = webm::Action::kRead;
		return webm::Status(webm::Status::kOkCompleted);
	}

	// A block group is a key frame when it refers to no other block.
	webm::Status OnBlockGroupEnd(const webm::ElementMetadata &, const webm::BlockGroup &group) override {
		for (size_t i = group_start; i < clip.frames.size(); ++i)
			clip.frames[i].key = group.references.empty();
		return webm::Status(webm::Status::kOkCompleted);
	}

	webm::Status OnFrame(const webm::FrameMetadata &metadata, webm::Reader *reader,
	                     uint64_t *bytes_remaining) override {
		// Runs once per frame of a laced block; each copy starts from the same description, so
		// laced frames share their block's time.
		ReadFrame frame = current;
		frame.bytes.resize(metadata.size);
		while (*bytes_remaining > 0) {
			uint64_t read = 0;
			const size_t offset = metadata.size - *bytes_remaining;
			const webm::Status status = reader->Read(*bytes_remaining, frame.bytes.data() + offset, &read);
			*bytes_remaining -= read;
			if (status.code != webm::Status::kOkCompleted && status.code != webm::Status::kOkPartial)
				return status;
			// A partial read that brought nothing could repeat forever, so the parser gets the
			// status instead.
			if (status.code == webm::Status::kOkPartial && read == 0)
				return status;
		}
		// Reached only once all bytes are in, so a cut file leaves no half-filled frame in the
		// list.
		clip.frames.push_back(frame);
		return webm::Status(webm::Status::kOkCompleted);
	}

private:
	void Begin(const webm::Block &block, bool key, bool in_group) {
		current = ReadFrame();
		current.track = block.track_number;
		current.time = cluster_time + block.timecode;
		current.key = key;
		current.in_block_group = in_group;
		current.lacing = int(block.lacing);
		current.frames_in_block = block.num_frames;
	}

	ReadClip &clip;
	ReadFrame current;
	int64_t cluster_time = 0;
	size_t group_start = 0;
};

} // namespace

const ReadTrack *ReadClip::FindTrack(uint64_t number) const {
	for (const ReadTrack &track : tracks)
		if (track.number == number)
			return &track;
	return nullptr;
}

// The pointers lead into frames and hold only until that vector changes or the clip is read again.
std::vector<const ReadFrame *> ReadClip::TrackFrames(uint64_t number) const {
	std::vector<const ReadFrame *> out;
	for (const ReadFrame &frame : frames)
		if (frame.track == number)
			out.push_back(&frame);
	return out;
}

bool ReadWebmClip(const std::string &path, ReadClip &clip) {
	clip = ReadClip();
	FILE *file = std::fopen(path.c_str(), "rb");
	if (!file)
		return false;
	// The reader takes ownership of the file and closes it when destroyed.
	webm::FileReader reader(file);
	CollectingCallback callback(clip);
	webm::WebmParser parser;
	// A parse error still returns true, so callers must look at clip.status.
	clip.status = parser.Feed(&callback, &reader);
	return true;
}

} // namespace vx::test
