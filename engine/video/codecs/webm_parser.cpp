#include "engine/video/webm_elements.h"

#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/webm_parser.h>

#include <algorithm>
#include <new>
#include <utility>

namespace vx {

// libwebm's parser, kept between the calls on one movie so that a cluster is parsed after a seek.
class WebMParser {
public:
	webm::WebmParser parser;
};

namespace {

// Answered from a cluster's end so that the parser stops there: a value no parser status takes.
constexpr int32_t kClusterDone = 1;

webm::Status Ok() { return webm::Status(webm::Status::kOkCompleted); }

// The file as libwebm reads it. Its Position() must be the absolute file offset, since the parser
// reports frame positions from it.
class SourceReader : public webm::Reader {
public:
	SourceReader(const WebMSource &source, uint64_t position) : source(source), position(position) {}

	webm::Status Read(std::size_t num_to_read, std::uint8_t *buffer, std::uint64_t *num_actually_read) override {
		*num_actually_read = 0;
		if (position >= source.length)
			return webm::Status(webm::Status::kEndOfFile);
		const uint64_t count = std::min<uint64_t>(num_to_read, source.length - position);
		const size_t got = source.read(source.context, position, buffer, size_t(count));
		if (got == 0)
			return webm::Status(webm::Status::kEndOfFile);
		position += got;
		*num_actually_read = got;
		return webm::Status(got == num_to_read ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
	}

	webm::Status Skip(std::uint64_t num_to_skip, std::uint64_t *num_actually_skipped) override {
		*num_actually_skipped = 0;
		if (position >= source.length)
			return webm::Status(webm::Status::kEndOfFile);
		const uint64_t count = std::min<uint64_t>(num_to_skip, source.length - position);
		position += count;
		*num_actually_skipped = count;
		return webm::Status(count == num_to_skip ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
	}

	std::uint64_t Position() const override { return position; }

private:
	const WebMSource &source;
	uint64_t position;
};

// The pass at open: the clusters' contents are skipped, so that opening costs a few reads per
// cluster.
class Listing : public webm::Callback {
public:
	explicit Listing(WebMListing &result) : result(result) {}

	webm::Status OnEbml(const webm::ElementMetadata &, const webm::Ebml &ebml) override {
		const std::string &type = ebml.doc_type.value();
		result.matroska = type == "webm" || type == "matroska";
		return Ok();
	}

	webm::Status OnInfo(const webm::ElementMetadata &, const webm::Info &info) override {
		result.timecode_scale = info.timecode_scale.value();
		result.duration = info.duration.is_present() ? info.duration.value() : 0;
		return Ok();
	}

	webm::Status OnTrackEntry(const webm::ElementMetadata &, const webm::TrackEntry &entry) override {
		WebMTrack track;
		track.number = entry.track_number.value();
		track.type = uint64_t(entry.track_type.value());
		track.codec_id = entry.codec_id.value();
		track.codec_private = entry.codec_private.value();
		track.default_duration = entry.default_duration.value();
		if (entry.video.is_present()) {
			track.width = entry.video.value().pixel_width.value();
			track.height = entry.video.value().pixel_height.value();
		}
		result.tracks.push_back(std::move(track));
		return Ok();
	}

	webm::Status OnClusterBegin(const webm::ElementMetadata &metadata, const webm::Cluster &cluster,
	                            webm::Action *action) override {
		if (metadata.position != webm::kUnknownElementPosition)
			result.clusters.push_back({metadata.position, cluster.timecode.value()});
		*action = webm::Action::kSkip;
		return Ok();
	}

private:
	WebMListing &result;
};

// One cluster parsed alone: where the frames of one track are, their times and key flags.
class ClusterFrames : public webm::Callback {
public:
	ClusterFrames(uint64_t track_number, std::vector<WebMFrame> &frames, uint64_t cluster_time_ns,
	              uint64_t timecode_scale)
	    : track_number(track_number), frames(frames), cluster_time_ns(cluster_time_ns), timecode_scale(timecode_scale) {
	}

	bool ended = false;

	webm::Status OnClusterBegin(const webm::ElementMetadata &, const webm::Cluster &, webm::Action *action) override {
		*action = webm::Action::kRead;
		return Ok();
	}

	webm::Status OnSimpleBlockBegin(const webm::ElementMetadata &, const webm::SimpleBlock &block,
	                                webm::Action *action) override {
		*action = Begin(block, block.is_key_frame) ? webm::Action::kRead : webm::Action::kSkip;
		return Ok();
	}

	webm::Status OnBlockGroupBegin(const webm::ElementMetadata &, webm::Action *action) override {
		group_start = frames.size();
		*action = webm::Action::kRead;
		return Ok();
	}

	webm::Status OnBlockBegin(const webm::ElementMetadata &, const webm::Block &block, webm::Action *action) override {
		*action = Begin(block, false) ? webm::Action::kRead : webm::Action::kSkip;
		return Ok();
	}

	// A block group is a key frame when it refers to no other block.
	webm::Status OnBlockGroupEnd(const webm::ElementMetadata &, const webm::BlockGroup &group) override {
		for (size_t i = group_start; i < frames.size(); ++i)
			frames[i].key = group.references.empty();
		return Ok();
	}

	webm::Status OnFrame(const webm::FrameMetadata &metadata, webm::Reader *reader,
	                     uint64_t *bytes_remaining) override {
		frames.push_back({metadata.position, metadata.size, block_time_ns, block_key, first_of_block});
		first_of_block = false;
		// Only where the frame is matters now: its bytes are read when it is taken.
		while (*bytes_remaining > 0) {
			uint64_t skipped = 0;
			const webm::Status status = reader->Skip(*bytes_remaining, &skipped);
			*bytes_remaining -= skipped;
			if (!status.completed_ok() && (status.code != webm::Status::kOkPartial || skipped == 0))
				return status;
		}
		return Ok();
	}

	webm::Status OnClusterEnd(const webm::ElementMetadata &, const webm::Cluster &) override {
		ended = true;
		return webm::Status(kClusterDone);
	}

private:
	bool Begin(const webm::Block &block, bool key) {
		if (block.track_number != track_number)
			return false;
		int64_t offset = 0;
		// Saturating: a hostile scale or time code must not overflow.
		if (__builtin_mul_overflow(int64_t(block.timecode), int64_t(timecode_scale), &offset))
			offset = block.timecode < 0 ? INT64_MIN : INT64_MAX;
		if (offset < 0)
			block_time_ns = uint64_t(-offset) > cluster_time_ns ? 0 : cluster_time_ns - uint64_t(-offset);
		else
			block_time_ns =
			    cluster_time_ns + uint64_t(offset) < cluster_time_ns ? UINT64_MAX : cluster_time_ns + uint64_t(offset);
		block_key = key;
		first_of_block = true;
		return true;
	}

	uint64_t track_number;
	std::vector<WebMFrame> &frames;
	uint64_t cluster_time_ns;
	uint64_t timecode_scale;
	uint64_t block_time_ns = 0;
	bool block_key = false;
	bool first_of_block = false;
	size_t group_start = 0;
};

} // namespace

WebMParser *CreateWebMParser() { return new (std::nothrow) WebMParser(); }

void DestroyWebMParser(WebMParser *parser) { delete parser; }

bool ListWebMMovie(WebMParser *parser, const WebMSource &source, WebMListing &listing) {
	listing = WebMListing();
	SourceReader reader(source, 0);
	Listing callback(listing);
	const webm::Status status = parser->parser.Feed(&callback, &reader);
	// A file cut short keeps the clusters that begin before the cut.
	return status.completed_ok() || status.code == webm::Status::kEndOfFile;
}

bool ParseWebMCluster(WebMParser *parser, const WebMSource &source, uint64_t position, uint64_t track_number,
                      uint64_t cluster_time_ns, uint64_t timecode_scale, std::vector<WebMFrame> &frames) {
	frames.clear();
	SourceReader reader(source, position);
	parser->parser.DidSeek();
	ClusterFrames callback(track_number, frames, cluster_time_ns, timecode_scale);
	const webm::Status status = parser->parser.Feed(&callback, &reader);
	return callback.ended && status.code == kClusterDone;
}

} // namespace vx
