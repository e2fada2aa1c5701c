// Reading WebM movies: which files open, frames per track in file order whatever the order of
// reads, the end of a track, the frame buffer, seeking, cut files and the file reader's contract.

#include "engine/video/mkv_reader.h"
#include "engine/video/webm_movie.h"
#include "tests/engine/video/clips/clip_pattern.h"
#include "tests/engine/video/webm_movie_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using namespace vx::test;
using vx::WebMMovie;

// Expected values of GetInputInfo().fourcc; the two differ only in the third byte from the low
// end, 0x38 against 0x39.
constexpr uint32_t kVP8 = 0x30385056;
constexpr uint32_t kVP9 = 0x30395056;

// What one read answered. A result of 0 brings a frame, 1 means the track has ended and -1 is an
// error or a closed movie; bytes stays empty unless the result is 0.
struct ReadResult {
	int result = 0;
	std::vector<uint8_t> bytes;
	int64_t ms = 0;
};

// The buffer, its capacity and the byte count live in the fixture and outlast a read, because the
// movie changes them in place and the tests check when it keeps or replaces the buffer.
class WebMMovieReading : public WebMMovieFiles {
protected:
	ReadResult Read(WebMMovie &movie, bool sound) {
		vx::time timestamp;
		ReadResult out;
		out.result = sound ? movie.ReadAudioFrame(buffer, bytes, capacity, timestamp)
		                   : movie.ReadVideoFrame(buffer, bytes, capacity, timestamp);
		// Copied out at once, since the next read may write into the same buffer.
		if (out.result == 0)
			out.bytes.assign(buffer.get(), buffer.get() + bytes);
		// Whole milliseconds, the rest cut off: 0 s and 900000000 ns give 900. It is filled in for
		// failed reads too, as the end-of-track test needs the time reported there.
		out.ms = int64_t(timestamp.sec) * 1000 + timestamp.ns / 1000000;
		return out;
	}
	// The frames of a track as the clip's own reading gives them.
	static std::vector<ReadResult> Expected(const ReadClip &read, uint64_t track) {
		// Timecodes count units of timecode_scale nanoseconds, so time 400 at a scale of 1000000
		// becomes 400 ms. Results stay 0, because a list holds only frames that can be read.
		std::vector<ReadResult> out;
		for (const ReadFrame *frame : read.TrackFrames(track))
			out.push_back({0, frame->bytes, frame->time * int64_t(read.timecode_scale) / 1000000});
		return out;
	}
	static void ExpectSame(const std::vector<ReadResult> &got, const std::vector<ReadResult> &expected) {
		// The sizes must agree before the loop indexes both lists. A failed ASSERT leaves only
		// this helper, so the calling test goes on.
		ASSERT_EQ(got.size(), expected.size());
		for (size_t i = 0; i < got.size(); ++i) {
			SCOPED_TRACE("frame " + std::to_string(i));
			EXPECT_EQ(got[i].result, 0);
			EXPECT_EQ(got[i].ms, expected[i].ms);
			EXPECT_EQ(got[i].bytes, expected[i].bytes);
		}
	}

	std::unique_ptr<uint8_t[]> buffer;
	// The capacity is what the movie is told the buffer can hold. It starts at 0 with no buffer,
	// so the first frame has to allocate one.
	uint64_t bytes = 0, capacity = 0;
};

TEST_F(WebMMovieReading, OpensMoviesWithOneVideoTrackAndAtMostAVorbisTrackAndRefusesTheRest) {
	// This message ends in a line break and the one for a missing file does not; the comparison
	// below is exact.
	const std::string unrecognized = "error|Unrecognized input file type.\n";
	// Rows that refuse the file leave out the fields after the line, which are then zero and not
	// looked at.
	const struct {
		const char *file;
		bool opens;
		std::string line;
		uint32_t fourcc, width, height;
		bool sound;
	} cases[] = {
	    {"vp8_64x48.webm", true, "", kVP8, 64, 48, false},
	    {"vp8_64x48_vorbis.webm", true, "", kVP8, 64, 48, true},
	    {"vp9_64x48.webm", true, "", kVP9, 64, 48, false},
	    {"vp9_64x48_vorbis.webm", true, "", kVP9, 64, 48, true},
	    {"vp8_321x241.webm", true, "", kVP8, 321, 241, false},
	    {"vpxenc_vp9_321x241.webm", true, "", kVP9, 321, 241, false},
	    // Of two video tracks the later one is played.
	    {"two_video_tracks.webm", true, "", kVP9, 321, 241, false},
	    // Comments of 255 bytes and more, holding the word "vorbis".
	    {"vorbis_long_comment.webm", true, "", kVP8, 64, 48, true},
	    {"laced_sound.webm", true, "", kVP8, 64, 48, true},
	    {"block_groups.webm", true, "", kVP8, 64, 48, true},
	    {"sound_track_without_frames.webm", true, "", kVP8, 64, 48, true},
	    {"cut_in_cluster.webm", true, "", kVP8, 64, 48, true},
	    {"sound_only.webm", false, unrecognized},
	    {"opus_sound.webm", false, unrecognized},
	    {"av1_video.webm", false, unrecognized},
	    {"pattern_64x48.i420", false, unrecognized},
	    {"nosuch.webm", false, "error|Failed to open input file 'nosuch.webm'"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.file);
		WebMMovie movie;
		EXPECT_EQ(movie.Open(c.file), c.opens);
		// Taken straight after the open, so that the lines compared belong to this file.
		const std::vector<std::string> lines = log.Take();
		if (c.opens) {
			// rfind from position 0 matches only at the start of the line. Other kinds of line may
			// be logged by a successful open, but no errors.
			for (const std::string &line : lines)
				EXPECT_NE(line.rfind("error|", 0), 0u) << line;
			EXPECT_EQ(movie.GetInputInfo().fourcc, c.fourcc);
			EXPECT_EQ(movie.GetInputInfo().width, c.width);
			EXPECT_EQ(movie.GetInputInfo().height, c.height);
			ASSERT_NE(movie.GetVideoData(), nullptr);
			EXPECT_EQ(movie.GetAudioData() != nullptr, c.sound);
			EXPECT_FALSE(movie.IsEOF());
		} else {
			// Exactly one line for a refused file, and the movie then answers like one that was
			// never opened.
			EXPECT_EQ(lines, std::vector<std::string>{c.line});
			EXPECT_EQ(movie.GetAudioData(), nullptr);
			EXPECT_TRUE(movie.IsEOF());
			EXPECT_FALSE(movie.Seek(0));
		}
	}
	EXPECT_FALSE(WebMMovie().Open(nullptr));
}

TEST_F(WebMMovieReading, EachTrackGivesItsFramesInFileOrderWhateverTheOrderOfReads) {
	for (const char *name :
	     {"vp8_64x48_vorbis", "laced_sound", "block_groups", "two_video_tracks", "vpxenc_vp8_64x48"}) {
		SCOPED_TRACE(name);
		const TestClip &clip = Clip(name);
		const ReadClip read = ReadBack(clip);
		const bool sound = clip.sound != ClipSound::None;
		// Video tracks are numbered from 1 and the sound track follows them. With two video tracks
		// the expected pictures are those of track 2, the one the movie plays.
		const std::vector<ReadResult> video = Expected(read, ClipVideoTrackCount(clip));
		const std::vector<ReadResult> audio = Expected(read, ClipVideoTrackCount(clip) + 1);
		ASSERT_EQ(video.size(), kClipFrameCount);
		// For a clip without sound no frames may turn up under the number after the last video
		// track, or the comparisons below would mean something else.
		ASSERT_EQ(!audio.empty(), sound);

		// All pictures first, then all sound.
		WebMMovie movie;
		// Reading one track to its end must not lose the frames of the other, which are asked for
		// only afterwards.
		Open(movie, name);
		std::vector<ReadResult> got_video, got_audio;
		for (ReadResult r = Read(movie, false); r.result == 0; r = Read(movie, false))
			got_video.push_back(r);
		if (sound)
			for (ReadResult r = Read(movie, true); r.result == 0; r = Read(movie, true))
				got_audio.push_back(r);
		ExpectSame(got_video, video);
		ExpectSame(got_audio, audio);

		// Taking turns.
		WebMMovie again;
		Open(again, name);
		got_video.clear();
		got_audio.clear();
		bool video_left = true, audio_left = sound;
		// Each flag falls when its own track ends, so the longer track is still read out after the
		// shorter one has finished.
		while (video_left || audio_left) {
			if (video_left) {
				const ReadResult r = Read(again, false);
				video_left = r.result == 0;
				if (video_left)
					got_video.push_back(r);
			}
			if (audio_left) {
				const ReadResult r = Read(again, true);
				audio_left = r.result == 0;
				if (audio_left)
					got_audio.push_back(r);
			}
		}
		ExpectSame(got_video, video);
		ExpectSame(got_audio, audio);
	}
}

TEST_F(WebMMovieReading, TheEndOfATrackGivesNoBytesOnEveryLaterCallAndKeepsTheLastTime) {
	WebMMovie movie;
	Open(movie, "vp8_64x48_vorbis");
	ReadResult last;
	for (ReadResult r = Read(movie, false); r.result == 0; r = Read(movie, false))
		last = r;
	EXPECT_EQ(last.ms, 900);
	// Read passes in a fresh timestamp each time, so the 900 must be written by the call that
	// reports the end. The byte count must likewise be set back to 0 from the last frame's size.
	for (int i = 0; i < 3; ++i) {
		const ReadResult r = Read(movie, false);
		EXPECT_EQ(r.result, 1);
		EXPECT_EQ(bytes, 0u);
		EXPECT_EQ(r.ms, 900);
	}

	// A sound track declared without frames ends at once.
	WebMMovie silent;
	Open(silent, "sound_track_without_frames");
	EXPECT_EQ(Read(silent, true).result, 1);
	EXPECT_EQ(Read(silent, true).result, 1);
	// The ended sound track does not keep the pictures from being read.
	EXPECT_EQ(Read(silent, false).result, 0);
}

TEST_F(WebMMovieReading, ALargerFrameReplacesTheBufferByOneOfItsSizeAndASmallerOneReusesIt) {
	WebMMovie movie;
	Open(movie, "vp8_64x48");
	// The first frame is a key frame, larger than the next.
	ASSERT_EQ(Read(movie, false).result, 0);
	const uint64_t first = bytes;
	// The new buffer is exactly as large as the frame, with nothing to spare.
	EXPECT_EQ(capacity, first);
	const uint8_t *kept = buffer.get();
	ASSERT_EQ(Read(movie, false).result, 0);
	// Guards the point of the test: a second frame as large as the first would not show that a
	// larger buffer is kept.
	ASSERT_LT(bytes, first);
	EXPECT_EQ(capacity, first);
	EXPECT_EQ(buffer.get(), kept);

	// The movie knows the buffer's size only from capacity. One byte is too small for the next
	// frame, which forces a replacement even after a larger buffer was in use.
	capacity = 1;
	buffer.reset(new uint8_t[1]);
	ASSERT_EQ(Read(movie, false).result, 0);
	EXPECT_EQ(capacity, bytes);
}

TEST_F(WebMMovieReading, SeekMovesPicturesToTheLastKeyFrameAtOrBeforeTheTimeAndSoundToItsCluster) {
	const TestClip &clip = Clip("vp8_64x48_vorbis");
	const ReadClip read = ReadBack(clip);
	const std::vector<ReadResult> video = Expected(read, 1);
	const std::vector<ReadResult> audio = Expected(read, 2);
	// The first sound packet of the cluster that starts with the key frame.
	auto first_sound_from = [&](int64_t ms) {
		// Takes the first packet at or after the key frame's time, or an empty result when there
		// is none.
		for (const ReadResult &r : audio)
			if (r.ms >= ms)
				return r;
		return ReadResult{};
	};
	// Key frames are pictures 0, 4 and 8. 399 ms still belongs to picture 0, while 400 ms is
	// exactly picture 4. A negative time goes to the first key frame and a time past the end to
	// the last.
	const struct {
		int ms;
		int key_frame;
	} cases[] = {{0, 0}, {-5, 0}, {399, 0}, {400, 4}, {500, 4}, {799, 4}, {850, 8}, {100000, 8}};
	WebMMovie movie;
	Open(movie, clip.name);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.ms);
		// Read to the end first, so that each seek starts from an ended track.
		while (Read(movie, false).result == 0) {
		}
		while (Read(movie, true).result == 0) {
		}
		EXPECT_TRUE(movie.Seek(c.ms));
		const ReadResult picture = Read(movie, false);
		EXPECT_EQ(picture.ms, video[c.key_frame].ms);
		EXPECT_EQ(picture.bytes, video[c.key_frame].bytes);
		const ReadResult sound = Read(movie, true);
		// The sound follows the key frame and not the time asked for: a seek to 500 ms lands on
		// picture 4 at 400 ms, so the first packet from 400 ms on is expected.
		const ReadResult expected = first_sound_from(video[c.key_frame].ms);
		EXPECT_EQ(sound.bytes, expected.bytes);
		EXPECT_EQ(sound.ms, expected.ms);
		// Reading goes on from there.
		EXPECT_EQ(Read(movie, false).bytes, video[c.key_frame + 1].bytes);
	}
}

TEST_F(WebMMovieReading, ACutFileGivesTheFramesBeforeTheCutThenAnErrorOnEveryCall) {
	const ReadClip read = ReadBack(Clip("cut_in_cluster"));
	const std::vector<ReadResult> video = Expected(read, 1);
	// Makes sure that the cut really cost some pictures.
	ASSERT_LT(video.size(), kClipFrameCount);
	WebMMovie movie;
	Open(movie, "cut_in_cluster");
	std::vector<ReadResult> got;
	// Declared outside the loop so that the result which ended it can be checked: it must be -1,
	// not the 1 of a normal end.
	ReadResult r;
	for (r = Read(movie, false); r.result == 0; r = Read(movie, false))
		got.push_back(r);
	ExpectSame(got, video);
	EXPECT_EQ(r.result, -1);
	EXPECT_EQ(Read(movie, false).result, -1);
	// A seek before the cut reads again.
	EXPECT_TRUE(movie.Seek(0));
	EXPECT_EQ(Read(movie, false).bytes, video[0].bytes);
}

TEST_F(WebMMovieReading, DurationIsTheSegmentsAndIsEOFWithoutVideoIsTrue) {
	const ReadClip read = ReadBack(Clip("vp8_64x48"));
	WebMMovie movie;
	EXPECT_TRUE(movie.IsEOF());
	EXPECT_EQ(movie.GetDuration(), vx::time());
	Open(movie, "vp8_64x48");
	// The duration is stored in timecode units: 1000 units at a scale of 1000000 would be
	// 1000000000 ns, one second.
	const int64_t ns = int64_t(read.duration * double(read.timecode_scale));
	EXPECT_EQ(int64_t(movie.GetDuration().sec) * 1000000000 + movie.GetDuration().ns, ns);
	movie.Close();
	EXPECT_TRUE(movie.IsEOF());
	EXPECT_EQ(movie.GetVideoData(), nullptr);
	vx::time timestamp;
	// A closed movie answers with the error, not with the end of the track.
	EXPECT_EQ(movie.ReadVideoFrame(buffer, bytes, capacity, timestamp), -1);
	EXPECT_FALSE(movie.Seek(0));
}

TEST_F(WebMMovieReading, OpenOnAnOpenMovieClosesItFirstAndDisconnectsItsData) {
	WebMMovie movie;
	Open(movie, "vp8_64x48_vorbis");
	// These references keep the old data alive after the movie lets go of it. They also keep its
	// address in use, so the pointer comparison below cannot meet a new object at the old place.
	vx::shared_ptr<vx::VideoData> video = movie.GetVideoData();
	vx::shared_ptr<vx::AudioData> audio = movie.GetAudioData();
	Open(movie, "vp9_64x48");
	EXPECT_EQ(audio->GetState(), vx::AudioData::Disconnected);
	EXPECT_TRUE(video->IsEOF());
	EXPECT_NE(movie.GetVideoData(), video.get());
	EXPECT_EQ(movie.GetInputInfo().fourcc, kVP9);
}

TEST_F(WebMMovieReading, AFifoOrAFolderWhereAMovieWasExpectedIsNotOpened) {
	// The process id keeps test runs at the same time out of each other's folder.
	const std::string folder = ::testing::TempDir() + "webm_movie_" + std::to_string(getpid());
	// Creates the parent folder as well, which mkfifo needs.
	std::filesystem::create_directories(folder + "/folder.webm");
	// Opening a fifo for reading normally blocks until a writer comes, and none does here, so a
	// movie that tried it would hang the test.
	ASSERT_EQ(mkfifo((folder + "/fifo.webm").c_str(), 0600), 0);
	vx::shared_ptr<vx::io::CFile> files = new vx::io::CFile(folder.c_str());
	ASSERT_TRUE(filesystem.Mount(files.get(), "tmp/"));
	for (const char *path : {"tmp/fifo.webm", "tmp/folder.webm"}) {
		SCOPED_TRACE(path);
		WebMMovie movie;
		EXPECT_FALSE(movie.Open(path));
		EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Failed to open input file '" + std::string(path) + "'"});
	}
	std::filesystem::remove_all(folder);
}

TEST_F(WebMMovieReading, TheFileReaderAnswersByItsContract) {
	vx::MkvReader reader;
	uint8_t byte = 0;
	int64_t total = -1, available = -1;
	EXPECT_EQ(reader.Read(0, 1, &byte), -1);
	EXPECT_EQ(reader.Length(&total, &available), -1);
	EXPECT_EQ(reader.Open(nullptr), -1);
	// Three answers are told apart: 1 for opened, 0 for a file that cannot be opened, and -1 for a
	// null name or a reader that already has a file.
	EXPECT_EQ(reader.Open("nosuch.webm"), 0);
	ASSERT_EQ(reader.Open("vp8_64x48.webm"), 1);
	EXPECT_EQ(reader.Open("vp8_64x48.webm"), -1);
	// Either pointer may be null when the caller wants only the other value.
	ASSERT_EQ(reader.Length(&total, nullptr), 0);
	EXPECT_EQ(reader.Length(nullptr, &available), 0);
	EXPECT_EQ(available, total);
	EXPECT_GT(total, 100);
	// Reading nothing succeeds even past the end, but a read that crosses the end is refused
	// whole: total - 1 with a count of 2 gives -1. In the last row position plus count does not
	// fit in int64_t, and the answer must still be -1.
	const struct {
		int64_t position, count;
		int result;
	} cases[] = {
	    {0, 1, 0},          {total - 1, 1, 0}, {total, 0, 0}, {total + 5, 0, 0},  {total, 1, -1},
	    {total - 1, 2, -1}, {-1, 1, -1},       {0, -1, -1},   {INT64_MAX, 1, -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.count));
		EXPECT_EQ(reader.Read(c.position, c.count, &byte), c.result);
	}
	// The EBML magic.
	uint8_t head[4] = {};
	ASSERT_EQ(reader.Read(0, 4, head), 0);
	EXPECT_EQ(head[0], 0x1A);
	EXPECT_EQ(head[3], 0xA3);
}

} // namespace
