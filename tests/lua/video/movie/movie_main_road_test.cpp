// The main road of movies from a script, run as a user runs it: morvane plays a WebM clip with task
// workers, an offscreen renderer and OpenAL Soft's wave output (movie_main_road.lua checks the
// pictures and the mixer's asynchronous front itself). Here the movie's sound, as the wave output
// held it once the mixer closed, is compared sample for sample with libvorbis's decoding of the
// same packets.

#include "tests/engine/mixer/openal/openal_output.h"
#include "tests/engine/video/movie_sound_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

using vx::test::StereoFrame;

// Runs morvane on the script with the arguments, its console going to the file; its exit status.
int RunScript(const std::filesystem::path &script, const std::vector<std::string> &arguments,
              const std::filesystem::path &console) {
	std::vector<std::string> words{MORVANE_PROGRAM, script.string()};
	words.insert(words.end(), arguments.begin(), arguments.end());
	std::vector<char *> argv;
	for (std::string &word : words)
		argv.push_back(word.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	pid_t child = 0;
	const int spawned = posix_spawn(&child, MORVANE_PROGRAM, &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		return -1;
	int status = 0;
	if (waitpid(child, &status, 0) != child)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadText(const std::filesystem::path &path) {
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(MovieFromScript, PicturesOnTexturesAndTheSoundTrackThroughTheMixer) {
	const std::filesystem::path folder = vx::test::OpenALScratchFolder();
	const std::filesystem::path wave_file = vx::test::UseWaveOutput(folder);
	const std::filesystem::path runtime = folder / "runtime";
	std::filesystem::create_directories(runtime);
	std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
	setenv("SDL_VIDEODRIVER", "offscreen", 1);
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	setenv("LUA_PATH", MORVANE_SOURCE_DIR "/tests/lua/?.lua;;", 1);

	const std::filesystem::path console = folder / "console.txt";
	const int status = RunScript(MORVANE_SOURCE_DIR "/tests/lua/video/movie/movie_main_road.lua",
	                             {MORVANE_TEST_CLIPS_DIR, wave_file.string()}, console);
	const std::string lines = ReadText(console);
	ASSERT_EQ(status, 0) << lines;
	ASSERT_NE(lines.find("script|Master: movie played"), std::string::npos) << lines;

	const std::vector<StereoFrame> expected =
	    vx::test::FromFirstSound(vx::test::MovieSoundReference("vp8_64x48_vorbis"));
	ASSERT_GT(expected.size(), 40000u);
	const std::vector<StereoFrame> heard =
	    vx::test::FromFirstSound(vx::test::ToFrames(vx::test::ReadWaveSamples(folder / "movie.wav")));
	// Every frame came once and in order; without a refill too late for the output (which the
	// mixer logs), with no gap either.
	EXPECT_TRUE(vx::test::WithoutSilence(heard) == vx::test::WithoutSilence(expected));
	if (lines.find("ran dry") == std::string::npos) {
		ASSERT_GE(heard.size(), expected.size());
		EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin()));
	}
	std::filesystem::remove_all(folder);
}

} // namespace
