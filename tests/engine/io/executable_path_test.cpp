/*
 * Checks how the program's directory is found, either computed from a start-up argument or asked
 * for later by several threads at once. Both ways must give an absolute directory that ends in one
 * slash.
 */
#include "engine/io/executable_path.h"

#include "engine/io/path.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

TEST(ExecutablePath, IsTheProgramsDirectoryCleanedWithOneTrailingSlash) {
	const std::string cwd = vx::io::GetCurrentWorkingDirectory().c_str();
	// Relative arguments are taken from the working directory and a bare name gives that directory
	// itself. Backslashes become slashes and the drive letter is lowered.
	struct Case {
		const char *argument;
		std::string expected;
	} cases[] = {
	    {"", cwd + "/"},
	    {"morvane", cwd + "/"},
	    {"./bin/morvane", cwd + "/bin/"},
	    {"bin/../tools/./morvane", cwd + "/tools/"},
	    {"/usr/local/bin/morvane", "/usr/local/bin/"},
	    {"/opt//engine/bin/../morvane.bin", "/opt/engine/"},
	    {"C:\\Apps\\Demo\\demo.exe", "c:/Apps/Demo/"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vx::io::ComputeExecutablePath(c.argument).c_str(), c.expected) << c.argument;
}

// The directory is worked out when first asked for, on any thread, and is the program's own even
// when the working directory changed since start-up.
TEST(ExecutablePath, AskedForLaterItIsTheDirectoryOfTheRunningProgram) {
	const std::string program = vx::io::GetExecutableFile().c_str();
	ASSERT_FALSE(program.empty());
	const std::string expected = program.substr(0, program.rfind('/') + 1);
	const std::string started_in = vx::io::GetCurrentWorkingDirectory().c_str();
	// This path and the change of directory below are decoys: an answer built from either would
	// differ from the expected one.
	vx::io::InitExecutablePath("some/where/else");
	ASSERT_EQ(chdir("/"), 0);
	// Sized before the threads start, so each writes its own element and none moves.
	std::vector<std::string> seen(8);
	std::vector<std::thread> threads;
	for (std::string &answer : seen)
		threads.emplace_back([&answer] { answer = vx::io::GetExecutablePath(); });
	for (std::thread &thread : threads)
		thread.join();
	// Restored before the checks, since the working directory belongs to the whole process and
	// later tests rely on it.
	ASSERT_EQ(chdir(started_in.c_str()), 0);
	for (const std::string &answer : seen)
		EXPECT_EQ(answer, expected);
}

} // namespace
