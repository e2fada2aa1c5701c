/*
 * Checks what a failed assertion and an error message write when no window can be shown. A failure
 * flushes the pending log entries, writes its report to stderr and returns, so the code after it
 * runs on. The tests remove the display variables themselves, since the whole process shares them,
 * and read the text back through a capture of stderr.
 */
#include "engine/foundation/assert.h"
#include "engine/foundation/log.h"
#include "engine/foundation/message_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/engine/foundation/stream_capture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int flushed_entries = 0;
void CountEntries(const vx::log_queue &entries) { flushed_entries += int(entries.size()); }

TEST(Assert, ReportsFlushesTheLogAndContinuesOnAWorkerThread) {
	// No display: the report must never wait for a click.
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	vx::log_system system;
	vx::SetLogSystem(&system);
	system.signal.Connect(CountEntries);
	vx::log("pending before the failure");

	StreamCapture capture(stderr);
	int line = 0;
	bool continued = false;
	std::thread worker([&] {
		int one = 1;
		// Must stay directly above the failing assertion, whose line number it works out.
		line = __LINE__ + 1;
		VX_ASSERT_MSG(one == 2, "one is not two");
		VX_ASSERT(one == 1); // holds: reports nothing
		continued = true;
	});
	worker.join();
	std::string text = capture.Stop();
	// The log system is a local of this test, so it must not stay registered once the test ends.
	vx::SetLogSystem(nullptr);

	EXPECT_TRUE(continued);
	EXPECT_EQ(flushed_entries, 1);
	const std::string head = "Assertion failed\n\nASSERT(one == 2) failed!\n\nFile: " + std::string(__FILE__) +
	                         "\nLine " + std::to_string(line) + " in function '";
	// Searching backwards from position 0 makes this a prefix test. head stops before the function
	// name, which for a lambda depends on the compiler.
	ASSERT_EQ(text.rfind(head, 0), 0u) << text;
	EXPECT_THAT(text, ::testing::HasSubstr("'\n\nDetail: one is not two\n\nCallstack:\n- Missing:0 in "));
	EXPECT_EQ(text.find("ASSERT(one == 1)"), std::string::npos);
}

TEST(Assert, WithoutDetailTheCallstackFollowsThePlace) {
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	StreamCapture capture(stderr);
	vx::AssertFailed("engine/x.cpp", 88, "vx::X::Y", "a != b", nullptr); // no log system: fine
	std::string text = capture.Stop();
	// The prefix runs on into the call stack, so a Detail paragraph in between would break the
	// match.
	EXPECT_EQ(text.rfind("Assertion failed\n\nASSERT(a != b) failed!\n\nFile: engine/x.cpp\nLine 88 in function "
	                     "'vx::X::Y'\n\nCallstack:\n- Missing:0 in ",
	                     0),
	          0u)
	    << text;
}

TEST(MessageBox, NoBoxWithoutAUsableDisplay) {
	unsetenv("WAYLAND_DISPLAY");
	unsetenv("DISPLAY");
	EXPECT_FALSE(vx::ShowErrorBox("Title", "text"));
	// A display named, but SDL asked to render off screen: still no box.
	setenv("DISPLAY", ":99", 1);
	setenv("SDL_VIDEODRIVER", "offscreen", 1);
	EXPECT_FALSE(vx::ShowErrorBox("Title", "text"));
	unsetenv("SDL_VIDEODRIVER");
	unsetenv("DISPLAY");

	StreamCapture capture(stderr);
	// With no box to show, the title and text go to stderr, parted by an empty line.
	vx::ShowErrorMessage("Title", "text");
	EXPECT_EQ(capture.Stop(), "Title\n\ntext\n");
}

} // namespace
