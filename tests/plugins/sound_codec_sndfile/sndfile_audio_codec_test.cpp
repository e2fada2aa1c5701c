/*
 * Checks the sound codec through an AudioIO registry that holds it alone, mostly on files kept in
 * memory. A test builds a sound with the sound_files helpers, opens it as AudioData, and then
 * takes frames one at a time or extracts everything to compare 16-bit samples. A WAV file read
 * from start to end must match exactly, while Ogg Vorbis may differ by one step from
 * libvorbisfile's decoding. An AudioData keeps its reading place, so the order of GetFrame, Seek
 * and Close calls within a test matters.
 */
#include "engine/io/cfile.h"
#include "engine/mixer/audio_io.h"
#include "engine/mixer/extract_audio_data.h"
#include "plugins/sound_codec_sndfile/sndfile_audio_codec.h"
#include "plugins/sound_codec_sndfile/sndfile_audio_data.h"
#include "tests/engine/io/memory_files.h"
#include "tests/plugins/sound_codec_sndfile/sound_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using vx::AudioData;
using vx::shared_ptr;

// Files in memory, and the codec in a registry of its own.
class SndfileCodec : public ::testing::Test, protected vx::test::MemoryFiles {
protected:
	// Being the only entry, the codec sits at index 0, which the name test relies on.
	SndfileCodec() { io.codecs.push_back(new vx::SndfileAudioCodec); }

	shared_ptr<AudioData> Open(const char *path) { return shared_ptr<AudioData>(io.Open(path, "SNDFILE")); }
	// Overwrites the same file on each call and leaves it in place, so a test can open "sound"
	// again for a second, independent reader.
	shared_ptr<AudioData> OpenBytes(const std::string &bytes) {
		Put("sound", bytes);
		return Open("sound");
	}

	vx::AudioIO io;
};

TEST_F(SndfileCodec, NameAndExtensions) {
	EXPECT_STREQ(io.codecs[0]->GetName(), "SNDFILE");
	// The list is compared as one string, so the order of the extensions counts too.
	EXPECT_STREQ(io.GetSupportedExt().c_str(), "wav,ogg,oga,opus,flac,aif,aiff,aifc,au,snd,caf,w64,mp3");
}

TEST_F(SndfileCodec, PcmWavFilesComeOutSampleForSample) {
	// The extra 123 leave a short last piece: at 48 kHz the data comes 3000 sample frames at a
	// time, so 16 full pieces are followed by one of 123.
	const std::vector<int16_t> stereo = sound_files::Pattern16(48000 + 123, 2);
	const std::vector<int16_t> mono = sound_files::Pattern16(1000, 1);
	const std::vector<uint8_t> bytes8 = sound_files::Pattern8(777);
	// 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and
	// 255 becomes 32512.
	std::vector<int16_t> expected8;
	for (uint8_t x : bytes8)
		expected8.push_back(int16_t((int(x) - 128) * 256));
	const struct {
		const char *name;
		std::string file;
		uint8_t channels;
		uint32_t rate;
		std::vector<int16_t> samples;
	} cases[] = {
	    {"16-bit stereo 48 kHz", sound_files::Wav16(2, 48000, stereo), 2, 48000, stereo},
	    {"16-bit mono 22050 Hz", sound_files::Wav16(1, 22050, mono), 1, 22050, mono},
	    {"8-bit mono 8 kHz", sound_files::Wav(1, 8000, 8, bytes8.data(), bytes8.size()), 1, 8000, expected8},
	    {"empty", sound_files::Wav16(2, 48000, {}), 2, 48000, {}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		shared_ptr<AudioData> data = OpenBytes(c.file);
		ASSERT_NE(data, nullptr);
		const vx::AudioFormat &format = data->GetFormat();
		EXPECT_EQ(format.GetEncoding(), vx::AudioFormat::PCM);
		EXPECT_EQ(format.GetChannels(), c.channels);
		EXPECT_EQ(format.GetFrequency(), c.rate);
		EXPECT_EQ(format.GetResolution(), 16);
		// The size counts decoded bytes, not those in the file: 777 samples of 8 bits give 1554.
		EXPECT_EQ(data->GetDataSize(), c.samples.size() * 2);
		// A file without samples still opens, but is at its end before the first read.
		EXPECT_EQ(data->IsEOF(), c.samples.empty());
		EXPECT_EQ(sound_files::ExtractSamples(data), c.samples);
		EXPECT_TRUE(data->IsEOF());
		EXPECT_EQ(data->GetState(), AudioData::Ended);
	}
}

TEST_F(SndfileCodec, AFrameIsASixteenthOfASecondSoThat32FramesHoldMoreThanASecond) {
	// The expected length is the rate divided by 16, rounded up, and at least 256. 44100 / 16 is
	// 2756.25 and gives 2757, while 1000 / 16 would give 63 and is raised to 256.
	const struct {
		uint32_t rate;
		uint16_t channels;
		uint64_t frame_samples;
	} cases[] = {{48000, 2, 3000}, {44100, 2, 2757}, {96000, 1, 6000}, {8000, 1, 500}, {1000, 1, 256}, {11025, 6, 690}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.rate);
		shared_ptr<AudioData> data =
		    OpenBytes(sound_files::Wav16(c.channels, c.rate, sound_files::Pattern16(10, c.channels)));
		ASSERT_NE(data, nullptr);
		// In bytes: 3000 sample frames of 2 channels and 2 bytes make 12000. The file holds only
		// 10 sample frames, so the size depends on the format and not on the length of the sound.
		EXPECT_EQ(data->GetFrameSize(), c.frame_samples * c.channels * 2);
		EXPECT_GE(32 * c.frame_samples, c.rate);
	}
}

TEST_F(SndfileCodec, FramesFollowOneAnotherWithTheirTimes) {
	// 7000 sample frames come out as 3000, 3000 and 1000, so the last call is a short one.
	const std::vector<int16_t> samples = sound_files::Pattern16(7000, 2);
	shared_ptr<AudioData> data = OpenBytes(sound_files::Wav16(2, 48000, samples));
	ASSERT_NE(data, nullptr);
	vx::BinaryBlob blob;
	// 3000 frames are 1/16 s each.
	EXPECT_EQ(data->GetFrame(blob), vx::time(0, 0));
	EXPECT_EQ(data->GetFrame(blob), vx::time(0, 62500000));
	EXPECT_FALSE(data->IsEOF());
	// The call that takes the last samples also sets the end; no further empty read is needed to
	// find it.
	EXPECT_EQ(data->GetFrame(blob), vx::time(0, 125000000));
	EXPECT_TRUE(data->IsEOF());
	// GetFrame appends to the blob, so after three calls it holds the whole sound.
	ASSERT_EQ(blob.GetDataSize(), samples.size() * 2);
	EXPECT_EQ(std::memcmp(blob.GetData(), samples.data(), samples.size() * 2), 0);
	// Nothing more once ended.
	std::vector<char> buffer(data->GetFrameSize());
	vx::time timestamp;
	EXPECT_EQ(data->GetFrame(buffer.data(), timestamp), 0u);
}

TEST_F(SndfileCodec, SamplesReachABufferAtAnOddAddress) {
	const std::vector<int16_t> samples = sound_files::Pattern16(100, 1);
	shared_ptr<AudioData> data = OpenBytes(sound_files::Wav16(1, 8000, samples));
	ASSERT_NE(data, nullptr);
	// One byte longer than a frame, to leave room for the shift. Writing 16-bit values directly at
	// the shifted address would be misaligned. All 100 samples fit one frame of 500, hence 200
	// bytes in a single call.
	std::vector<char> buffer(data->GetFrameSize() + 1);
	vx::time timestamp;
	ASSERT_EQ(data->GetFrame(buffer.data() + 1, timestamp), 200u);
	EXPECT_EQ(std::memcmp(buffer.data() + 1, samples.data(), 200), 0);
}

TEST_F(SndfileCodec, OggVorbisDecodesAsLibvorbisfileDoesWithinOneStep) {
	const struct {
		const char *name;
		uint16_t channels;
		uint32_t rate;
		bool loud;
	} cases[] = {
	    {"stereo 48 kHz", 2, 48000, false},
	    {"mono 22050 Hz", 1, 22050, false},
	    // Encoding overshoots full scale: samples are clamped, never wrapped to the other sign.
	    {"loud square, stereo", 2, 44100, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string file =
		    sound_files::OggVorbis(sound_files::Music(c.rate, c.channels, c.rate, c.loud), c.channels, c.rate);
		// The helpers return nothing when they fail. Stopping here and after the reference
		// decoding keeps two empty results from passing as equal.
		ASSERT_FALSE(file.empty());
		const std::vector<int16_t> reference = sound_files::DecodeWithVorbisfile(file);
		ASSERT_FALSE(reference.empty());
		shared_ptr<AudioData> data = OpenBytes(file);
		ASSERT_NE(data, nullptr);
		EXPECT_EQ(data->GetFormat().GetChannels(), c.channels);
		EXPECT_EQ(data->GetFormat().GetFrequency(), c.rate);
		EXPECT_EQ(data->GetDataSize(), reference.size() * 2);
		const std::vector<int16_t> decoded = sound_files::ExtractSamples(data);
		// The lengths must agree before the comparison, which reads that many samples from both.
		ASSERT_EQ(decoded.size(), reference.size());
		// Each decoder rounds to 16 bits on its own, so one step is allowed. A sample that wrapped
		// to the other sign would be off by tens of thousands.
		EXPECT_LE(sound_files::MaxDifference(decoded.data(), reference.data(), decoded.size()), 1);
	}
}

TEST_F(SndfileCodec, SeekGoesByTimeAndTheNextFrameStartsThere) {
	const std::vector<int16_t> wav_samples = sound_files::Pattern16(48000, 2);
	const std::string vorbis = sound_files::OggVorbis(sound_files::Music(48000, 2, 48000), 2, 48000);
	const struct {
		const char *name;
		std::string file;
	} cases[] = {{"WAV", sound_files::Wav16(2, 48000, wav_samples)}, {"Ogg Vorbis", vorbis}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const std::vector<int16_t> whole = sound_files::ExtractSamples(OpenBytes(c.file));
		ASSERT_EQ(whole.size(), 96000u);
		shared_ptr<AudioData> data = Open("sound");
		ASSERT_NE(data, nullptr);
		std::vector<int16_t> frame(data->GetFrameSize() / 2);
		vx::time timestamp;
		// Moves the reading place off the start, so the seek below has to change it.
		ASSERT_EQ(data->GetFrame(frame.data(), timestamp), frame.size() * 2);

		ASSERT_TRUE(data->Seek(vx::time(0, 500000000)));
		EXPECT_EQ(data->GetFrame(frame.data(), timestamp), frame.size() * 2);
		EXPECT_EQ(timestamp, vx::time(0, 500000000));
		// Half a second is sample frame 24000, and with two interleaved channels that is sample
		// 48000 of the whole.
		EXPECT_LE(sound_files::MaxDifference(frame.data(), whole.data() + 48000, frame.size()), 1);

		// Before the start or past the end: refused, and reading goes on where it was.
		EXPECT_FALSE(data->Seek(vx::time(-1, 500000000)));
		// One millisecond past the end, which is 48 sample frames too far. The refused time above
		// is half a second before the start.
		EXPECT_FALSE(data->Seek(vx::time(1, 1000000)));
		EXPECT_EQ(data->GetFrame(frame.data(), timestamp), frame.size() * 2);
		// The frame read after the successful seek began at 0.5 s and lasted 1/16 s, so this one
		// starts at 0.5625 s if the refused seeks moved nothing.
		EXPECT_EQ(timestamp, vx::time(0, 562500000));

		// The very end ends the data; a seek back makes it ready again.
		ASSERT_TRUE(data->Seek(vx::time(1, 0)));
		EXPECT_TRUE(data->IsEOF());
		EXPECT_EQ(data->GetFrame(frame.data(), timestamp), 0u);
		ASSERT_TRUE(data->Seek(vx::time(0, 0)));
		EXPECT_FALSE(data->IsEOF());
		EXPECT_EQ(sound_files::ExtractSamples(data).size(), whole.size());

		// Closing is final, unlike reaching the end: even a seek to the start is refused
		// afterwards.
		data->Close();
		EXPECT_EQ(data->GetState(), AudioData::Ended);
		EXPECT_FALSE(data->Seek(vx::time(0, 0)));
		EXPECT_EQ(data->GetFrame(frame.data(), timestamp), 0u);
	}
}

TEST_F(SndfileCodec, DamagedFilesOpenAsNothingOrReadShort) {
	const std::vector<int16_t> samples = sound_files::Pattern16(1000, 2);
	const std::string good = sound_files::Wav16(2, 48000, samples);
	std::string noise(4096, '\0');
	// A fixed seed gives the same bytes on every run, so a failure can be repeated.
	std::mt19937 random(62);
	for (char &c : noise)
		c = char(random());
	std::string many_channels = sound_files::Wav16(2, 48000, samples);
	// In this header the channel count is at offset 22 and the rate at 24 to 27, low byte first.
	// The bytes set below therefore read as 0x00980000, or 9961472 Hz.
	many_channels[22] = char(200); // channels
	std::string huge_rate = good;
	huge_rate[24] = 0, huge_rate[25] = 0, huge_rate[26] = char(0x98), huge_rate[27] = 0; // 9.9 MHz
	std::string zero_rate = good;
	zero_rate[24] = zero_rate[25] = zero_rate[26] = zero_rate[27] = 0;
	// The header takes 44 bytes, so 400 bytes after it are 200 samples, and a 401st byte is half a
	// sample and is dropped. A data chunk that claims too much gives the 2000 samples really
	// present.
	const struct {
		const char *name;
		std::string file;
		int64_t samples_read; // -1: not opened
	} cases[] = {
	    {"empty file", "", -1},
	    {"random bytes", noise, -1},
	    {"text", "this is not a sound file at all, but it is long enough to be looked at", -1},
	    {"no fmt chunk", sound_files::Wav16(2, 48000, samples, {.fmt_chunk = false}), -1},
	    {"header cut short", good.substr(0, 30), -1},
	    {"more channels than the codec takes", many_channels, -1},
	    {"rate above the limit", huge_rate, -1},
	    {"rate 0", zero_rate, -1},
	    {"data cut short", good.substr(0, 44 + 400), 200},
	    {"data chunk larger than the file", sound_files::Wav16(2, 48000, samples, {.data_size = 100000000}), 2000},
	    {"odd byte at the end", good.substr(0, 44 + 401), 200},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		shared_ptr<AudioData> data = OpenBytes(c.file);
		if (c.samples_read < 0) {
			EXPECT_EQ(data, nullptr);
			continue;
		}
		ASSERT_NE(data, nullptr);
		const std::vector<int16_t> read = sound_files::ExtractSamples(data);
		// Must hold before the comparison below, which walks the original samples for as long as
		// the read ones last.
		ASSERT_EQ(int64_t(read.size()), c.samples_read);
		EXPECT_TRUE(std::equal(read.begin(), read.end(), samples.begin()));
		EXPECT_TRUE(data->IsEOF());
	}
}

TEST_F(SndfileCodec, MissingFilesFoldersAndPipesOpenAsNothing) {
	const std::string root = ::testing::TempDir() + "morvane_sndfile_XXXXXX";
	// mkdtemp writes the final name over the X characters, so it needs a changeable buffer ending
	// in a zero.
	std::vector<char> folder(root.begin(), root.end());
	folder.push_back('\0');
	ASSERT_NE(mkdtemp(folder.data()), nullptr);
	const std::string base = folder.data();
	ASSERT_EQ(mkdir((base + "/folder").c_str(), 0700), 0);
	// Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait for
	// ever. The codec has to return nothing instead of hanging.
	ASSERT_EQ(mkfifo((base + "/pipe").c_str(), 0600), 0);
	vx::shared_ptr<vx::io::CFile> host(new vx::io::CFile(base.c_str()));
	filesystem.Mount(host.get(), "host:");
	for (const char *path : {"host:folder", "host:pipe", "host:missing.wav", "missing.wav", ""}) {
		SCOPED_TRACE(path);
		EXPECT_EQ(Open(path), nullptr);
	}
	EXPECT_EQ(io.Open(nullptr), nullptr);
	// The file system was given a plain pointer and outlives host, so the mount is taken down
	// before host goes out of scope.
	filesystem.Unmount(host.get());
	std::filesystem::remove_all(base);
}

TEST_F(SndfileCodec, TwoThreadsDecodeTwoFilesAtOnce) {
	// Lengths, channel counts and rates all differ, so any decoding state shared between the two
	// readers would show in the samples.
	const std::vector<int16_t> a = sound_files::Pattern16(20000, 2), b = sound_files::Pattern16(30000, 1);
	Put("a.wav", sound_files::Wav16(2, 48000, a));
	Put("b.wav", sound_files::Wav16(1, 44100, b));
	std::vector<int16_t> got_a, got_b;
	std::thread first([&] { got_a = sound_files::ExtractSamples(Open("a.wav")); });
	std::thread second([&] { got_b = sound_files::ExtractSamples(Open("b.wav")); });
	// The results are written by the threads and may be read only after both joins.
	first.join();
	second.join();
	EXPECT_EQ(got_a, a);
	EXPECT_EQ(got_b, b);
}

} // namespace
