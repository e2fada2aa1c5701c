#include "engine/foundation/callstack.h"

#include <gtest/gtest.h>

namespace {

__attribute__((noinline)) void Capture(vx::Callstack &stack, int skip) {
	vx::CaptureCallstack(stack, skip);
	asm volatile("");
}
__attribute__((noinline)) void Outer(vx::Callstack &stack, int skip) {
	Capture(stack, skip);
	asm volatile("");
}

TEST(Callstack, SkipDropsFramesFromTheCaptureOutward) {
	vx::Callstack zero, one, two;
	Outer(zero, 0);
	Outer(one, 1);
	Outer(two, 2);
	ASSERT_GT(zero.size(), 3u);
	// Frame 0 is the function that asked for the capture; each skip drops one more.
	EXPECT_EQ(one.size() + 1, zero.size());
	EXPECT_EQ(two.size() + 2, zero.size());
	// Frame 0 lies in Capture, frame 1 in Outer: skipping one starts at the same place in Outer.
	EXPECT_EQ(zero[1].address, one[0].address);
	EXPECT_NE(zero[0].address, one[0].address);
	for (const vx::CallstackFrame &frame : zero) {
		EXPECT_EQ(frame.file, "Missing");
		EXPECT_EQ(frame.line, 0u);
	}
}

TEST(Callstack, FormatWritesOneLinePerFrame) {
	vx::Callstack stack;
	vx::CallstackFrame frame;
	frame.address = 0xDEADBEEF;
	frame.symbol = "vx::Foo(int)";
	frame.file = "Missing";
	stack.push_back(frame);
	frame.address = 0x7F0000001234;
	frame.symbol = vx::string();
	frame.file = "a.cpp";
	frame.line = 12;
	stack.push_back(frame);
	vx::string text = vx::FormatCallstack(stack);
	EXPECT_STREQ(text.c_str(), "- Missing:0 in vx::Foo(int) (#00000000DEADBEEF)\n- a.cpp:12 in  (#00007F0000001234)\n");
	EXPECT_TRUE(vx::FormatCallstack(vx::Callstack()).empty());
}

} // namespace
