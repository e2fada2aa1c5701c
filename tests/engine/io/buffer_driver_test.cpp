/*
 * Checks a buffering driver by laying it over a driver whose one file is a string and which counts
 * the reads and seeks that reach it. The fixture shares both: a test fills the string, opens a
 * handle through the buffer, and then compares what the handle returns, the string and the
 * counters. Most tests depend on the gap between the handle's logical position and the inner
 * file's real one. The later tests stack the buffer on host files and on the memory driver to
 * check write order, size limits and forwarding.
 */
#include "engine/io/buffer_driver.h"

#include "engine/io/cfile.h"
#include "engine/io/memory_driver.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using vx::io::Buffer;
using vx::io::Handle;
using vx::io::Memory;
using vx::io::ModeRead;
using vx::io::ModeWrite;
using vx::io::SeekCurrent;
using vx::io::SeekEnd;
using vx::io::SeekStart;
using HandleOwner = std::unique_ptr<Handle>;

// One file, readable and writable through the same handle, that counts what reaches it.
class CountingDriver : public vx::io::Driver {
public:
	class FileHandle : public Handle {
	public:
		explicit FileHandle(Driver *driver) : Handle(driver) {}
		size_t position = 0;
	};

	uint32_t GetCaps() const override { return CanRead | CanWrite | CanSeek; }
	// Ignores the mode and leaves the content alone, so one handle can both read and write. The
	// caller owns the returned handle.
	Handle *Open(const vx::string &path, vx::io::Mode) override {
		return path == "file" ? new FileHandle(this) : nullptr;
	}
	void Close(Handle &) override {}
	int64_t Tell(Handle &handle) override { return int64_t(static_cast<FileHandle &>(handle).position); }
	int Seek(Handle &handle, int64_t offset, vx::io::SeekRef ref) override {
		++seeks;
		// A reference that is neither start nor end counts from the current position. With 100
		// bytes, -10 from the end gives 90.
		const int64_t base = ref == SeekStart ? 0 : ref == SeekEnd ? int64_t(content.size()) : Tell(handle);
		// The end itself is a valid position, but nothing beyond it. Read relies on this: with a
		// position above the size, its subtraction would wrap round and the copy would throw.
		if (base + offset < 0 || base + offset > int64_t(content.size()))
			return -1;
		static_cast<FileHandle &>(handle).position = size_t(base + offset);
		return 0;
	}
	size_t Read(Handle &handle, void *destination, size_t count) override {
		++reads;
		size_t &position = static_cast<FileHandle &>(handle).position;
		const size_t n = std::min(count, content.size() - position);
		content.copy(static_cast<char *>(destination), n, position);
		position += n;
		return n;
	}
	size_t Write(Handle &handle, const void *source, size_t count) override {
		size_t &position = static_cast<FileHandle &>(handle).position;
		// Growing first lets the replace below overwrite exactly count bytes, so a write across
		// the end lengthens the file by just the part that sticks out.
		if (content.size() < position + count)
			content.resize(position + count);
		content.replace(position, count, static_cast<const char *>(source), count);
		position += count;
		return count;
	}

	std::string content;
	int reads = 0;
	int seeks = 0;
};

// Builds "0,1,2,..." and cuts it to size, so Numbers(5) is "0,1,2". Bytes taken from a wrong
// offset show up as a mismatch, which a repeated letter would hide.
std::string Numbers(size_t size) {
	std::string text;
	for (size_t i = 0; text.size() < size; ++i)
		text += std::to_string(i) + ",";
	text.resize(size);
	return text;
}

std::string ReadAll(Handle &handle, size_t piece) {
	std::string text;
	std::string buffer(piece, '\0');
	// Only a read of zero bytes ends the loop. A short read adds the n bytes it delivered and the
	// loop goes on.
	for (size_t n; (n = handle.Read(buffer.data(), piece)) > 0;)
		text.append(buffer, 0, n);
	return text;
}

class BufferDriverTest : public ::testing::Test {
protected:
	// Must stay declared before buffer, whose initializer uses it.
	vx::shared_ptr<CountingDriver> inner{new CountingDriver};
	vx::shared_ptr<Buffer> buffer{new Buffer(inner)};
};

TEST_F(BufferDriverTest, SequentialReadsTouchTheInnerFileOncePerWindow) {
	inner->content = Numbers(10000);
	HandleOwner handle(buffer->Open("file"));
	ASSERT_NE(handle, nullptr);
	inner->reads = 0;
	EXPECT_EQ(ReadAll(*handle, 1), inner->content);
	// 10000 bytes make windows of 4096, 4096 and 1808. The last call of ReadAll, which gets 0
	// bytes at the end, must not cost a fourth read.
	EXPECT_EQ(inner->reads, 3);

	// A read larger than the window still delivers every byte.
	handle->Rewind();
	EXPECT_EQ(ReadAll(*handle, 9000), inner->content);
	EXPECT_EQ(buffer->Open("missing"), nullptr);
}

TEST_F(BufferDriverTest, SeekMovesOnlyTheLogicalPosition) {
	inner->content = Numbers(100);
	HandleOwner handle(buffer->Open("file"));
	inner->seeks = inner->reads = 0;
	struct Case {
		int64_t offset;
		vx::io::SeekRef ref;
		int64_t position;
		int result = 0;
	};
	// The rows run in order on one handle, so the relative ones build on the row before: 0 + 7 is
	// 7, 7 + 500 is held at 100, and 100 - 1000 is held at 0. A seek held at either end still
	// returns 0.
	const Case cases[] = {
	    {-10, SeekEnd, 90},      {10, SeekEnd, 100},
	    {30, SeekStart, 30},     {-5, SeekStart, 0},
	    {7, SeekCurrent, 7},     {500, SeekCurrent, 100},
	    {-1000, SeekCurrent, 0}, {5, vx::io::SeekRef(3), 0, -1}, // an unknown reference fails and moves nothing
	};
	for (const Case &c : cases) {
		EXPECT_EQ(handle->Seek(c.offset, c.ref), c.result);
		EXPECT_EQ(handle->Tell(), c.position) << c.offset << " from " << c.ref;
	}
	EXPECT_EQ(inner->seeks + inner->reads, 0);
	EXPECT_EQ(handle->GetSize(), 100u);

	// The window starts where a read needs it: reads after it need no new inner read, reads
	// before it do.
	handle->Seek(40, SeekStart);
	EXPECT_EQ(handle->ReadByte(), inner->content[40]);
	handle->Seek(90, SeekStart);
	EXPECT_EQ(handle->ReadByte(), inner->content[90]);
	// The read at 40 fetched the remaining 60 bytes, 40 to 99, so the byte at 90 comes from the
	// same window. Position 3 lies before it and forces the second read.
	EXPECT_EQ(inner->reads, 1);
	handle->Seek(3, SeekStart);
	EXPECT_EQ(handle->ReadByte(), inner->content[3]);
	EXPECT_EQ(inner->reads, 2);
}

TEST_F(BufferDriverTest, ReadsStopAtTheSizeTheFileHadAtOpen) {
	inner->content = Numbers(100);
	HandleOwner handle(buffer->Open("file"));
	inner->content += "grown later";
	// The handle keeps to the 100 bytes present at open: fourteen pieces of 7 and one of 2. The 11
	// bytes added since stay out of reach.
	EXPECT_EQ(ReadAll(*handle, 7), Numbers(100));
	EXPECT_TRUE(handle->IsEOF());
}

// Writes land where the handle's position says, even after reads moved the inner file elsewhere,
// and later reads see them.
TEST_F(BufferDriverTest, WritesLandAtTheLogicalPosition) {
	inner->content = Numbers(10000);
	std::string expected = inner->content;
	HandleOwner handle(buffer->Open("file"));
	char piece[10];
	ASSERT_EQ(handle->Read(piece, sizeof(piece)), sizeof(piece)); // the inner file is now at 4096

	// This seek leaves the inner file at 4096. The write has to move it to 5 first, or "XY" would
	// land at 4096.
	ASSERT_EQ(handle->Seek(5, SeekStart), 0);
	EXPECT_EQ(handle->Write("XY", 2), 2u);
	expected.replace(5, 2, "XY");
	EXPECT_EQ(handle->Tell(), 7);
	EXPECT_EQ(inner->content, expected);

	handle->Rewind();
	EXPECT_EQ(ReadAll(*handle, 3), expected); // not the stale window

	ASSERT_EQ(handle->Seek(0, SeekEnd), 0);
	EXPECT_EQ(handle->Write("tail", 4), 4u);
	expected += "tail";
	EXPECT_EQ(handle->GetSize(), expected.size());
	// The size now counts the appended bytes, 10004, so this lands at 10000, where "tail" begins.
	handle->Seek(-4, SeekEnd);
	EXPECT_EQ(ReadAll(*handle, 100), "tail");
	EXPECT_EQ(inner->content, expected);
}

TEST_F(BufferDriverTest, BufferedWritesReachAHostFileInOrder) {
	TemporaryDirectory directory;
	vx::shared_ptr<Buffer> host(new Buffer(new vx::io::CFile(directory.path.c_str())));
	{
		HandleOwner handle(host->Open("out.txt", ModeWrite));
		ASSERT_NE(handle, nullptr);
		handle->Write("abcdef", 6);
		handle->Seek(2, SeekStart);
		handle->Write("XY", 2);
	}
	// The block above has destroyed its handle, so the file is complete here. "XY" written at 2
	// replaces "cd" of "abcdef".
	EXPECT_EQ(ReadHostFile(directory / "out.txt"), "abXYef");
}

TEST_F(BufferDriverTest, AClosedHandleFails) {
	inner->content = "abc";
	HandleOwner handle(buffer->Open("file"));
	buffer->Close(*handle);
	// Closing again must do no harm. Close ends the use of the handle without freeing it; the
	// owner still holds it.
	buffer->Close(*handle);
	char byte;
	EXPECT_EQ(handle->Read(&byte, 1), 0u);
	EXPECT_EQ(handle->Write("x", 1), 0u);
	EXPECT_EQ(handle->Tell(), -1);
	EXPECT_EQ(handle->Seek(0, SeekStart), -1);
}

TEST(BufferDriver, BufferSizesAreCappedAt16MiB) {
	vx::shared_ptr<Memory> memory(new Memory);
	vx::shared_ptr<Buffer> huge(new Buffer(memory, 64u << 20, 64u << 20));
	EXPECT_EQ(huge->GetReadBufferSize(), 16u << 20);
	EXPECT_EQ(huge->GetWriteBufferSize(), 16u << 20);
	vx::shared_ptr<Buffer> small(new Buffer(memory, 512));
	EXPECT_EQ(small->GetReadBufferSize(), 512u);
	// One size argument sets the read buffer alone, and the write buffer keeps its default.
	EXPECT_EQ(small->GetWriteBufferSize(), 4096u);
}

TEST(BufferDriver, AnEmptyBufferStillReads) {
	vx::shared_ptr<Memory> memory(new Memory);
	std::unique_ptr<vx::io::Handle> out(memory->Open("f", vx::io::ModeWrite));
	ASSERT_EQ(out->Write("ab", 2), 2u);
	out.reset();
	vx::shared_ptr<Buffer> none(new Buffer(memory, 0, 0));
	// A size of 0 is raised to 1, since a window of no bytes could never move a read forward.
	EXPECT_EQ(none->GetReadBufferSize(), 1u);
	EXPECT_EQ(none->FileToString("f"), "ab");
}

TEST(BufferDriver, FileOperationsGoToTheInnerDriver) {
	vx::shared_ptr<Memory> memory(new Memory);
	vx::shared_ptr<Buffer> buffer(new Buffer(memory));
	ASSERT_TRUE(buffer->FileSave("f", vx::ByteArray()));
	// Saving an empty array still creates the file, and it is found in the inner driver.
	EXPECT_TRUE(memory->FileExists("f"));
	EXPECT_TRUE(buffer->FileExists("f"));
	EXPECT_EQ(buffer->FileHash("f"), memory->FileHash("f"));
	EXPECT_EQ(buffer->GetCaps(), memory->GetCaps());
	EXPECT_TRUE(buffer->Delete("f"));
	EXPECT_FALSE(memory->FileExists("f"));
	EXPECT_FALSE(buffer->MkDir("d"));
	EXPECT_FALSE(buffer->IsDir("d"));
	vx::vector<vx::io::DirEntry> entries;
	EXPECT_FALSE(buffer->Dir("", "*", entries));
	EXPECT_EQ(buffer->MapToAbsolute("a/b"), "a/b");
}

} // namespace
