/*
 * Checks a segment, a window onto part of a parent handle, over a file held in memory. The fixture
 * writes twenty known bytes, and a four-byte window at offset 10 covers "ABCD". The segment counts
 * its own position from 0 and borrows the parent, which has to outlive it. Reads and writes must
 * stay inside the window and leave the parent's position alone.
 */
#include "engine/io/handle_segment.h"

#include "engine/io/memory_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vx::io::Handle;
using vx::io::HandleSegment;
using vx::io::ModeRead;
using vx::io::ModeWrite;
using HandleOwner = std::unique_ptr<Handle>;

class HandleSegmentTest : public ::testing::Test {
protected:
	void SetUp() override {
		HandleOwner writer(memory->Open("parent", ModeWrite));
		ASSERT_EQ(writer->Write(content.data(), content.size()), content.size());
	}
	// Asks for up to 64 bytes, ample for the twenty written, then shrinks the text to the count
	// Read returned.
	std::string Content() {
		HandleOwner reader(memory->Open("parent", ModeRead));
		std::string text(64, '\0');
		text.resize(reader->Read(text.data(), text.size()));
		return text;
	}

	const std::string content = "0123456789ABCDEFGHIJ";
	vx::shared_ptr<vx::io::Memory> memory{new vx::io::Memory};
};

TEST_F(HandleSegmentTest, ReadsOnlyItsRangeAndLeavesTheParentWhereItWas) {
	HandleOwner parent(memory->Open("parent", ModeRead));
	parent->Seek(3, vx::io::SeekStart);
	HandleSegment segment(parent.get(), 10, 4);
	EXPECT_EQ(segment.GetDriver(), nullptr);
	EXPECT_EQ(segment.GetSize(), 4u);

	char buffer[100] = {};
	EXPECT_EQ(segment.Read(buffer, 3), 3u);
	// Three of the four bytes are used up, so a request for 97 gets only 'D'.
	EXPECT_EQ(segment.Read(buffer + 3, sizeof(buffer) - 3), 1u);
	EXPECT_STREQ(buffer, "ABCD");
	EXPECT_TRUE(segment.IsEOF());
	EXPECT_EQ(segment.Read(buffer, sizeof(buffer)), 0u);
	EXPECT_EQ(parent->Tell(), 3);

	segment.Rewind();
	EXPECT_EQ(segment.ReadByte(), 'A');
}

TEST_F(HandleSegmentTest, SeekOutsideTheRangeRewindsAndFails) {
	HandleOwner parent(memory->Open("parent", ModeRead));
	HandleSegment segment(parent.get(), 10, 4);
	// The end, 4, is a valid position, but 2 + 5 = 7 fails and goes back to 0. An unknown
	// reference also fails, yet stays at 2.
	struct Case {
		int64_t start;
		int64_t offset;
		vx::io::SeekRef ref;
		int result;
		int64_t position;
	} cases[] = {
	    {0, 4, vx::io::SeekStart, 0, 4},
	    {2, 5, vx::io::SeekStart, -1, 0},
	    {2, -1, vx::io::SeekStart, -1, 0},
	    {1, 2, vx::io::SeekCurrent, 0, 3},
	    {3, 2, vx::io::SeekCurrent, -1, 0},
	    {2, -1, vx::io::SeekEnd, 0, 3},
	    {2, 0, vx::io::SeekEnd, 0, 4},
	    {2, 1, vx::io::SeekEnd, -1, 0},
	    {2, INT64_MAX, vx::io::SeekCurrent, -1, 0},
	    {2, 0, vx::io::SeekRef(3), -1, 2},
	};
	for (const Case &c : cases) {
		ASSERT_EQ(segment.Seek(c.start, vx::io::SeekStart), 0);
		EXPECT_EQ(segment.Seek(c.offset, c.ref), c.result) << c.offset << " from " << c.ref;
		EXPECT_EQ(segment.Tell(), c.position) << c.offset << " from " << c.ref;
	}
}

TEST_F(HandleSegmentTest, WritesStopAtTheEndOfTheRange) {
	{
		HandleOwner parent(memory->Open("parent", ModeWrite)); // empties the file
		ASSERT_EQ(parent->Write(content.data(), content.size()), content.size());
		HandleSegment segment(parent.get(), 10, 4);
		segment.Seek(2, vx::io::SeekStart);
		// Only window offsets 2 and 3 remain, so "wx" replaces "CD" and "yz" is left out.
		EXPECT_EQ(segment.Write("wxyz", 4), 2u);
		EXPECT_EQ(segment.Tell(), 4);
		EXPECT_EQ(segment.Write("!", 1), 0u);
		EXPECT_EQ(parent->Tell(), 20);
	}
	EXPECT_EQ(Content(), "0123456789ABwxEFGHIJ");
}

TEST_F(HandleSegmentTest, AParentThatCannotSeekGivesNothing) {
	HandleOwner parent(memory->Open("parent", ModeRead));
	// The handle object outlives its closing, but its seeks now fail.
	memory->Close(*parent);
	HandleSegment segment(parent.get(), 0, 4);
	char buffer[4];
	EXPECT_EQ(segment.Read(buffer, sizeof(buffer)), 0u);
	EXPECT_EQ(segment.Tell(), 0);
}

} // namespace
