#include "engine/io/memory_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using vx::io::Handle;
using vx::io::Memory;
using vx::io::ModeRead;
using vx::io::ModeWrite;
using HandleOwner = std::unique_ptr<Handle>;

class MemoryDriverTest : public ::testing::Test {
protected:
	void Write(const char *name, const std::string &content) {
		HandleOwner handle(memory->Open(name, ModeWrite));
		ASSERT_NE(handle, nullptr);
		ASSERT_EQ(handle->Write(content.data(), content.size()), content.size());
	}
	std::string ReadAll(Handle &handle) {
		std::string text;
		char buffer[7]; // small on purpose: several reads per file
		for (size_t n; (n = handle.Read(buffer, sizeof(buffer))) > 0;)
			text.append(buffer, n);
		return text;
	}
	std::string Read(const char *name) {
		HandleOwner handle(memory->Open(name, ModeRead));
		return handle ? ReadAll(*handle) : "<missing>";
	}

	vx::shared_ptr<Memory> memory{new Memory};
};

TEST_F(MemoryDriverTest, WritingReplacesTheWholeContent) {
	Write("f", "abcdef");
	Write("f", "xy");
	EXPECT_EQ(Read("f"), "xy");
	Write("f", "");
	EXPECT_EQ(Read("f"), "");
	EXPECT_EQ(Read("missing"), "<missing>");
}

TEST_F(MemoryDriverTest, AdoptedBytesBecomeTheFileAndTheArrayIsLeftEmpty) {
	vx::ByteArray bytes;
	ASSERT_TRUE(bytes.allocate(5));
	std::memcpy(bytes.data(), "hello", 5);
	ASSERT_TRUE(memory->Adopt("f", std::move(bytes)));
	EXPECT_EQ(bytes.count(), 0u);
	HandleOwner open(memory->Open("f", ModeRead));
	ASSERT_NE(open, nullptr);
	EXPECT_EQ(open->GetSize(), 5u);
	char first = 0;
	ASSERT_EQ(open->Read(&first, 1), 1u);

	// Replacing the content under an open handle: it reads on from its position in the new bytes.
	vx::ByteArray other;
	ASSERT_TRUE(other.allocate(3));
	std::memcpy(other.data(), "xyz", 3);
	ASSERT_TRUE(memory->Adopt("f", std::move(other)));
	EXPECT_EQ(ReadAll(*open), "yz");
	EXPECT_EQ(Read("f"), "xyz");
}

vx::ByteArray Bytes(const std::string &text) {
	vx::ByteArray bytes;
	EXPECT_TRUE(bytes.allocate(uint32_t(text.size())));
	if (!text.empty())
		std::memcpy(bytes.data(), text.data(), text.size());
	return bytes;
}

// A replacement's first write takes the array over as the new content; any other write copies.
// Either way the file holds exactly the bytes asked for, and the array is left empty.
TEST_F(MemoryDriverTest, WritesTakingAnArrayHoldTheBytesAskedFor) {
	Write("f", "old content");
	{
		HandleOwner abandoned(memory->OpenReplacement("f"));
		vx::ByteArray bytes = Bytes("dropped");
		EXPECT_EQ(abandoned->WriteTaking(bytes, 7), 7u);
		EXPECT_EQ(bytes.count(), 0u);
	}
	EXPECT_EQ(Read("f"), "old content");

	HandleOwner replacement(memory->OpenReplacement("f"));
	vx::ByteArray taken = Bytes("new content and slack");
	EXPECT_EQ(replacement->WriteTaking(taken, 11), 11u);
	EXPECT_EQ(taken.count(), 0u);
	// Later writes land after the bytes taken, over the slack.
	ASSERT_EQ(replacement->Write("!", 1), 1u);
	EXPECT_EQ(Read("f"), "old content");
	ASSERT_TRUE(replacement->Commit());
	replacement.reset();
	EXPECT_EQ(Read("f"), "new content!");

	struct Case {
		const char *what;
		std::string first;    // written before, through Write
		std::string array;    // the array's bytes
		size_t count;         // asked of WriteTaking
		size_t written;       // its answer
		std::string expected; // the committed file
	} cases[] = {
	    {"after a write", "ab", "cdef", 4, 4, "abcdef"},
	    {"count past the array", "", "xyz", 9, 3, "xyz"},
	    {"nothing", "", "xyz", 0, 0, ""},
	    {"an empty array", "q", "", 5, 0, "q"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		HandleOwner handle(memory->OpenReplacement("g"));
		if (!c.first.empty()) {
			ASSERT_EQ(handle->Write(c.first.data(), c.first.size()), c.first.size());
		}
		vx::ByteArray bytes = Bytes(c.array);
		EXPECT_EQ(handle->WriteTaking(bytes, c.count), c.written);
		EXPECT_EQ(bytes.count(), 0u);
		ASSERT_TRUE(handle->Commit());
		handle.reset();
		EXPECT_EQ(Read("g"), c.expected);
	}

	// A handle opened for writing copies; one opened for reading writes nothing.
	HandleOwner plain(memory->Open("f", ModeWrite));
	vx::ByteArray copied = Bytes("plain");
	EXPECT_EQ(plain->WriteTaking(copied, 5), 5u);
	EXPECT_EQ(copied.count(), 0u);
	plain.reset();
	EXPECT_EQ(Read("f"), "plain");
	HandleOwner reading(memory->Open("f", ModeRead));
	vx::ByteArray refused = Bytes("no");
	EXPECT_EQ(reading->WriteTaking(refused, 2), 0u);
	EXPECT_EQ(refused.count(), 0u);
	reading.reset();
	EXPECT_EQ(Read("f"), "plain");
}

TEST_F(MemoryDriverTest, ManySmallWritesKeepEveryByte) {
	std::string expected;
	{
		HandleOwner handle(memory->Open("big", ModeWrite));
		for (int i = 0; i < 20000; ++i) {
			const std::string piece = std::to_string(i) + ",";
			ASSERT_EQ(handle->Write(piece.data(), piece.size()), piece.size());
			expected += piece;
		}
	}
	EXPECT_EQ(Read("big"), expected);
}

TEST_F(MemoryDriverTest, SeekClampsToTheFileAndCountsSeekEndFromTheSize) {
	Write("ten", "0123456789");
	struct Case {
		int64_t start;
		int64_t offset;
		vx::io::SeekRef ref;
		int result;
		int64_t position;
	} cases[] = {
	    {0, 4, vx::io::SeekStart, 0, 4},
	    {0, -5, vx::io::SeekStart, 0, 0},
	    {0, 20, vx::io::SeekCurrent, 0, 10},
	    {6, -2, vx::io::SeekCurrent, 0, 4},
	    {0, -3, vx::io::SeekEnd, 0, 7},
	    {0, 3, vx::io::SeekEnd, 0, 10},
	    {0, -30, vx::io::SeekEnd, 0, 0},
	    {5, INT64_MAX, vx::io::SeekCurrent, 0, 10},
	    {5, INT64_MIN, vx::io::SeekCurrent, 0, 0},
	    {5, 1, vx::io::SeekRef(3), -1, 5}, // an unknown reference fails and moves nothing
	};
	HandleOwner handle(memory->Open("ten", ModeRead));
	for (const Case &c : cases) {
		ASSERT_EQ(handle->Seek(c.start, vx::io::SeekStart), 0);
		EXPECT_EQ(handle->Seek(c.offset, c.ref), c.result) << c.offset << " from " << c.ref;
		EXPECT_EQ(handle->Tell(), c.position) << c.offset << " from " << c.ref;
	}
	EXPECT_EQ(handle->GetSize(), 10u);
	handle->Seek(7, vx::io::SeekStart);
	char rest[8] = {};
	EXPECT_EQ(handle->Read(rest, sizeof(rest)), 3u);
	EXPECT_STREQ(rest, "789");
	EXPECT_TRUE(handle->IsEOF());
}

TEST_F(MemoryDriverTest, HandlesOnlyDoWhatTheirModeAllows) {
	Write("f", "abc");
	char buffer[4];
	HandleOwner reader(memory->Open("f", ModeRead));
	EXPECT_EQ(reader->Write("xyz", 3), 0u);
	HandleOwner writer(memory->Open("f", ModeWrite));
	EXPECT_EQ(writer->Read(buffer, sizeof(buffer)), 0u);
	EXPECT_EQ(memory->Open("f", vx::io::Mode(2)), nullptr);
	// A replacement is written like any other write here.
	HandleOwner replacement(memory->OpenReplacement("f"));
	ASSERT_NE(replacement, nullptr);
	EXPECT_EQ(replacement->Write("z", 1), 1u);
	EXPECT_TRUE(replacement->Commit());
	vx::vector<vx::io::DirEntry> entries;
	EXPECT_FALSE(memory->Dir("", "*", entries, vx::io::DirEntry::All));
	EXPECT_FALSE(memory->MkDir("d"));
	EXPECT_FALSE(memory->IsDir(""));
	EXPECT_EQ(memory->GetCaps(), 15u);
}

TEST_F(MemoryDriverTest, AFileWrittenInSmallPiecesHoldsEveryPiece) {
	HandleOwner writer(memory->Open("f", ModeWrite));
	std::string expected;
	for (int i = 0; i < 3000; ++i) {
		const std::string piece(size_t(1 + i % 4096), char('a' + i % 26));
		ASSERT_EQ(writer->Write(piece.data(), piece.size()), piece.size());
		expected += piece;
	}
	writer.reset();
	vx::ByteArray data;
	ASSERT_TRUE(memory->FileLoad("f", data));
	EXPECT_TRUE(std::string(data.data(), data.count()) == expected);
}

TEST_F(MemoryDriverTest, NamesAreExactAndListedInCreationOrder) {
	Write("Readme", "upper");
	Write("readme", "lower");
	Write("a", "");
	EXPECT_EQ(Read("Readme"), "upper");
	EXPECT_EQ(Read("readme"), "lower");
	EXPECT_EQ(Read("README"), "<missing>");

	vx::array<vx::string> names;
	ASSERT_TRUE(names.resize(5)); // longer than the list: the stale tail must go
	for (vx::string &name : names)
		name = "stale";
	memory->GetToc(names);
	ASSERT_EQ(names.count(), 3u);
	EXPECT_STREQ(names[0].c_str(), "Readme");
	EXPECT_STREQ(names[1].c_str(), "readme");
	EXPECT_STREQ(names[2].c_str(), "a");
}

// Names are found through an index beside the list: deleting, making anew, replacing and adopting
// must keep the two in step.
TEST_F(MemoryDriverTest, NamesStayFoundThroughDeletesReplacementsAndAdoptions) {
	for (int i = 0; i < 50; ++i)
		Write(("f" + std::to_string(i)).c_str(), std::to_string(i));
	EXPECT_TRUE(memory->Delete("f10"));
	EXPECT_FALSE(memory->Delete("f10"));
	EXPECT_EQ(Read("f10"), "<missing>");
	EXPECT_EQ(Read("f11"), "11");
	Write("f10", "again");
	EXPECT_EQ(Read("f10"), "again");
	{
		HandleOwner replacement(memory->OpenReplacement("fresh"));
		ASSERT_NE(replacement, nullptr);
		ASSERT_EQ(replacement->Write("new", 3), 3u);
		EXPECT_EQ(Read("fresh"), "<missing>");
		ASSERT_TRUE(replacement->Commit());
	}
	EXPECT_EQ(Read("fresh"), "new");
	vx::ByteArray bytes;
	ASSERT_TRUE(bytes.resize(2));
	std::memcpy(bytes.data(), "ad", 2);
	ASSERT_TRUE(memory->Adopt("f20", std::move(bytes)));
	EXPECT_EQ(Read("f20"), "ad");

	// The list keeps creation order: the file made anew comes last but one.
	vx::array<vx::string> names;
	memory->GetToc(names);
	ASSERT_EQ(names.count(), 51u);
	EXPECT_STREQ(names[10].c_str(), "f11");
	EXPECT_STREQ(names[49].c_str(), "f10");
	EXPECT_STREQ(names[50].c_str(), "fresh");
}

TEST_F(MemoryDriverTest, AFileWithOpenHandlesCannotBeDeleted) {
	Write("f", "abc");
	EXPECT_FALSE(memory->Delete("missing"));
	{
		HandleOwner reader(memory->Open("f", ModeRead));
		EXPECT_FALSE(memory->Delete("f"));
		EXPECT_EQ(ReadAll(*reader), "abc");
	}
	HandleOwner closed(memory->Open("f", ModeRead));
	memory->Close(*closed);
	memory->Close(*closed); // repeating is harmless
	EXPECT_TRUE(memory->Delete("f"));
	EXPECT_EQ(Read("f"), "<missing>");

	// A closed handle finds no file.
	char buffer[4];
	EXPECT_EQ(closed->Tell(), -1);
	EXPECT_EQ(closed->Seek(0, vx::io::SeekStart), -1);
	EXPECT_EQ(closed->Read(buffer, sizeof(buffer)), 0u);
}

TEST_F(MemoryDriverTest, HandlesLeftBehindByATruncationStaySafe) {
	HandleOwner first(memory->Open("f", ModeWrite));
	ASSERT_EQ(first->Write("abcdef", 6), 6u);
	Write("g", "");
	{
		HandleOwner reader(memory->Open("f", ModeRead));
		reader->Seek(4, vx::io::SeekStart);
		HandleOwner second(memory->Open("f", ModeWrite)); // truncates to 0
		char buffer[4];
		EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
		EXPECT_EQ(second->Write("xy", 2), 2u);
	}
	// The first writer is still at 6: the bytes it skips read as zeros, not as the old text.
	ASSERT_EQ(first->Write("z", 1), 1u);
	first.reset();
	EXPECT_EQ(Read("f"), std::string("xy\0\0\0\0z", 7));
}

TEST_F(MemoryDriverTest, AReplacementTakesTheFilesPlaceOnlyWhenCommitted) {
	Write("f", "old content");
	HandleOwner reader(memory->Open("f", ModeRead));
	{
		// Dropped half-way: the file keeps its content, and no file appears for a new name.
		HandleOwner abandoned(memory->OpenReplacement("f"));
		HandleOwner unfinished(memory->OpenReplacement("new"));
		ASSERT_NE(abandoned, nullptr);
		ASSERT_NE(unfinished, nullptr);
		ASSERT_EQ(abandoned->Write("half", 4), 4u);
		ASSERT_EQ(unfinished->Write("x", 1), 1u);
		EXPECT_EQ(Read("f"), "old content");
		EXPECT_EQ(Read("new"), "<missing>");
	}
	EXPECT_EQ(Read("f"), "old content");
	EXPECT_EQ(Read("new"), "<missing>");

	HandleOwner replacement(memory->OpenReplacement("f"));
	ASSERT_EQ(replacement->Write("new", 3), 3u);
	EXPECT_EQ(ReadAll(*reader), "old content"); // readers see the old content whole until the commit
	ASSERT_TRUE(replacement->Commit());
	EXPECT_EQ(Read("f"), "new");
	// After its commit the handle writes the file itself, and holds it open.
	EXPECT_FALSE(memory->Delete("f"));
	ASSERT_EQ(replacement->Write("er", 2), 2u);
	EXPECT_TRUE(replacement->Commit());
	replacement.reset();
	EXPECT_EQ(Read("f"), "newer");

	EXPECT_TRUE(memory->FileSave("made", vx::ByteArray()));
	EXPECT_EQ(Read("made"), "");
	vx::array<vx::string> names;
	memory->GetToc(names);
	EXPECT_EQ(names.count(), 2u);
}

} // namespace
