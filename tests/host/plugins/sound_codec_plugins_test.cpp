/*
 * Loads the plug-ins of PROGRAM_DIR afresh for each test and uses the codec found there through
 * the engine's audio interface. The decoding tests build a sound file in memory, save it under
 * "mem:", open it by that path and compare the samples with the source pattern or with a reference
 * decoder. The last test takes the same road through a mixer.
 */
#include "tests/host/plugins/support/plugin_test_support.h"

#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/mixer/audio_io.h"
#include "engine/mixer/extract_audio_data.h"
#include "host/load_plugins.h"
#include "tests/engine/mixer/test_mixer.h"
#include "tests/plugins/sound_codec_sndfile/sound_files.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace plugin_test;
using vx::AudioData;
using vx::shared_ptr;

// The sound codec plug-in loaded from the program's folder, and files in memory under "mem:".
class SoundCodecPlugin : public PluginTest {
protected:
	// The base fixture empties the log before the plug-ins load, so the lines written by the
	// loading are still there for a test to take.
	void SetUp() override {
		PluginTest::SetUp();
		vx::GetFilesystem()->Mount(memory.get(), "mem:");
		ASSERT_TRUE(vx::core::LoadPlugins(PROGRAM_DIR));
	}
	void TearDown() override {
		vx::GetFilesystem()->Unmount(memory.get());
		PluginTest::TearDown();
	}
	void Put(const char *path, const std::string &bytes) {
		ASSERT_TRUE(vx::GetFilesystem()->FileSave(vx::string(path), bytes.data(), bytes.size()));
	}

	// Mounting and unmounting go by this same pointer, so the driver has to stay until TearDown
	// has run.
	vx::shared_ptr<vx::io::Memory> memory{new vx::io::Memory};
};

TEST_F(SoundCodecPlugin, TheProgramsFolderHoldsTheCodec) {
	vx::AudioIO *io = vx::GetAudioIO();
	// Ends the test when no codec is there, because codecs[0] is read next.
	ASSERT_EQ(io->codecs.size(), 1u);
	EXPECT_STREQ(io->codecs[0]->GetName(), "SNDFILE");
	EXPECT_STREQ(io->GetSupportedExt().c_str(), "wav,ogg,oga,opus,flac,aif,aiff,aifc,au,snd,caf,w64,mp3");
	EXPECT_THAT(TakeLog(), ::testing::Contains("debug:  - Plugin SoundCodecSndfile [libsndfile] version 1.0"));
}

TEST_F(SoundCodecPlugin, WavFilesComeBackSampleForSample) {
	const std::vector<int16_t> stereo = sound_files::Pattern16(48000 * 2 + 17, 2);
	const std::vector<uint8_t> bytes8 = sound_files::Pattern8(8000);
	std::vector<int16_t> expected8;
	// 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0 and
	// 255 becomes 32512.
	for (uint8_t x : bytes8)
		expected8.push_back(int16_t((int(x) - 128) * 256));
	Put("mem:stereo.wav", sound_files::Wav16(2, 48000, stereo));
	Put("mem:mono8.wav", sound_files::Wav(1, 11025, 8, bytes8.data(), bytes8.size()));
	const struct {
		const char *path;
		uint8_t channels;
		uint32_t rate;
		const std::vector<int16_t> &samples;
	} cases[] = {{"mem:stereo.wav", 2, 48000, stereo}, {"mem:mono8.wav", 1, 11025, expected8}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.path);
		shared_ptr<AudioData> data(vx::GetAudioIO()->Open(c.path));
		ASSERT_NE(data, nullptr);
		EXPECT_EQ(data->GetFormat().GetChannels(), c.channels);
		EXPECT_EQ(data->GetFormat().GetFrequency(), c.rate);
		// The 8-bit file is expected at 16 bits too: the codec widens its samples.
		EXPECT_EQ(data->GetFormat().GetResolution(), 16);
		EXPECT_EQ(sound_files::ExtractSamples(data), c.samples);
	}
	// The file itself opened above; it is the codec name, which no loaded codec bears, that gives
	// null here.
	EXPECT_EQ(vx::GetAudioIO()->Open("mem:stereo.wav", "STB"), nullptr);
	EXPECT_EQ(vx::GetAudioIO()->Open("mem:missing.wav"), nullptr);
}

TEST_F(SoundCodecPlugin, OggVorbisDecodesAsLibvorbisfileDoesAndSeeksByTime) {
	const std::string file = sound_files::OggVorbis(sound_files::Music(96000, 2, 48000), 2, 48000);
	Put("mem:music.ogg", file);
	const std::vector<int16_t> reference = sound_files::DecodeWithVorbisfile(file);
	// Two seconds at 48000 Hz are 96000 frames, each with two samples.
	ASSERT_EQ(reference.size(), 96000u * 2);

	shared_ptr<AudioData> data(vx::GetAudioIO()->Open("mem:music.ogg"));
	ASSERT_NE(data, nullptr);
	const std::vector<int16_t> decoded = sound_files::ExtractSamples(data);
	ASSERT_EQ(decoded.size(), reference.size());
	// One 16-bit step of difference is allowed, as two decoders may round differently.
	EXPECT_LE(sound_files::MaxDifference(decoded.data(), reference.data(), decoded.size()), 1);

	// Half a second is 24000 frames, or 48000 interleaved samples, which is the offset into the
	// reference below.
	ASSERT_TRUE(data->Seek(vx::time(0, 500000000)));
	EXPECT_FALSE(data->IsEOF());
	vx::BinaryBlob blob;
	EXPECT_EQ(data->GetFrame(blob), vx::time(0, 500000000));
	ASSERT_GT(blob.GetDataSize(), 0u);
	// Two bytes make one sample, so this counts the samples of both channels together.
	const size_t count = size_t(blob.GetDataSize() / 2);
	EXPECT_LE(
	    sound_files::MaxDifference(reinterpret_cast<const int16_t *>(blob.GetData()), reference.data() + 48000, count),
	    1);
}

TEST_F(SoundCodecPlugin, AMixerLoadsAndStreamsFilesThroughTheCodec) {
	const std::vector<int16_t> samples = sound_files::Pattern16(4000, 2);
	Put("mem:short.wav", sound_files::Wav16(2, 48000, samples));
	// Stands outside the block because the mixer's deletion is read from it after the mixer is
	// gone.
	vx::test::MixerRecord record;
	{
		vx::shared_ptr<vx::test::TestMixer> mixer(new vx::test::TestMixer(record));
		mixer->decode_sounds = true;
		vx::audio::sSound sound = mixer->LoadSound("mem:short.wav");
		ASSERT_NE(sound, nullptr);
		// The size must hold before the comparison below, which reads that many bytes from both
		// buffers.
		ASSERT_EQ(mixer->decoded_bytes, samples.size() * 2);
		EXPECT_EQ(std::memcmp(mixer->decoded.data(), samples.data(), samples.size() * 2), 0);

		EXPECT_EQ(mixer->Stream("mem:short.wav"), 0);
		ASSERT_EQ(mixer->streams.size(), 1u);
		EXPECT_EQ(mixer->streams[0]->GetFormat().GetChannels(), 2);
		EXPECT_EQ(mixer->Stream("mem:nothing.wav"), vx::audio::Mixer::ChannelError);
		EXPECT_EQ(mixer->LoadSound("mem:nothing.wav"), nullptr);
		EXPECT_THAT(TakeLog(), ::testing::Contains("error: Unsupported audio format 'mem:nothing.wav'"));
	}
	// The mixer's deletion may be left to a task when its last pointer goes, so the count is read
	// only after the tasks are done.
	vx::GetTaskSystem()->WaitAllTasks();
	EXPECT_EQ(record.deleted, 1);
}

} // namespace
