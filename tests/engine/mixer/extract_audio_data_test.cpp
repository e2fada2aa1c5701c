/*
 * Checks how ExtractAudioData drains an audio data object into a byte array, frame by frame, and
 * returns the number of bytes read. Scripted data gives frames of chosen sizes filled with a known
 * byte sequence, so a lost or shifted byte shows up at its index, and shared counters tell how
 * many frames were requested. The tables pin returned count, array size and requests together; the
 * other tests cover data that is not ready or disconnects.
 */
#include "engine/mixer/extract_audio_data.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/mixer/scripted_audio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using vx::AudioData;
using vx::test::AudioCounters;
using vx::test::ScriptedAudioData;

// Every byte read is where the data put it.
void ExpectScriptedBytes(const vx::ByteArray &bytes, uint64_t count) {
	// The array may be larger than what was read, so at least count bytes are asked for. A failed
	// assertion leaves this helper, not the test that called it.
	ASSERT_GE(bytes.size(), count);
	for (uint64_t i = 0; i < count; ++i)
		ASSERT_EQ(uint8_t(bytes[uint32_t(i)]), vx::test::ScriptedByte(i)) << "byte " << i;
}

// The figures fit growth to the larger of two sizes: bytes read plus 8 frames, or the present size
// plus half. With a hint of 250 a third whole frame has no room at 200 bytes read, so the array
// becomes 200 + 800 = 1000. At 1700 half as much again is 2550, more than 1700 + 800 = 2500, so
// from there the half wins.
TEST(ExtractAudioData, ReadsEveryFrameAndSizesTheArrayByTheHintThenBy8FramesOrByHalf) {
	const struct {
		const char *name;
		std::vector<uint64_t> frames;
		uint64_t frame_size, hint;
		uint32_t array_before;
		uint64_t read;
		uint32_t array_after;
	} cases[] = {
	    {"exact hint", {100, 100, 100}, 100, 300, 0, 300, 300},
	    // Room for a whole frame is asked before each frame: a last frame shorter than the others
	    // still grows the array by 8 frames.
	    {"exact hint, short last frame", {100, 100, 50}, 100, 250, 0, 250, 1000},
	    {"hint one frame short", {100, 100, 100}, 100, 200, 0, 300, 1000},
	    {"no hint", {100, 100, 100}, 100, 0, 0, 300, 800},
	    {"no hint, 20 frames", std::vector<uint64_t>(20, 100), 100, 0, 0, 2000, 2400},
	    {"no hint, short frames", {10, 90, 100, 5}, 100, 0, 0, 205, 800},
	    // Past 8 frames' worth the array grows by half: 100, 900, 1700, 2550, 3825, 5737, 8605, 12907.
	    {"small hint, 100 frames", std::vector<uint64_t>(100, 100), 100, 100, 0, 10000, 12907},
	    // A block larger than the hint by fewer than 1024 bytes stays in use; by more, it goes.
	    {"kept allocation", {100, 100}, 100, 200, 1200, 200, 1200},
	    {"dropped allocation", {100, 100}, 100, 200, 1224, 200, 200},
	    // Without a hint the array keeps what it had, contents first.
	    {"no hint, room already", {100}, 100, 0, 500, 100, 500},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		AudioCounters counters;
		vx::shared_ptr<ScriptedAudioData> data(new ScriptedAudioData(counters, c.frames, c.frame_size, c.hint));
		vx::ByteArray bytes;
		// The earlier size decides whether the block is reused: 1200 exceeds the hint of 200 by
		// 1000 and stays, 1224 exceeds it by exactly 1024 and is already replaced.
		ASSERT_TRUE(bytes.resize(c.array_before));
		EXPECT_EQ(vx::ExtractAudioData(data, bytes), c.read);
		EXPECT_EQ(bytes.size(), c.array_after);
		ExpectScriptedBytes(bytes, c.read);
		EXPECT_EQ(counters.frames_asked, int(c.frames.size()));
	}
}

TEST(ExtractAudioData, ADataThatIsNotReadyGivesNothing) {
	for (AudioData::State state : {AudioData::Ended, AudioData::Disconnected}) {
		AudioCounters counters;
		vx::shared_ptr<ScriptedAudioData> data(new ScriptedAudioData(counters, {100}, 100, 0));
		data->ForceState(state);
		vx::ByteArray bytes;
		EXPECT_EQ(vx::ExtractAudioData(data, bytes), 0u);
		// The state is looked at before the first request, so the scripted 100 bytes stay unread.
		EXPECT_EQ(counters.frames_asked, 0);
	}
	vx::ByteArray bytes;
	EXPECT_EQ(vx::ExtractAudioData(nullptr, bytes), 0u);
}

TEST(ExtractAudioData, StopsWhereTheDataIsDisconnected) {
	AudioCounters counters;
	vx::shared_ptr<ScriptedAudioData> data(
	    new ScriptedAudioData(counters, {100, 100}, 100, 0, AudioData::Disconnected));
	vx::ByteArray bytes;
	EXPECT_EQ(vx::ExtractAudioData(data, bytes), 200u);
	ExpectScriptedBytes(bytes, 200);
}

TEST(ExtractAudioData, EmptyFramesWhileReadyAreGivenUpAfterABoundedRun) {
	vx::test::RecordedLog log;
	const int bound = vx::max_empty_audio_frames;
	ASSERT_GE(bound, 8);
	std::vector<uint64_t> leading_empty(8, 0); // as a Vorbis data's first packets
	leading_empty.push_back(100);
	leading_empty.push_back(40);
	std::vector<uint64_t> gaps = {100};
	// Between two real frames, bound - 1 empty ones make bound + 1 requests in all and must not
	// stop the reading; one more in the run would.
	gaps.insert(gaps.end(), size_t(bound - 1), 0);
	gaps.push_back(100);
	const struct {
		const char *name;
		std::vector<uint64_t> frames;
		AudioData::State last;
		uint64_t read;
		int asked;
		bool warned;
	} cases[] = {
	    {"empty frames first", leading_empty, AudioData::Ended, 140, 10, false},
	    {"a run one short of the bound", gaps, AudioData::Ended, 200, bound + 1, false},
	    // Never ends: what was read comes back after the bound.
	    {"ready for ever", {100, 50}, AudioData::Ready, 150, 2 + bound, true},
	    {"nothing ever", {}, AudioData::Ready, 0, bound, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		AudioCounters counters;
		vx::shared_ptr<ScriptedAudioData> data(new ScriptedAudioData(counters, c.frames, 100, 0, c.last));
		vx::ByteArray bytes;
		EXPECT_EQ(vx::ExtractAudioData(data, bytes), c.read);
		ExpectScriptedBytes(bytes, c.read);
		EXPECT_EQ(counters.frames_asked, c.asked);
		// Taken in each round, since one log serves the whole table and a leftover line would
		// count against the next case.
		const std::vector<std::string> lines = log.Take();
		if (c.warned)
			EXPECT_THAT(lines, ::testing::ElementsAre("warn|Audio data gave " + std::to_string(bound) +
			                                          " empty frames in a row: reading stopped"));
		else
			EXPECT_THAT(lines, ::testing::IsEmpty());
	}
}

} // namespace
