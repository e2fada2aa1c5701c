#include "engine/video/webm_demuxer.h"

#include <webm/callback.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace vx {

namespace {

constexpr uint32_t kFourccVP8 = 0x30385056;
constexpr uint32_t kFourccVP9 = 0x30395056;

// Answered from a cluster's end so that the parser stops there: a value no parser status takes.
constexpr int32_t kClusterDone = 1;

webm::Status Ok() { return webm::Status(webm::Status::kOkCompleted); }

// The pass at open: the document header, the tracks, the info and where each cluster starts. The
// clusters' contents are skipped, so that opening costs a few reads per cluster.
class Listing : public webm::Callback {
public:
	bool matroska = false;
	uint64_t timecode_scale = 1000000;
	double duration = 0;
	std::vector<WebMDemuxer::Track> tracks;
	std::vector<WebMDemuxer::Cluster> clusters;

	webm::Status OnEbml(const webm::ElementMetadata &, const webm::Ebml &ebml) override {
		const std::string &type = ebml.doc_type.value();
		matroska = type == "webm" || type == "matroska";
		return Ok();
	}

	webm::Status OnInfo(const webm::ElementMetadata &, const webm::Info &info) override {
		timecode_scale = info.timecode_scale.value();
		duration = info.duration.is_present() ? info.duration.value() : 0;
		return Ok();
	}

	webm::Status OnTrackEntry(const webm::ElementMetadata &, const webm::TrackEntry &entry) override {
		WebMDemuxer::Track track;
		track.number = entry.track_number.value();
		track.type = uint64_t(entry.track_type.value());
		track.codec_id = entry.codec_id.value();
		track.codec_private = entry.codec_private.value();
		track.default_duration = entry.default_duration.value();
		if (entry.video.is_present()) {
			track.width = entry.video.value().pixel_width.value();
			track.height = entry.video.value().pixel_height.value();
		}
		tracks.push_back(std::move(track));
		return Ok();
	}

	webm::Status OnClusterBegin(const webm::ElementMetadata &metadata, const webm::Cluster &cluster,
	                            webm::Action *action) override {
		if (metadata.position != webm::kUnknownElementPosition)
			clusters.push_back({metadata.position, cluster.timecode.value()});
		*action = webm::Action::kSkip;
		return Ok();
	}
};

// One cluster parsed alone: where the frames of one track are, their times and key flags.
class ClusterFrames : public webm::Callback {
public:
	ClusterFrames(uint64_t track_number, std::vector<WebMDemuxer::Frame> &frames, uint64_t cluster_time_ns,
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
	std::vector<WebMDemuxer::Frame> &frames;
	uint64_t cluster_time_ns;
	uint64_t timecode_scale;
	uint64_t block_time_ns = 0;
	bool block_key = false;
	bool first_of_block = false;
	size_t group_start = 0;
};

// Both a video codec id and the sound codec id are compared on their first characters only.
bool StartsWith(const std::string &text, const char *prefix, size_t count) {
	return std::strncmp(text.c_str(), prefix, count) == 0;
}

} // namespace

void WebMDemuxer::Reset() {
	reader.reset();
	parser.reset();
	tracks.clear();
	clusters.clear();
	timecode_scale = 1000000;
	duration_ns = 0;
	video_cursor = TrackCursor();
	audio_cursor = TrackCursor();
	video_track = audio_track = kNoTrack;
	video_track_number = audio_track_number = 0;
	video_timestamp_ns = audio_timestamp_ns = 0;
}

uint64_t WebMDemuxer::TimeNs(int64_t ticks) const {
	if (ticks <= 0)
		return 0;
	uint64_t ns = 0;
	if (__builtin_mul_overflow(uint64_t(ticks), timecode_scale, &ns))
		return UINT64_MAX;
	return ns;
}

bool WebMDemuxer::Probe(std::unique_ptr<MkvReader> opened, InputInfo &input) {
	Reset();
	input = InputInfo();
	if (!opened || !opened->IsOpen())
		return false;
	reader = std::move(opened);
	parser = std::make_unique<webm::WebmParser>();
	reader->SetPosition(0);
	Listing listing;
	const webm::Status status = parser->Feed(&listing, reader.get());
	// A file cut short keeps the clusters that begin before the cut.
	const bool parsed = status.completed_ok() || status.code == webm::Status::kEndOfFile;
	if (!parsed || !listing.matroska || listing.tracks.empty()) {
		Reset();
		return false;
	}
	tracks = std::move(listing.tracks);
	clusters = std::move(listing.clusters);
	timecode_scale = listing.timecode_scale;
	const double duration = listing.duration * double(timecode_scale);
	duration_ns = std::isfinite(duration) && duration > 0 && duration < 1.8e19 ? uint64_t(duration) : 0;

	// Of several tracks of one type, the last one listed is used.
	for (size_t i = 0; i < tracks.size(); ++i) {
		if (tracks[i].type == 1)
			video_track = i;
		else if (tracks[i].type == 2)
			audio_track = i;
	}
	const Track *video = GetVideoTrack();
	const Track *audio = GetAudioTrack();
	uint32_t fourcc = 0;
	if (video && StartsWith(video->codec_id, "V_VP8", 5))
		fourcc = kFourccVP8;
	else if (video && StartsWith(video->codec_id, "V_VP9", 5))
		fourcc = kFourccVP9;
	if (!fourcc || (audio && !StartsWith(audio->codec_id, "A_VORBIS", 8)) || video->width > UINT32_MAX ||
	    video->height > UINT32_MAX) {
		Reset();
		return false;
	}
	video_track_number = video->number;
	audio_track_number = audio ? audio->number : 0;
	input.width = uint32_t(video->width);
	input.height = uint32_t(video->height);
	input.fourcc = fourcc;
	return true;
}

bool WebMDemuxer::ParseCluster(size_t index, uint64_t track_number, std::vector<Frame> &frames) {
	frames.clear();
	if (!reader || index >= clusters.size())
		return false;
	reader->SetPosition(clusters[index].position);
	parser->DidSeek();
	ClusterFrames callback(track_number, frames, TimeNs(int64_t(clusters[index].timecode)), timecode_scale);
	const webm::Status status = parser->Feed(&callback, reader.get());
	return callback.ended && status.code == kClusterDone;
}

void WebMDemuxer::Load(TrackCursor &cursor, uint64_t track_number) {
	cursor.broken = !ParseCluster(cursor.cluster, track_number, cursor.frames);
	cursor.parsed = true;
	cursor.frame = 0;
}

int WebMDemuxer::ReadFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity,
                           uint64_t track_number) {
	const bool audio = audio_track != kNoTrack && track_number == audio_track_number;
	TrackCursor &cursor = audio ? audio_cursor : video_cursor;
	const uint64_t number = audio ? audio_track_number : video_track_number;
	if (!reader)
		return -1;
	for (;;) {
		if (cursor.cluster >= clusters.size()) {
			bytes = 0;
			return 1;
		}
		if (!cursor.parsed)
			Load(cursor, number);
		if (cursor.frame < cursor.frames.size())
			break;
		if (cursor.broken)
			return -1;
		++cursor.cluster;
		cursor.parsed = false;
	}
	const Frame &frame = cursor.frames[cursor.frame++];
	(audio ? audio_timestamp_ns : video_timestamp_ns) = frame.time_ns;
	// A frame that claims more than the file holds is not allocated for.
	const int64_t length = reader->GetLength();
	if (frame.position > uint64_t(length) || frame.size > uint64_t(length) - frame.position)
		return -1;
	if (frame.size > capacity) {
		buffer.reset();
		capacity = 0;
		buffer.reset(new (std::nothrow) uint8_t[frame.size]);
		if (!buffer)
			return -1;
		capacity = frame.size;
	}
	bytes = frame.size;
	return reader->Read(int64_t(frame.position), int64_t(frame.size), buffer.get());
}

bool WebMDemuxer::SeekTrack(uint64_t track_number, uint64_t time_ns) {
	if (!reader)
		return false;
	const bool audio = audio_track != kNoTrack && track_number == audio_track_number;
	TrackCursor &cursor = audio ? audio_cursor : video_cursor;
	const uint64_t number = audio ? audio_track_number : video_track_number;
	uint64_t &timestamp = audio ? audio_timestamp_ns : video_timestamp_ns;

	// The last cluster that starts at or before the time; the first one for an earlier time.
	size_t last = 0;
	for (size_t i = 0; i < clusters.size(); ++i)
		if (TimeNs(int64_t(clusters[i].timecode)) <= time_ns)
			last = i;

	std::vector<Frame> frames;
	auto land = [&](size_t cluster, size_t frame) {
		cursor.cluster = cluster;
		cursor.frames = std::move(frames);
		cursor.frame = frame;
		cursor.parsed = true;
		cursor.broken = false;
		timestamp = cursor.frames[frame].time_ns;
		return true;
	};
	// Sound: the first block of a cluster. Video: in the cluster where the time falls, the last key
	// frame at or before the time; in an earlier one its last key frame; after the time the first.
	enum class Pick { AtOrBeforeTime, Last, First };
	auto pick = [&](Pick how) -> size_t {
		size_t found = SIZE_MAX;
		for (size_t i = 0; i < frames.size(); ++i) {
			const Frame &f = frames[i];
			if (!f.block_start || (!audio && !f.key))
				continue;
			if (audio || how == Pick::First)
				return i;
			if (how == Pick::AtOrBeforeTime && f.time_ns > time_ns)
				break;
			found = i;
		}
		return found;
	};
	for (size_t c = last + 1; c-- > 0 && c < clusters.size();) {
		if (!ParseCluster(c, number, frames))
			return false;
		const size_t f = pick(c == last ? Pick::AtOrBeforeTime : Pick::Last);
		if (f != SIZE_MAX)
			return land(c, f);
	}
	// Nothing at or before the time: a time before the track's first block gives that block.
	for (size_t c = last; c < clusters.size(); ++c) {
		if (!ParseCluster(c, number, frames))
			return false;
		const size_t f = pick(Pick::First);
		if (f != SIZE_MAX)
			return land(c, f);
	}
	cursor = TrackCursor();
	cursor.cluster = clusters.size();
	return true;
}

} // namespace vx
