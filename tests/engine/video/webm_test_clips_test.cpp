// The WebM clips made by the build, read back with libwebm's parser and decoded with libvpx and
// libvorbis directly: what the movie reader is written against must itself be right.

#include "tests/engine/video/clips/clip_decoders.h"
#include "tests/engine/video/clips/clip_pattern.h"
#include "tests/engine/video/clips/clip_reader.h"
#include "tests/engine/video/clips/test_clips.h"

#include <gtest/gtest.h>
#include <webm/dom_types.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vx::test;

// Finds a clip of the catalogue by its exact name. A name that isn't there records a failure
// without stopping the test, and the first clip stands in so that the returned reference is valid.
const TestClip &Clip(const char *name) {
	for (const TestClip &clip : kTestClips)
		if (std::strcmp(clip.name, name) == 0)
			return clip;
	ADD_FAILURE() << "no clip " << name;
	return kTestClips[0];
}

// Uses EXPECT because ASSERT can't leave a function that returns a value; after a failed read the
// caller gets whatever was filled in. Cut clips must read as true as well: how the parse ended is
// left in read.status for the caller to judge.
ReadClip Read(const TestClip &clip) {
	ReadClip read;
	EXPECT_TRUE(ReadWebmClip(TestClipPath(clip), read)) << clip.name;
	return read;
}

// The track numbers of a clip's video tracks, in catalogue order, and of its sound track.
uint64_t SoundTrackNumber(const TestClip &clip) { return ClipVideoTrackCount(clip) + 1; }

// Compares picture i with pattern frame first_frame + i. A failed ASSERT leaves only this helper,
// so the calling test goes on with its next track or clip.
void ExpectPatternPictures(const std::vector<DecodedPicture> &pictures, const ClipVideoTrack &video,
                           uint32_t first_frame = 0) {
	for (uint32_t i = 0; i < pictures.size(); ++i) {
		SCOPED_TRACE("frame " + std::to_string(first_frame + i));
		ASSERT_EQ(pictures[i].width, video.width);
		ASSERT_EQ(pictures[i].height, video.height);
		for (uint32_t plane = 0; plane < 3; ++plane)
			ASSERT_EQ(pictures[i].planes[plane], ClipPatternPlane(plane, first_frame + i, video.width, video.height))
			    << "plane " << plane;
	}
}

TEST(WebmTestClips, EveryVideoTrackDecodesToThePatternByteForByte) {
	for (const TestClip &clip : kTestClips) {
		SCOPED_TRACE(clip.name);
		const ReadClip read = Read(clip);
		// A cut clip runs out of bytes inside an element, so the parser reports the end of the
		// file instead of completion.
		EXPECT_EQ(read.status.code, clip.cut ? webm::Status::kEndOfFile : webm::Status::kOkCompleted);
		// The scale is in nanoseconds per tick, so 1000000 makes a tick one millisecond, and the
		// frame times below are milliseconds.
		EXPECT_EQ(read.timecode_scale, 1000000u);
		// Track numbers start at 1 and the catalogue's array at 0, hence number - 1. The sound
		// track takes the number after the last video track.
		for (uint64_t number = 1; number <= ClipVideoTrackCount(clip); ++number) {
			const ClipVideoTrack &video = clip.video[number - 1];
			const ReadTrack *track = read.FindTrack(number);
			ASSERT_NE(track, nullptr);
			EXPECT_EQ(track->type, 1u);
			EXPECT_EQ(track->codec_id, ClipCodecId(video.codec));
			EXPECT_EQ(track->width, video.width);
			EXPECT_EQ(track->height, video.height);
			const std::vector<const ReadFrame *> frames = read.TrackFrames(number);
			// How many frames survive a cut isn't fixed here, so the checks below run over those
			// that were read.
			if (!clip.cut)
				ASSERT_EQ(frames.size(), kClipFrameCount);
			for (uint32_t f = 0; f < frames.size(); ++f) {
				EXPECT_EQ(frames[f]->key, f % kClipKeyFrameInterval == 0) << "frame " << f;
				// Frames are 100 ms apart: frame 3 must carry the time 300.
				EXPECT_EQ(frames[f]->time, int64_t(f) * 100) << "frame " << f;
			}
			// The decoder used here refuses AV1, so such a track is checked only up to its
			// container data: codec name, size, key flags and times.
			if (video.codec == ClipCodec::AV1)
				continue;
			const std::vector<DecodedPicture> pictures = DecodeVideoTrack(read, number);
			// Each stored frame must give exactly one picture, otherwise picture i would no longer
			// belong to pattern frame i.
			ASSERT_EQ(pictures.size(), frames.size());
			ExpectPatternPictures(pictures, video);
		}
	}
}

TEST(WebmTestClips, ClustersStartAtKeyFrames) {
	for (const TestClip &clip : kTestClips) {
		// The cluster layout is checked only for clips from the tests' own writer, and a cut clip
		// has lost its last cluster.
		if (clip.writer != ClipWriter::Tests || clip.cut)
			continue;
		SCOPED_TRACE(clip.name);
		EXPECT_EQ(Read(clip).clusters, 3u) << "frames 0, 4 and 8";
	}
}

// The decoded tone against the one that was encoded: Vorbis is lossy, so the check is the error's
// energy against the signal's, and the length.
void ExpectTone(const DecodedSound &sound) {
	ASSERT_TRUE(sound.ok);
	EXPECT_EQ(sound.channels, kToneChannels);
	EXPECT_EQ(sound.rate, kToneRate);
	// Samples are interleaved, so a frame is one sample of every channel.
	const size_t frames = sound.samples.size() / kToneChannels;
	// Raw packets carry no granule position to trim the last block, which comes out whole.
	EXPECT_GE(frames, kToneFrames);
	EXPECT_LE(frames, kToneFrames + 2048);
	double signal = 0, noise = 0;
	// The smaller count keeps the loop inside the samples when the sound came out too short, since
	// the length check above doesn't stop the function.
	for (size_t n = 0; n < std::min<size_t>(frames, kToneFrames); ++n)
		for (uint32_t channel = 0; channel < kToneChannels; ++channel) {
			const double expected = ClipToneSample(channel, uint32_t(n));
			const double difference = sound.samples[n * kToneChannels + channel] - expected;
			signal += expected * expected;
			noise += difference * difference;
		}
	// 30 dB means the signal holds more than 1000 times the energy of the error, as 10 *
	// log10(1000) is 30. With no samples at all the quotient is 0 / 0, which compares false and
	// fails the check.
	EXPECT_GT(10 * std::log10(signal / noise), 30.0) << "signal to noise in dB";
}

TEST(WebmTestClips, VorbisTracksDecodeToTheTone) {
	for (const TestClip &clip : kTestClips) {
		if (clip.sound != ClipSound::Vorbis && clip.sound != ClipSound::VorbisLongComment)
			continue;
		SCOPED_TRACE(clip.name);
		const ReadClip read = Read(clip);
		const ReadTrack *track = read.FindTrack(SoundTrackNumber(clip));
		ASSERT_NE(track, nullptr);
		EXPECT_EQ(track->type, 2u);
		EXPECT_EQ(track->codec_id, "A_VORBIS");
		// The sound of a cut clip stops early, so the length check in ExpectTone couldn't hold;
		// its track header is still checked above.
		if (clip.cut)
			continue;
		ExpectTone(DecodeVorbisTrack(read, track->number));
	}
}

TEST(WebmTestClips, LacedAndGroupedSoundCarriesThePacketsOfThePlainClip) {
	// The plain clip sets the reference: one packet per block, no block groups. It has one video
	// track, which makes track 2 the sound.
	const ReadClip plain = Read(Clip("vp8_64x48_vorbis"));
	std::vector<Bytes> packets;
	for (const ReadFrame *frame : plain.TrackFrames(2)) {
		EXPECT_EQ(frame->lacing, 0);
		EXPECT_FALSE(frame->in_block_group);
		packets.push_back(frame->bytes);
	}
	// Without this, a reader that found no sound in any of the clips would pass the comparisons
	// below with empty lists.
	ASSERT_GT(packets.size(), 8u);

	const ReadClip laced = Read(Clip("laced_sound"));
	std::vector<Bytes> laced_packets;
	int xiph = 0, ebml = 0;
	for (const ReadFrame *frame : laced.TrackFrames(2)) {
		laced_packets.push_back(frame->bytes);
		xiph += frame->lacing == int(webm::Lacing::kXiph);
		ebml += frame->lacing == int(webm::Lacing::kEbml);
		EXPECT_GT(frame->frames_in_block, 1) << "every block but a cluster's last few holds several";
	}
	// Lacing changes only how packets are packed into blocks, so once unpacked they must match in
	// number, order and bytes.
	EXPECT_EQ(laced_packets, packets);
	EXPECT_GT(xiph, 0);
	EXPECT_GT(ebml, 0);

	const ReadClip groups = Read(Clip("block_groups"));
	std::vector<Bytes> grouped_packets;
	// This walks the frames of both tracks, so the video must be stored in block groups too, while
	// only the sound is collected.
	for (const ReadFrame &frame : groups.frames) {
		EXPECT_TRUE(frame.in_block_group);
		if (frame.track == 2)
			grouped_packets.push_back(frame.bytes);
	}
	EXPECT_EQ(grouped_packets, packets);
	ExpectTone(DecodeVorbisTrack(groups, 2));
}

TEST(WebmTestClips, TheLongCommentNeedsATwoByteLaceAndNamesTheCodec) {
	const ReadClip read = Read(Clip("vorbis_long_comment"));
	const ReadTrack *track = read.FindTrack(2);
	ASSERT_NE(track, nullptr);
	Bytes headers[3];
	ASSERT_TRUE(SplitVorbisCodecPrivate(track->codec_private, headers));
	EXPECT_GE(headers[1].size(), 255u);
	// Byte 0 is the packet count less one and byte 1 the size of the first header, so byte 2
	// starts the comment header's size. Xiph lacing adds bytes up until one is below 255: a size
	// of 340 is written as 255, 85.
	EXPECT_EQ(track->codec_private[2], 255) << "the comment header's size takes two lace bytes";
	// The comment header's text holds the codec's name past its own signature.
	const std::string comment(headers[1].begin() + 7, headers[1].end());
	// The seven bytes skipped above are the packet type and the signature; with them left in, the
	// search would find the signature and prove nothing.
	EXPECT_NE(comment.find("vorbis"), std::string::npos);
	const DecodedSound sound = DecodeVorbisTrack(read, 2);
	EXPECT_EQ(sound.comment.size(), 300u);
	EXPECT_NE(sound.comment.find("vorbis"), std::string::npos);
	ExpectTone(sound);
}

TEST(WebmTestClips, HardCasesHoldWhatTheirNamesSay) {
	{
		const ReadClip read = Read(Clip("two_video_tracks"));
		ASSERT_EQ(read.tracks.size(), 2u);
		EXPECT_EQ(read.tracks[0].type, 1u);
		EXPECT_EQ(read.tracks[1].type, 1u);
	}
	{
		const ReadClip read = Read(Clip("sound_only"));
		ASSERT_EQ(read.tracks.size(), 1u);
		EXPECT_EQ(read.tracks[0].type, 2u);
		// Both counts agree only if no frame belongs to another track.
		EXPECT_EQ(read.TrackFrames(1).size(), read.frames.size());
		ExpectTone(DecodeVorbisTrack(read, 1));
	}
	{
		const ReadClip read = Read(Clip("opus_sound"));
		const ReadTrack *track = read.FindTrack(2);
		ASSERT_NE(track, nullptr);
		EXPECT_EQ(track->codec_id, "A_OPUS");
		EXPECT_EQ(std::string(track->codec_private.begin(), track->codec_private.begin() + 8), "OpusHead");
		EXPECT_EQ(read.TrackFrames(2).size(), 50u) << "a packet every 20 ms for a second";
	}
	{
		const ReadClip read = Read(Clip("av1_video"));
		ASSERT_EQ(read.tracks.size(), 1u);
		EXPECT_EQ(read.tracks[0].codec_id, "V_AV1");
		VpxPictureDecoder decoder;
		// This refusal is why the pattern test above leaves AV1 tracks undecoded.
		EXPECT_FALSE(decoder.Open(read.tracks[0].codec_id));
	}
	{
		const ReadClip read = Read(Clip("sound_track_without_frames"));
		const ReadTrack *track = read.FindTrack(2);
		ASSERT_NE(track, nullptr);
		EXPECT_EQ(track->codec_id, "A_VORBIS");
		Bytes headers[3];
		EXPECT_TRUE(SplitVorbisCodecPrivate(track->codec_private, headers));
		// The track is declared with usable codec headers but has no blocks, while the video
		// beside it is complete.
		EXPECT_TRUE(read.TrackFrames(2).empty());
		EXPECT_EQ(read.TrackFrames(1).size(), kClipFrameCount);
	}
}

TEST(WebmTestClips, TheCutCopyEndsInsideItsSecondClusterAfterWholeFrames) {
	const ReadClip whole = Read(Clip("vp8_64x48_vorbis"));
	const ReadClip cut = Read(Clip("cut_in_cluster"));
	EXPECT_EQ(cut.status.code, webm::Status::kEndOfFile);
	EXPECT_EQ(cut.clusters, 2u);
	// Has to stop the test on failure: the loop below indexes the whole clip's frames by the cut
	// clip's count.
	ASSERT_LT(cut.frames.size(), whole.frames.size());
	// Video frames 0 to 3 come whole from the first cluster, and at least one from the second.
	const std::vector<const ReadFrame *> video = cut.TrackFrames(1);
	// With a key frame every 4 frames and a cluster starting at each, the bounds allow 5 to 7
	// video frames: all of the first cluster and part of the second.
	EXPECT_GT(video.size(), kClipKeyFrameInterval);
	EXPECT_LT(video.size(), 2 * kClipKeyFrameInterval);
	// The cut clip must be a plain prefix of the whole one, with both tracks interleaved in the
	// same order and no frame shortened by the cut.
	for (size_t i = 0; i < cut.frames.size(); ++i) {
		EXPECT_EQ(cut.frames[i].track, whole.frames[i].track);
		EXPECT_EQ(cut.frames[i].bytes, whole.frames[i].bytes);
	}
}

// The raw pictures vpxenc read, which the Lua twin of the pattern is checked against, are the
// pattern itself.
TEST(WebmTestClips, RawPatternFilesHoldThePattern) {
	for (const auto &[width, height] : {std::pair<uint32_t, uint32_t>{64, 48}, {321, 241}}) {
		SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
		FILE *file = std::fopen(TestClipPath(ClipPatternFileName(width, height).c_str()).c_str(), "rb");
		ASSERT_NE(file, nullptr);
		for (uint32_t f = 0; f < kClipFrameCount; ++f)
			for (uint32_t plane = 0; plane < 3; ++plane) {
				std::vector<uint8_t> expected = ClipPatternPlane(plane, f, width, height), actual(expected.size());
				// The file is read straight through, plane after plane and frame after frame with
				// nothing between them, so one wrong size would shift all that follows.
				ASSERT_EQ(std::fread(actual.data(), 1, actual.size(), file), actual.size());
				ASSERT_EQ(actual, expected) << "frame " << f << " plane " << plane;
			}
		// Nothing may follow the last plane of the last frame.
		EXPECT_EQ(std::fgetc(file), EOF);
		std::fclose(file);
	}
}

} // namespace
