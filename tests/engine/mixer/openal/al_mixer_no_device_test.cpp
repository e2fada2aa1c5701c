// The OpenAL mixer where OpenAL has no output at all: a driver list that names none.

#include "engine/mixer/openal/al_mixer.h"
#include "tests/engine/mixer/locked_log.h"
#include "tests/engine/mixer/openal/openal_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace vx::audio;
using ::testing::ElementsAre;

TEST(NoOutput, BothOpensFailAndTheMixerStaysClosed) {
	const std::filesystem::path folder = vx::test::UseOpenALDrivers("nosuch");
	vx::test::LockedLog log;
	{
		vx::shared_ptr<ALMixer> mixer(new ALMixer);
		for (int attempt = 0; attempt < 2; ++attempt) {
			EXPECT_FALSE(mixer->Open());
			EXPECT_THAT(log.Take(), ElementsAre("error|OpenAL intialization failed"));
			EXPECT_FALSE(mixer->IsOpen());
			EXPECT_EQ(mixer->update_timer, nullptr);
		}
		// Closed, every call answers as for no channel.
		sSound sound(new Sound("none"));
		EXPECT_EQ(mixer->Start(sound), Mixer::ChannelError);
		EXPECT_EQ(mixer->GetPlayState(0), MixerStopped);
		EXPECT_EQ(mixer->GetChannelPosition(0), vx::time(-1, 0));
		mixer->Update();
		mixer->Close();
	}
	EXPECT_EQ(g_mixer.load(), nullptr);
	std::filesystem::remove_all(folder);
}

} // namespace
