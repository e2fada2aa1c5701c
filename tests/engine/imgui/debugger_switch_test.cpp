#include "engine/imgui/debugger_switch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(DebuggerSwitch, StartsHiddenAndKeepsWhatWasSetLast) {
	EXPECT_FALSE(vx::GetEnableDebugger());
	for (bool value : {true, true, false, true, false}) {
		vx::SetEnableDebugger(value);
		EXPECT_EQ(vx::GetEnableDebugger(), value);
	}
}

// The script's thread writes while the rendering worker reads at each frame: the reader sees only
// values that were written, and the last write once the writer is done.
TEST(DebuggerSwitch, ReadOnAnotherThreadWhileWritten) {
	std::atomic<bool> done{false};
	std::atomic<int> shown{0};
	std::thread reader([&] {
		while (!done.load())
			shown += vx::GetEnableDebugger() ? 1 : 0;
	});
	for (int i = 0; i < 10000; ++i)
		vx::SetEnableDebugger(i % 2 == 0);
	vx::SetEnableDebugger(true);
	done.store(true);
	reader.join();
	EXPECT_TRUE(vx::GetEnableDebugger());
	vx::SetEnableDebugger(false);
}

} // namespace
