// The pictures of WebM movies: every VP8 and VP9 clip, from both writers, decodes to the pattern
// byte for byte on the calling thread and on the frame-decoding worker, with its time stamps; the
// end of the track, seeking, thread counts and closed movies.

#include "engine/video/frame_decoding_worker.h"
#include "engine/video/video_frame.h"
#include "engine/video/webm_movie.h"
#include "engine/video/webm_video_data.h"
#include "tests/engine/video/clips/clip_pattern.h"
#include "tests/engine/video/webm_movie_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vx::test;
using vx::shared_ptr;
using vx::VideoData;
using vx::VideoFrame;
using vx::WebMMovie;

// Holds the pattern check and the choice of clips that the tests below share; opening movies comes
// from the base class.
class WebMPictures : public WebMMovieFiles {
protected:
	// Checks one delivered picture in full: ready flag, time stamp, and the size, capacity and
	// bytes of its three planes.
	static void ExpectPattern(const VideoFrame &frame, uint32_t index, uint32_t width, uint32_t height) {
		SCOPED_TRACE("frame " + std::to_string(index));
		EXPECT_TRUE(frame.IsReady());
		// Integer milliseconds: at ten frames a second, frame 3 is due at 300.
		EXPECT_EQ(frame.GetTimestamp(), vx::time::from_ms(int(index * 1000 / kClipFramesPerSecond)));
		for (uint32_t plane = 0; plane < 3; ++plane) {
			const vx::BinaryBlob *blob = frame.GetPlaneData(plane);
			const std::vector<uint8_t> expected = ClipPatternPlane(plane, index, width, height);
			// Must stop here on a mismatch, because the comparison below reads expected.size()
			// bytes from the blob.
			ASSERT_EQ(blob->GetDataSize(), expected.size()) << "plane " << plane;
			// Capacity is the next multiple of 8192 strictly above the size. A 321x241 plane has
			// 77361 bytes, 77361 / 8192 is 9, so it gets 10 * 8192 = 81920; a plane of exactly
			// 8192 bytes would get 16384.
			EXPECT_EQ(blob->GetCapacity(), (expected.size() / 8192 + 1) * 8192) << "plane " << plane;
			const uint8_t *bytes = reinterpret_cast<const uint8_t *>(blob->GetData());
			EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + expected.size()), expected) << "plane " << plane;
		}
	}
	// Chooses by the first video slot, so clips with another codec there, or none, drop out, and
	// so do clips with Opus sound.
	static std::vector<const TestClip *> VideoClips() {
		std::vector<const TestClip *> out;
		for (const TestClip &clip : kTestClips)
			if (clip.video[0].codec == ClipCodec::VP8 || clip.video[0].codec == ClipCodec::VP9)
				if (clip.sound != ClipSound::Opus)
					out.push_back(&clip);
		return out;
	}
	// The video track the movie plays: the last one.
	static const ClipVideoTrack &Played(const TestClip &clip) { return clip.video[ClipVideoTrackCount(clip) - 1]; }
};

TEST_F(WebMPictures, EveryPictureEqualsThePatternThenTheEleventhCallFailsAndTheMovieHasEnded) {
	for (const TestClip *clip : VideoClips()) {
		SCOPED_TRACE(clip->name);
		const ClipVideoTrack &video = Played(*clip);
		WebMMovie movie;
		Open(movie, clip->name);
		VideoData *data = movie.GetVideoData();
		EXPECT_EQ(data->GetFormat().encoding, vx::VideoFormat::YV12);
		EXPECT_EQ(data->GetFormat().width, video.width);
		EXPECT_EQ(data->GetFormat().height, video.height);
		shared_ptr<VideoFrame> frame = new VideoFrame;
		// The number of pictures in a cut clip isn't known beforehand, so the counted loop is
		// skipped for it and the while loop below takes all there are.
		const uint32_t pictures = clip->cut ? 0 : kClipFrameCount;
		for (uint32_t i = 0; i < pictures; ++i) {
			ASSERT_TRUE(data->GetFrame(frame.get())) << i;
			ExpectPattern(*frame, i, video.width, video.height);
			// Holds after the last picture too: the end is noticed only by the call that finds no
			// further picture.
			EXPECT_FALSE(movie.IsEOF());
		}
		if (clip->cut) {
			// The pictures before the cut, then none.
			uint32_t i = 0;
			while (data->GetFrame(frame.get()))
				ExpectPattern(*frame, i++, video.width, video.height);
			EXPECT_GT(i, 0u);
			EXPECT_LT(i, kClipFrameCount);
		} else {
			EXPECT_FALSE(data->GetFrame(frame.get()));
		}
		// A failed call sets the ready flag as well, so code waiting on the flag isn't left
		// waiting at the end of the track.
		EXPECT_TRUE(frame->IsReady());
		EXPECT_TRUE(movie.IsEOF());
		// Asking again after the end keeps failing and doesn't start the track over.
		EXPECT_FALSE(data->GetFrame(frame.get()));
	}
}

TEST_F(WebMPictures, TheDecodingWorkerGivesThePicturesInOrder) {
	for (const char *name : {"vp8_64x48_vorbis", "vpxenc_vp9_321x241"}) {
		SCOPED_TRACE(name);
		const ClipVideoTrack &video = Played(Clip(name));
		WebMMovie movie;
		Open(movie, name);
		std::vector<shared_ptr<VideoFrame>> frames;
		std::vector<vx::future<bool>> answers;
		// Asks for one picture more than the clip has, and queues all eleven requests before
		// waiting for the first, so the worker has to keep them in order.
		for (uint32_t i = 0; i <= kClipFrameCount; ++i) {
			frames.push_back(new VideoFrame);
			answers.push_back(movie.GetVideoData()->GetFrameAsync(frames.back().get()));
		}
		for (uint32_t i = 0; i < kClipFrameCount; ++i) {
			ASSERT_TRUE(answers[i].get()) << i;
			ExpectPattern(*frames[i], i, video.width, video.height);
		}
		// The surplus request is answered with false instead of being left pending, and its frame
		// becomes ready all the same.
		EXPECT_FALSE(answers[kClipFrameCount].get());
		EXPECT_TRUE(frames[kClipFrameCount]->IsReady());
		EXPECT_TRUE(movie.IsEOF());
	}
}

TEST_F(WebMPictures, SeekGivesTheKeyFrameAtOrBeforeTheTimeEvenAfterTheEnd) {
	for (const char *name : {"vp8_64x48_vorbis", "vp9_64x48", "vpxenc_vp8_321x241", "block_groups"}) {
		SCOPED_TRACE(name);
		const ClipVideoTrack &video = Played(Clip(name));
		WebMMovie movie;
		Open(movie, name);
		shared_ptr<VideoFrame> frame = new VideoFrame;
		// Key frames lie at 0, 400 and 800 ms, so 500 goes back to 400, which is frame 4.
		ASSERT_TRUE(movie.Seek(500));
		ASSERT_TRUE(movie.GetVideoData()->GetFrame(frame.get()));
		ExpectPattern(*frame, 4, video.width, video.height);
		// Runs the movie to its end, so that the next seek has to start from the ended state.
		while (movie.GetVideoData()->GetFrame(frame.get())) {
		}
		EXPECT_TRUE(movie.IsEOF());
		// 850 goes back to the key frame at 800, leaving frames 8 and 9 to be read in order.
		ASSERT_TRUE(movie.Seek(850));
		for (uint32_t i = 8; i < kClipFrameCount; ++i) {
			ASSERT_TRUE(movie.GetVideoData()->GetFrame(frame.get()));
			ExpectPattern(*frame, i, video.width, video.height);
		}
		ASSERT_TRUE(movie.Seek(0));
		ASSERT_TRUE(movie.GetVideoData()->GetFrame(frame.get()));
		ExpectPattern(*frame, 0, video.width, video.height);
	}
}

// Counts far past what the machine runs (a script's number) are cut to what it runs: the decoder
// makes every thread's state at once, and would ask for more memory than exists.
TEST_F(WebMPictures, FrameThreadingStillGivesEveryPictureInOrder) {
	// The last two values turn negative when taken as a signed 32-bit int, so cutting them down
	// has to happen while they are still unsigned.
	for (uint32_t threads : {1u, 2u, 4u, 1000000u, 0x80000000u, 0xFFFFFFFFu}) {
		SCOPED_TRACE(threads);
		WebMMovie movie;
		Open(movie, "vp9_321x241", threads);
		shared_ptr<VideoFrame> frame = new VideoFrame;
		for (uint32_t i = 0; i < kClipFrameCount; ++i) {
			ASSERT_TRUE(movie.GetVideoData()->GetFrame(frame.get())) << i;
			ExpectPattern(*frame, i, 321, 241);
		}
		EXPECT_FALSE(movie.GetVideoData()->GetFrame(frame.get()));
	}
}

TEST_F(WebMPictures, TheThreadCountChangesOnlyBeforeOpen) {
	WebMMovie movie;
	Open(movie, "vp8_64x48");
	// Drops what opening the movie logged, so the comparison below sees the warning alone.
	log.Take();
	movie.GetVideoData()->SetDecodingThreadCount(4);
	EXPECT_EQ(log.Take(), std::vector<std::string>{"warn|WebMVideoData does not support changing the maximum number "
	                                               "of decoding thread after initialization"});
	shared_ptr<VideoFrame> frame = new VideoFrame;
	// The refused change must leave the open decoder working.
	EXPECT_TRUE(movie.GetVideoData()->GetFrame(frame.get()));

	// A video data without a movie takes a thread count silently, as it isn't open. It can't be
	// opened, counts as ended and gives no pictures, yet still marks the frame ready and accepts a
	// null frame.
	vx::WebMVideoData detached(nullptr);
	detached.SetDecodingThreadCount(2);
	EXPECT_TRUE(log.Take().empty());
	EXPECT_FALSE(detached.Open(64, 48, 0x30385056));
	EXPECT_TRUE(detached.IsEOF());
	EXPECT_FALSE(detached.Seek(0));
	EXPECT_FALSE(detached.GetFrame(frame.get()));
	EXPECT_TRUE(frame->IsReady());
	EXPECT_FALSE(detached.GetFrame(nullptr));
}

TEST_F(WebMPictures, AVideoDataOutlivingItsMovieGivesNoPictureAndSetsTheReadyFlag) {
	shared_ptr<VideoData> data;
	shared_ptr<VideoFrame> frame = new VideoFrame;
	{
		WebMMovie movie;
		Open(movie, "vp8_64x48_vorbis");
		// Takes a reference of its own, which keeps the video data alive when the movie is
		// destroyed at the end of this block.
		data = movie.GetVideoData();
		ASSERT_TRUE(data->GetFrame(frame.get()));
	}
	EXPECT_FALSE(data->GetFrame(frame.get()));
	EXPECT_TRUE(frame->IsReady());
	EXPECT_TRUE(data->IsEOF());
	// The asynchronous path must give an answer too; a future that was never fulfilled would block
	// here for good.
	EXPECT_FALSE(data->GetFrameAsync(frame.get()).get());
	EXPECT_TRUE(frame->IsReady());
}

// A movie closed while the worker decodes its pictures: the picture being made finishes, the rest
// answer false, nothing is read from the closed file.
TEST_F(WebMPictures, ClosingAMovieWhileTheWorkerDecodesItsPicturesIsSafe) {
	// Where the close falls among the decoded pictures depends on thread timing, so it is tried
	// many times.
	for (int round = 0; round < 20; ++round) {
		WebMMovie movie;
		Open(movie, "vp8_321x241");
		shared_ptr<VideoData> data = movie.GetVideoData();
		std::vector<shared_ptr<VideoFrame>> frames;
		std::vector<vx::future<bool>> answers;
		for (uint32_t i = 0; i < kClipFrameCount; ++i) {
			frames.push_back(new VideoFrame);
			answers.push_back(data->GetFrameAsync(frames.back().get()));
		}
		// Called with requests still queued; every future taken above must be answered
		// nonetheless, or get() below would hang.
		movie.Close();
		bool ended = false;
		for (uint32_t i = 0; i < kClipFrameCount; ++i) {
			const bool answer = answers[i].get();
			EXPECT_TRUE(frames[i]->IsReady());
			// Pictures come in order until the close, none after.
			EXPECT_FALSE(answer && ended) << i;
			// A picture answered with true must be complete, even if the movie was closed while it
			// was being made.
			if (answer)
				ExpectPattern(*frames[i], i, 321, 241);
			// Once one answer is false, a later true fails the check above: true, true, false,
			// false passes, while true, false, true fails at index 2.
			ended = ended || !answer;
		}
	}
}

} // namespace
