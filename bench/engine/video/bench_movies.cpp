/*
 * Builds a WebM file in memory by filling small EBML writers and nesting them from the inside out,
 * as each Master call takes a child that is already filled. Pictures and sound are encoded first,
 * then described as tracks, and finally cut into clusters whose blocks carry times relative to the
 * cluster's start.
 */
#include "bench/engine/video/bench_movies.h"

#include "tests/engine/video/clips/ebml_writer.h"

#include <algorithm>
#include <map>

namespace bench {
namespace {

using vx::test::Bytes;
using vx::test::EbmlWriter;

// Track number in one byte with the length marker 0x80, so it must stay below 127; then a signed
// 16-bit time, high byte first, and the flags. A time of 300 ms is stored as 0x01 0x2C.
Bytes SimpleBlock(uint64_t track, int64_t relative_ms, bool key, const Bytes &frame) {
	Bytes body{uint8_t(0x80 | track), uint8_t(uint16_t(relative_ms) >> 8), uint8_t(relative_ms),
	           uint8_t(key ? 0x80 : 0)};
	body.insert(body.end(), frame.begin(), frame.end());
	return body;
}

} // namespace

Movie MakeMovie(uint32_t width, uint32_t height, uint32_t repeats, bool sound) {
	Movie movie;
	movie.pictures = vx::test::EncodePatternVideo(vx::test::ClipCodec::VP8, width, height);
	if (sound)
		movie.sound = vx::test::EncodeToneVorbis("");

	EbmlWriter header;
	header.String(EbmlWriter::DocType, "webm");
	EbmlWriter info;
	// Nanoseconds per tick: one tick is 1 ms, so all times below are in milliseconds.
	info.Unsigned(EbmlWriter::TimecodeScale, 1000000);
	const size_t count = movie.pictures.size() * repeats;
	info.Float(EbmlWriter::Duration, double(count * kFrameMs));
	EbmlWriter tracks, video, video_settings;
	video.Unsigned(EbmlWriter::TrackNumber, 1);
	video.Unsigned(EbmlWriter::TrackType, 1);
	video.String(EbmlWriter::CodecId, "V_VP8");
	video_settings.Unsigned(EbmlWriter::PixelWidth, width);
	video_settings.Unsigned(EbmlWriter::PixelHeight, height);
	video.Master(EbmlWriter::Video, video_settings);
	tracks.Master(EbmlWriter::TrackEntry, video);
	if (sound) {
		EbmlWriter audio;
		audio.Unsigned(EbmlWriter::TrackNumber, 2);
		audio.Unsigned(EbmlWriter::TrackType, 2);
		audio.String(EbmlWriter::CodecId, "A_VORBIS");
		audio.Binary(EbmlWriter::CodecPrivate, vx::test::VorbisCodecPrivate(movie.sound));
		tracks.Master(EbmlWriter::TrackEntry, audio);
	}
	EbmlWriter segment;
	segment.Master(EbmlWriter::Info, info);
	segment.Master(EbmlWriter::Tracks, tracks);

	// Sound packets by the cluster their time falls in.
	std::map<size_t, std::vector<const vx::test::EncodedSound::Packet *>> sound_of;
	for (const auto &packet : movie.sound.packets) {
		// With clusters of 1,000 ms, a packet at 2,300 ms goes to cluster 2.
		const int64_t ms = packet.first_sample * 1000 / vx::test::kToneRate;
		sound_of[size_t(ms / (kFrameMs * vx::test::kClipKeyFrameInterval))].push_back(&packet);
	}
	for (size_t first = 0; first < count; first += vx::test::kClipKeyFrameInterval) {
		const int64_t start = int64_t(first) * kFrameMs;
		EbmlWriter cluster;
		cluster.Unsigned(EbmlWriter::Timecode, uint64_t(start));
		const size_t end = std::min(count, first + vx::test::kClipKeyFrameInterval);
		for (size_t f = first; f < end; ++f) {
			// The clip starts over at each repeat, while the block's time keeps counting from f.
			const vx::test::EncodedFrame &picture = movie.pictures[f % movie.pictures.size()];
			cluster.Binary(EbmlWriter::SimpleBlock,
			               SimpleBlock(1, int64_t(f) * kFrameMs - start, picture.key, picture.bytes));
		}
		// The cluster count is still this cluster's index here, so it may only grow after this
		// loop. Packets later than the last picture cluster are not written.
		for (const auto *packet : sound_of[movie.clusters])
			cluster.Binary(
			    EbmlWriter::SimpleBlock,
			    SimpleBlock(2, packet->first_sample * 1000 / vx::test::kToneRate - start, true, packet->bytes));
		segment.Master(EbmlWriter::Cluster, cluster);
		++movie.clusters;
	}
	EbmlWriter file;
	file.Master(EbmlWriter::Ebml, header);
	file.Master(EbmlWriter::Segment, segment);
	movie.file = file.GetBytes();
	return movie;
}

} // namespace bench
