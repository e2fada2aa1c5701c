/*
 * Pins MixerChannelState as a plain value: where its fields lie, what its constructors fill in,
 * and the two ready-made states of Mixer. ExpectState compares all seven fields, so an argument
 * that lands in the wrong field fails whichever constructor is being tried. The last test follows
 * a Sound from not ready to ready.
 */
#include "engine/mixer/mixer.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using namespace vx::audio;

void ExpectState(const MixerChannelState &state, MixerPriority priority, MixerLoopMode loop_mode, float volume,
                 float pitch, float panning, vx::Vector3 position, vx::Vector3 velocity) {
	EXPECT_EQ(state.priority, priority);
	EXPECT_EQ(state.loop_mode, loop_mode);
	EXPECT_EQ(state.volume, volume);
	EXPECT_EQ(state.pitch, pitch);
	EXPECT_EQ(state.panning, panning);
	EXPECT_EQ(state.position, position);
	EXPECT_EQ(state.velocity, velocity);
}

TEST(MixerChannelState, FieldsLieInOrderInOnePlainValue) {
	// priority and loop_mode take one byte each, two bytes of padding bring volume to 4, and three
	// floats and two 12-byte vectors fill the rest: 28 + 12 = 40.
	EXPECT_EQ(offsetof(MixerChannelState, priority), 0u);
	EXPECT_EQ(offsetof(MixerChannelState, loop_mode), 1u);
	EXPECT_EQ(offsetof(MixerChannelState, volume), 4u);
	EXPECT_EQ(offsetof(MixerChannelState, pitch), 8u);
	EXPECT_EQ(offsetof(MixerChannelState, panning), 12u);
	EXPECT_EQ(offsetof(MixerChannelState, position), 16u);
	EXPECT_EQ(offsetof(MixerChannelState, velocity), 28u);
	EXPECT_EQ(sizeof(MixerChannelState), 40u);
	EXPECT_TRUE(std::is_trivially_copyable_v<MixerChannelState>);
}

TEST(MixerChannelState, EachConstructorFillsWhatItIsNotGivenWithTheDefaults) {
	const vx::Vector3 zero;
	// A trace stays active to the end of the test, so a failure further down lists the earlier
	// labels too; the latest one applies.
	SCOPED_TRACE("no parameters");
	ExpectState(MixerChannelState(), 63, MixerNoLoop, 1, 1, 0, zero, zero);
	SCOPED_TRACE("priority alone");
	ExpectState(MixerChannelState(7), 7, MixerNoLoop, 1, 1, 0, zero, zero);
	SCOPED_TRACE("volume form");
	ExpectState(MixerChannelState(200, 0.5f, MixerRepeat), 200, MixerRepeat, 0.5f, 1, 0, zero, zero);
	ExpectState(MixerChannelState(1, 0.25f, MixerNoLoop, 2.0f, -1.0f), 1, MixerNoLoop, 0.25f, 2, -1, zero, zero);
	SCOPED_TRACE("position form");
	ExpectState(MixerChannelState(10, vx::Vector3(1, 2, 3), vx::Vector3(4, 5, 6)), 10, MixerNoLoop, 1, 1, 0,
	            vx::Vector3(1, 2, 3), vx::Vector3(4, 5, 6));
	ExpectState(MixerChannelState(10, vx::Vector3(1, 2, 3)), 10, MixerNoLoop, 1, 1, 0, vx::Vector3(1, 2, 3), zero);
	ExpectState(MixerChannelState(3, vx::Vector3(1, 0, 0), zero, 0.75f, MixerRepeat, 0.5f), 3, MixerRepeat, 0.75f, 0.5f,
	            0, vx::Vector3(1, 0, 0), zero);
}

TEST(MixerChannelState, TheRepeatStateDiffersFromTheDefaultOnlyInItsLoopMode) {
	EXPECT_EQ(Mixer::default_priority, 63);
	EXPECT_EQ(Mixer::ChannelError, -1);
	// default_channel_state is a writable global that the mixer tests change; this check relies on
	// their fixture putting it back.
	ExpectState(Mixer::default_channel_state, 63, MixerNoLoop, 1, 1, 0, vx::Vector3(), vx::Vector3());
	ExpectState(Mixer::repeat_channel_state, 63, MixerRepeat, 1, 1, 0, vx::Vector3(), vx::Vector3());
}

TEST(Sound, IsNotReadyUntilItsLoadingTaskSaysSoAndKeepsItsName) {
	sSound sound(new Sound("sounds/a.wav"));
	EXPECT_FALSE(sound->IsReady());
	EXPECT_STREQ(sound->GetName().c_str(), "sounds/a.wav");
	// exchange returns the old value, so the 0 shows that construction left the flag down.
	EXPECT_EQ(sound->ready.exchange(1), 0);
	EXPECT_TRUE(sound->IsReady());
}

} // namespace
