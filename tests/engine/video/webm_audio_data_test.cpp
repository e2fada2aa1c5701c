// The sound of WebM movies: libvorbis fed the packets as the file stores them gives the samples that
// libvorbis decoding the same packets directly gives, under the 16-bit rule; headers in
// CodecPrivate with long laces; the end, cut files, closed movies, seeks and threads.

#include "engine/io/memory_driver.h"
#include "engine/video/frame_decoding_worker.h"
#include "engine/video/video_frame.h"
#include "engine/video/webm_audio_data.h"
#include "engine/video/webm_movie.h"
#include "engine/video/xiph_lacing.h"
#include "tests/engine/video/clips/clip_decoders.h"
#include "tests/engine/video/clips/clip_pattern.h"
#include "tests/engine/video/webm_movie_files.h"

#include <gtest/gtest.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vx::test;
using vx::AudioData;
using vx::shared_ptr;
using vx::WebMMovie;

// The 16-bit rule: scaled by 32768, rounded to nearest, clamped.
std::vector<int16_t> ToSamples(const std::vector<float> &samples) {
	std::vector<int16_t> out;
	for (float x : samples)
		out.push_back(int16_t(std::clamp<long>(std::lrint(x * 32768.0f), -32768, 32767)));
	return out;
}

class WebMSound : public WebMMovieFiles {
protected:
	// Every sample the data gives until it leaves Ready; the byte counts must be whole sample frames
	// within the frame size.
	static std::vector<int16_t> Drain(AudioData &data) {
		std::vector<int16_t> out;
		const uint64_t frame_size = data.GetFrameSize();
		std::vector<uint8_t> buffer(frame_size + 1);
		for (int calls = 0; data.GetState() == AudioData::Ready && calls < 100000; ++calls) {
			vx::time timestamp;
			// At an odd address on purpose.
			const uint64_t bytes = data.GetFrame(buffer.data() + 1, timestamp);
			EXPECT_LE(bytes, frame_size);
			EXPECT_EQ(bytes % (2u * data.GetFormat().channels), 0u);
			if (!bytes)
				continue;
			const size_t at = out.size();
			out.resize(at + bytes / 2);
			std::memcpy(out.data() + at, buffer.data() + 1, bytes);
		}
		return out;
	}
	// The long block size that the track's setup header declares, read with libvorbis here.
	long LongBlockSize(const char *name) {
		const TestClip &clip = Clip(name);
		const ReadClip read = ReadBack(clip);
		const ReadTrack *track = read.FindTrack(ClipVideoTrackCount(clip) + 1);
		Bytes headers[3];
		if (!track || !SplitVorbisCodecPrivate(track->codec_private, headers))
			return -1;
		vorbis_info info;
		vorbis_comment comment;
		vorbis_info_init(&info);
		vorbis_comment_init(&comment);
		for (int i = 0; i < 3; ++i) {
			ogg_packet packet{};
			packet.packet = headers[i].data();
			packet.bytes = long(headers[i].size());
			packet.b_o_s = i == 0;
			vorbis_synthesis_headerin(&info, &comment, &packet);
		}
		const long size = vorbis_info_blocksize(&info, 1);
		vorbis_comment_clear(&comment);
		vorbis_info_clear(&info);
		return size;
	}
	std::vector<int16_t> Reference(const char *name) {
		const TestClip &clip = Clip(name);
		const DecodedSound sound = DecodeVorbisTrack(ReadBack(clip), ClipVideoTrackCount(clip) + 1);
		EXPECT_TRUE(sound.ok) << name;
		return ToSamples(sound.samples);
	}
};

TEST_F(WebMSound, SamplesEqualLibvorbisOnTheSamePacketsThenTheTrackEnds) {
	for (const char *name :
	     {"vp8_64x48_vorbis", "vp9_64x48_vorbis", "vorbis_long_comment", "laced_sound", "block_groups"}) {
		SCOPED_TRACE(name);
		const std::vector<int16_t> expected = Reference(name);
		ASSERT_GT(expected.size(), kToneFrames);
		WebMMovie movie;
		Open(movie, name);
		AudioData *data = movie.GetAudioData();
		ASSERT_NE(data, nullptr);
		const vx::AudioFormat &format = data->GetFormat();
		EXPECT_EQ(format.GetEncoding(), vx::AudioFormat::PCM);
		EXPECT_EQ(format.GetChannels(), kToneChannels);
		EXPECT_EQ(format.GetFrequency(), kToneRate);
		EXPECT_EQ(format.GetResolution(), 16);
		EXPECT_EQ(data->GetDataSize(), 1024u);
		EXPECT_EQ(data->GetFrameSize(), kToneChannels * LongBlockSize(name) / 2 * 4);
		EXPECT_FALSE(data->Seek(vx::time()));

		EXPECT_EQ(Drain(*data), expected);
		EXPECT_EQ(data->GetState(), AudioData::Ended);
		vx::time timestamp;
		std::vector<uint8_t> buffer(data->GetFrameSize());
		EXPECT_EQ(data->GetFrame(buffer.data(), timestamp), 0u);
		EXPECT_EQ(data->GetState(), AudioData::Ended);
	}
}

TEST_F(WebMSound, SeekStartsTheDecoderAfreshSoThatTheSoundRepeatsExactly) {
	WebMMovie movie;
	Open(movie, "vp8_64x48_vorbis");
	AudioData *data = movie.GetAudioData();
	const std::vector<int16_t> first = Drain(*data);
	// Half-way through, then back to the start.
	ASSERT_TRUE(movie.Seek(0));
	EXPECT_EQ(data->GetState(), AudioData::Ended) << "the state follows reads, not seeks";
	WebMMovie again;
	Open(again, "vp8_64x48_vorbis");
	std::vector<uint8_t> buffer(again.GetAudioData()->GetFrameSize());
	vx::time timestamp;
	for (int i = 0; i < 5; ++i)
		again.GetAudioData()->GetFrame(buffer.data(), timestamp);
	ASSERT_TRUE(again.Seek(0));
	EXPECT_EQ(Drain(*again.GetAudioData()), first);
}

TEST_F(WebMSound, ATrackWithoutFramesEndsACutOneIsDisconnectedAndAClosedMovieGivesNothing) {
	{
		WebMMovie movie;
		Open(movie, "sound_track_without_frames");
		EXPECT_TRUE(Drain(*movie.GetAudioData()).empty());
		EXPECT_EQ(movie.GetAudioData()->GetState(), AudioData::Ended);
	}
	{
		// A read error is final: the reader is told to stop asking.
		WebMMovie movie;
		Open(movie, "cut_in_cluster");
		const std::vector<int16_t> got = Drain(*movie.GetAudioData());
		EXPECT_FALSE(got.empty());
		EXPECT_EQ(movie.GetAudioData()->GetState(), AudioData::Disconnected);
	}
	shared_ptr<AudioData> data;
	{
		WebMMovie movie;
		Open(movie, "vp8_64x48_vorbis");
		data = movie.GetAudioData();
		EXPECT_EQ(data->GetState(), AudioData::Ready);
	}
	EXPECT_EQ(data->GetState(), AudioData::Disconnected);
	std::vector<uint8_t> buffer(8192);
	vx::time timestamp;
	EXPECT_EQ(data->GetFrame(buffer.data(), timestamp), 0u);
	log.Take();
	EXPECT_FALSE(data->Open());
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|WebMAudioData cannot open: no movie"});
}

TEST_F(WebMSound, HeadersAreSplitByTheirXiphLacing) {
	auto split = [](std::vector<uint8_t> bytes, std::vector<size_t> sizes) {
		vx::XiphPacket packets[3];
		if (!vx::SplitXiphLacedHeaders(bytes.data(), bytes.size(), packets))
			return sizes.empty();
		for (int i = 0; i < 3; ++i)
			if (packets[i].size != sizes[i] || (i && packets[i].data != packets[i - 1].data + packets[i - 1].size))
				return false;
		return packets[0].data == bytes.data() + (bytes.size() - sizes[0] - sizes[1] - sizes[2]);
	};
	auto laced = [](std::vector<uint8_t> head, size_t body) {
		head.resize(head.size() + body, 7);
		return head;
	};
	EXPECT_TRUE(split(laced({2, 30, 40}, 30 + 40 + 50), {30, 40, 50}));
	EXPECT_TRUE(split(laced({2, 30, 255, 132}, 30 + 387 + 1), {30, 387, 1}));
	EXPECT_TRUE(split(laced({2, 255, 0, 1}, 255 + 1 + 2), {255, 1, 2}));
	// Refused: other counts, runs past the end, sizes past the end, empty packets.
	EXPECT_TRUE(split(laced({3, 30, 40, 50}, 200), {}));
	EXPECT_TRUE(split(laced({1, 30}, 60), {}));
	EXPECT_TRUE(split({2, 255, 255}, {}));
	EXPECT_TRUE(split(laced({2, 30, 40}, 70), {}));
	EXPECT_TRUE(split(laced({2, 30, 40}, 60), {}));
	EXPECT_TRUE(split(laced({2, 0, 40}, 60), {}));
	EXPECT_TRUE(split({}, {}));
	EXPECT_FALSE(vx::SplitXiphLacedHeaders(nullptr, 5, nullptr));
}

TEST_F(WebMSound, HeadersThatDoNotLaceOrThatLibvorbisRefusesFailTheOpen) {
	const TestClip &clip = Clip("vp8_64x48_vorbis");
	const ReadClip read = ReadBack(clip);
	const ReadTrack *track = read.FindTrack(2);
	ASSERT_NE(track, nullptr);
	std::ifstream in(TestClipPath(clip), std::ios::binary);
	const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const std::string codec_private(track->codec_private.begin(), track->codec_private.end());
	const size_t at = file.find(codec_private);
	ASSERT_NE(at, std::string::npos);

	shared_ptr<vx::io::Memory> memory = new vx::io::Memory;
	ASSERT_TRUE(filesystem.Mount(memory.get(), "mem/"));
	const struct {
		const char *name;
		size_t offset;
		char value;
	} cases[] = {
	    {"four packets", 0, 3},
	    {"a first lace past the end", 1, char(255)},
	    {"no identification header", 3, 0},
	    {"a damaged setup header", codec_private.size() - 40, 0x55},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		std::string damaged = file;
		damaged[at + c.offset] = c.value;
		if (c.offset == codec_private.size() - 40)
			std::fill(damaged.begin() + long(at + c.offset), damaged.begin() + long(at + codec_private.size()),
			          c.value);
		filesystem.FileSave(vx::string("mem/damaged.webm"), damaged.data(), damaged.size());
		log.Take();
		WebMMovie movie;
		EXPECT_FALSE(movie.Open("mem/damaged.webm"));
		std::vector<std::string> errors;
		for (const std::string &line : log.Take())
			if (line.rfind("debug|", 0) != 0)
				errors.push_back(line);
		EXPECT_EQ(errors, std::vector<std::string>{"error|Failed to initialize Vorbis audio stream"});
	}
}

// The sound read on one thread, the pictures on the decoding worker, the movie closed from a third
// at any moment: the parser is used by one at a time, and nothing is read after the close.
TEST_F(WebMSound, TheMovieMayBeClosedWhileItsSoundAndPicturesAreRead) {
	const std::vector<int16_t> expected = Reference("vp8_64x48_vorbis");
	for (int round = 0; round < 30; ++round) {
		SCOPED_TRACE(round);
		auto movie = std::make_unique<WebMMovie>();
		Open(*movie, "vp8_64x48_vorbis");
		shared_ptr<AudioData> sound = movie->GetAudioData();
		shared_ptr<vx::VideoData> video = movie->GetVideoData();
		std::vector<shared_ptr<vx::VideoFrame>> frames;
		std::vector<vx::future<bool>> answers;
		for (uint32_t i = 0; i < kClipFrameCount; ++i) {
			frames.push_back(new vx::VideoFrame);
			answers.push_back(video->GetFrameAsync(frames.back().get()));
		}
		std::atomic<bool> started{false};
		std::vector<int16_t> got;
		std::thread reader([&] {
			started = true;
			got = Drain(*sound);
		});
		while (!started) {
			std::this_thread::yield();
		}
		if (round % 2)
			std::this_thread::yield();
		if (round % 3 == 0)
			movie.reset();
		else
			movie->Close();
		reader.join();
		for (auto &answer : answers)
			answer.get();
		// Whatever came before the close is the start of the sound.
		ASSERT_LE(got.size(), expected.size());
		EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin()));
		EXPECT_NE(sound->GetState(), AudioData::Ready);
	}
}

// Seeks from the script's thread while the sound is read on another and the pictures on the
// worker: every read and seek takes the parser in turn, and the sound still comes to its end.
TEST_F(WebMSound, SeeksMayComeWhileSoundAndPicturesAreRead) {
	WebMMovie movie;
	Open(movie, "vp8_64x48_vorbis");
	shared_ptr<AudioData> sound = movie.GetAudioData();
	std::vector<shared_ptr<vx::VideoFrame>> frames;
	std::vector<vx::future<bool>> answers;
	for (uint32_t i = 0; i < 3 * kClipFrameCount; ++i) {
		frames.push_back(new vx::VideoFrame);
		answers.push_back(movie.GetVideoData()->GetFrameAsync(frames.back().get()));
	}
	std::thread reader([&] { Drain(*sound); });
	for (int i = 0; i < 20; ++i)
		EXPECT_TRUE(movie.Seek(i % 2 ? 0 : 500));
	reader.join();
	for (auto &answer : answers)
		answer.get();
	EXPECT_EQ(sound->GetState(), AudioData::Ended);
}

} // namespace
