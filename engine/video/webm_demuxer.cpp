/*
 * Lists a WebM file's tracks and clusters once, then serves one video and one sound track through
 * separate cursors. Probe has to succeed first, as it fills the lists that ReadFrame and SeekTrack
 * walk. Both parse clusters for the places of a track's frames, and ReadFrame then fetches the
 * bytes. The parser and ReadFrame share one reader; a failed Probe leaves everything reset.
 */
#include "engine/video/webm_demuxer.h"

#include "engine/video/library_movie_codecs.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace vx {

namespace {

constexpr uint32_t kFourccVP8 = 0x30385056;
constexpr uint32_t kFourccVP9 = 0x30395056;

// Both a video codec id and the sound codec id are compared on their first characters only.
bool StartsWith(const std::string &text, const char *prefix, size_t count) {
	return std::strncmp(text.c_str(), prefix, count) == 0;
}

size_t ReadFromFile(void *context, uint64_t position, uint8_t *buffer, size_t count) {
	return static_cast<MkvReader *>(context)->ReadSome(position, buffer, count);
}

} // namespace

void WebMDemuxer::ParserDeleter::operator()(WebMParser *parser) const { Codecs().destroy_parser(parser); }

WebMDemuxer::~WebMDemuxer() { Reset(); }

WebMSource WebMDemuxer::Source() const {
	WebMSource source;
	source.context = reader.get();
	source.length = uint64_t(reader->GetLength());
	source.read = &ReadFromFile;
	return source;
}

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

// Turns ticks into nanoseconds: at a scale of 1000000, 1500 ticks give 1500000000. A product too
// large for 64 bits becomes UINT64_MAX instead of wrapping round to an early time.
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
	if (!opened || !opened->IsOpen() || !LoadMovieCodecs())
		return false;
	reader = std::move(opened);
	parser.reset(Codecs().create_parser());
	if (!parser) {
		Reset();
		return false;
	}
	WebMListing listing;
	const bool parsed = Codecs().list_movie(parser.get(), Source(), listing);
	if (!parsed || !listing.matroska || listing.tracks.empty()) {
		Reset();
		return false;
	}
	tracks = std::move(listing.tracks);
	clusters = std::move(listing.clusters);
	timecode_scale = listing.timecode_scale;
	const double duration = listing.duration * double(timecode_scale);
	// The upper bound keeps the value within uint64_t, since converting a larger double is
	// undefined. NaN, infinite, negative and oversized durations all count as none.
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
	// Sound is optional, but a chosen sound track of another codec rejects the movie. A nonzero
	// fourcc implies a video track, so video can be dereferenced here.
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
	return Codecs().parse_cluster(parser.get(), Source(), clusters[index].position, track_number,
	                              TimeNs(int64_t(clusters[index].timecode)), timecode_scale, frames);
}

void WebMDemuxer::Load(TrackCursor &cursor, uint64_t track_number) {
	cursor.broken = !ParseCluster(cursor.cluster, track_number, cursor.frames);
	cursor.parsed = true;
	cursor.frame = 0;
}

int WebMDemuxer::ReadFrame(std::unique_ptr<uint8_t[]> &buffer, uint64_t &bytes, uint64_t &capacity,
                           uint64_t track_number) {
	// Without a sound track audio_track_number is 0, so the kNoTrack test keeps number 0 from
	// selecting the sound cursor. Other numbers select video.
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
		// The cursor stays on a broken cluster, so later calls fail too. An intact cluster with no
		// frames left for this track is passed over, even if it had none.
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
		// Cleared before allocating, so that a failed allocation does not leave the old capacity
		// beside an empty buffer.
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
	// The scan does not stop at the first later cluster; the highest index that qualifies wins.
	// With starts at 0, 5 and 10 s, a time of 7 s gives index 1.
	for (size_t i = 0; i < clusters.size(); ++i)
		if (TimeNs(int64_t(clusters[i].timecode)) <= time_ns)
			last = i;

	std::vector<Frame> frames;
	// Marking the cluster parsed keeps ReadFrame from calling Load, which would set the frame
	// index back to 0. The timestamp comes from cursor.frames because frames has been moved from.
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
			// With key frames at 0, 2 and 4 s and a time of 3 s, the one at 4 s ends the search
			// and the one at 2 s is returned.
			if (how == Pick::AtOrBeforeTime && f.time_ns > time_ns)
				break;
			found = i;
		}
		return found;
	};
	// Runs from last down to 0, comparing before it decrements. With no clusters last is still 0,
	// and the size test ends the loop at once.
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
	// A cluster index equal to the cluster count makes the next ReadFrame report the end of the
	// track.
	cursor = TrackCursor();
	cursor.cluster = clusters.size();
	return true;
}

} // namespace vx
