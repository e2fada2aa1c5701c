/*
 * Checks audio format sizes, codec selection, the joined extension list and frame reading, with
 * scripted codecs and data in place of real files. The order in which codecs are added to AudioIO
 * decides both who is asked first and how the extensions are listed. Audio data is reference
 * counted, and a live count of 0 at the end shows that the opened objects were destroyed. The
 * counters are declared before the registry and the data so that they outlive both.
 */
#include "engine/mixer/audio_io.h"
#include "tests/engine/mixer/scripted_audio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::test::AudioCounters;
using vx::test::ScriptedAudioData;
using vx::test::ScriptedCodec;

// The size is channels · resolution · samples in bits, divided by 8 and rounded down: 2 · 16 ·
// 1000 / 8 = 4000. The product is kept in 32 bits, so very long sample counts wrap.
TEST(AudioFormat, DataSizeCountsInThirtyTwoBits) {
	const struct {
		uint8_t channels, resolution;
		uint32_t samples, bytes;
	} cases[] = {
	    {2, 16, 1000, 4000}, {1, 8, 3, 3},
	    {1, 4, 3, 1},                                 // 12 bits are one whole byte
	    {6, 24, 10, 180},    {2, 16, 0x40000000u, 0}, // 2^35 bits wrap to 0 before the division
	    {0, 16, 1000, 0},
	};
	for (const auto &c : cases) {
		vx::AudioFormat format;
		format.channels = c.channels;
		format.resolution = c.resolution;
		EXPECT_EQ(format.GetDataSize(c.samples), c.bytes) << int(c.channels) << "x" << int(c.resolution);
	}
	// The braces follow the field order: encoding, channels, frequency, resolution. Distinct
	// numbers make swapped fields show up.
	vx::AudioFormat format{vx::AudioFormat::WiiADPCM, 2, 44100, 4};
	EXPECT_EQ(format.GetEncoding(), vx::AudioFormat::WiiADPCM);
	EXPECT_EQ(format.GetChannels(), 2);
	EXPECT_EQ(format.GetFrequency(), 44100u);
	EXPECT_EQ(format.GetResolution(), 4);
}

TEST(AudioIO, OpenAsksTheCodecsInRegistrationOrderThroughTheNameFilter) {
	AudioCounters counters;
	vx::AudioIO io;
	io.codecs.push_back(new ScriptedCodec(counters, "first", "", "both"));
	io.codecs.push_back(new ScriptedCodec(counters, "second", "", "both"));
	io.codecs.push_back(new ScriptedCodec(counters, "third", "", "third-only"));
	// A filter must equal a codec's name, including case, and there is no fallback: "third-only"
	// with the filter "first" finds nothing although the third codec would open it. With a null
	// filter the codecs are asked in turn and the first to return data wins.
	const struct {
		const char *path, *filter, *origin; // origin null: no data
	} cases[] = {
	    {"both.wav", nullptr, "first"},   {"both.wav", "second", "second"}, {"both.wav", "first", "first"},
	    {"both.wav", "Second", nullptr},  {"both.wav", "nosuch", nullptr},  {"both.wav", "", nullptr},
	    {"third-only", nullptr, "third"}, {"third-only", "first", nullptr}, {"neither", nullptr, nullptr},
	    {nullptr, nullptr, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.path ? c.path : "(null)") + " / " + (c.filter ? c.filter : "(none)"));
		// The shared_ptr takes the first reference, so the data is destroyed at the end of each
		// pass; the live count after the loop depends on it.
		vx::shared_ptr<vx::AudioData> data(io.Open(c.path, c.filter));
		if (!c.origin) {
			EXPECT_EQ(data, nullptr);
			continue;
		}
		ASSERT_NE(data, nullptr);
		// The downcast is valid only because the codecs registered in this test are all scripted
		// ones.
		EXPECT_STREQ(static_cast<ScriptedAudioData *>(data.get())->origin, c.origin);
	}
	EXPECT_EQ(counters.live, 0);
}

TEST(AudioIO, OpenHandsBackTheDataWithoutAReference) {
	AudioCounters counters;
	vx::AudioIO io;
	io.codecs.push_back(new ScriptedCodec(counters, "only", "", ""));
	vx::AudioData *data = io.Open("any");
	ASSERT_NE(data, nullptr);
	// The count is still 0, so a caller that keeps only the raw pointer has nothing that will
	// destroy the data.
	EXPECT_EQ(data->get_refcount(), 0);
	vx::shared_ptr<vx::AudioData> first(data); // the caller's is the first
	EXPECT_EQ(data->get_refcount(), 1);
	first.reset();
	EXPECT_EQ(counters.live, 0);
}

TEST(AudioIO, AnEmptyRegistryOpensNothingAndListsNoExtension) {
	vx::AudioIO io;
	EXPECT_EQ(io.Open("file.wav"), nullptr);
	EXPECT_EQ(io.GetSupportedExt().size(), 0u);
}

TEST(AudioIO, SupportedExtensionsAreSplitAtCommasAndKeptOnceInFirstSeenOrder) {
	const struct {
		std::vector<const char *> lists;
		const char *joined;
	} cases[] = {
	    {{"wav,ogg", "ogg,flac"}, "wav,ogg,flac"},
	    {{"wav,ogg", "ogg,wav,aiff"}, "wav,ogg,aiff"},
	    {{}, ""},
	    {{"", nullptr}, ""},
	    {{"a,"}, "a"},      // a comma at the very end adds nothing
	    {{",a"}, ",a"},     // a leading comma is an empty entry
	    {{"a,,b"}, "a,,b"}, // two commas in a row too
	    {{"a,,"}, "a,"},    // one empty entry, then the end
	    {{",tpcm,,x,"}, ",tpcm,x"},
	    {{"a", ",b", "b,"}, "a,,b"},
	    {{"WAV", "wav"}, "WAV,wav"}, // exact comparison
	};
	// One codec is registered per list, so duplicates are dropped across codecs too. For
	// ",tpcm,,x," the entries are an empty one, tpcm, a second empty one and x; the repeated empty
	// entry is dropped and the final comma adds none, leaving ",tpcm,x".
	for (const auto &c : cases) {
		AudioCounters counters;
		vx::AudioIO io;
		for (const char *list : c.lists)
			io.codecs.push_back(new ScriptedCodec(counters, "codec", list, ""));
		const vx::string joined = io.GetSupportedExt();
		// A std::string must not be built from a null pointer, so the text goes through
		// text_or_empty first.
		EXPECT_EQ(std::string(vx::text_or_empty(joined.c_str())), c.joined) << c.joined;
	}
}

TEST(AudioData, IsEOFForEveryStateButReady) {
	AudioCounters counters;
	// This object lives on the stack, so it must not be given to a shared_ptr, whose last release
	// would delete it.
	ScriptedAudioData data(counters, {100}, 100, 0);
	const struct {
		vx::AudioData::State state;
		bool eof;
	} cases[] = {{vx::AudioData::Ready, false}, {vx::AudioData::Ended, true}, {vx::AudioData::Disconnected, true}};
	for (const auto &c : cases) {
		data.ForceState(c.state);
		EXPECT_EQ(data.IsEOF(), c.eof) << int(c.state);
	}
}

TEST(AudioData, FramesReadIntoABlobFollowOneAnother) {
	AudioCounters counters;
	// The script holds three frames of 100, 60 and 0 bytes.
	vx::shared_ptr<ScriptedAudioData> data(new ScriptedAudioData(counters, {100, 60, 0}, 100, 0));
	vx::BinaryBlob blob;
	EXPECT_EQ(data->GetFrame(blob), vx::time(0, 0));
	// The returned time grows by the same step for each frame, whatever its size; the empty third
	// frame has its own time as well.
	EXPECT_EQ(data->GetFrame(blob), vx::time(0, 1000000));
	// The cursor ends after the bytes written, 100 + 60 = 160, which is where the next frame would
	// start.
	EXPECT_EQ(blob.GetCursor(), 160u);
	EXPECT_EQ(blob.GetDataSize(), 160u);
	// Expected bytes are numbered across both frames, so a second frame written over the first
	// would show up at once.
	for (uint64_t i = 0; i < 160; ++i)
		ASSERT_EQ(uint8_t(blob.GetData()[i]), vx::test::ScriptedByte(i)) << i;
	// An empty frame leaves the blob as it was.
	EXPECT_EQ(data->GetFrame(blob), vx::time(0, 2000000));
	EXPECT_EQ(blob.GetCursor(), 160u);
	EXPECT_TRUE(data->IsEOF());
}

} // namespace
