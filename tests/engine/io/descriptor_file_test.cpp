#include "engine/io/descriptor_file.h"
#include "temporary_directory.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

using vx::io::DescriptorFile;

class DescriptorFileTest : public ::testing::Test {
protected:
	int OpenHost(const std::string &name, int flags) {
		return open((directory / name).c_str(), flags | O_CLOEXEC, 0644);
	}

	TemporaryDirectory directory;
};

// A pattern no window size divides evenly.
std::string Pattern(size_t size) {
	std::string text(size, '\0');
	for (size_t i = 0; i < size; ++i)
		text[i] = char('a' + i % 23);
	return text;
}

TEST_F(DescriptorFileTest, ReadsAcrossWindowsAndSeeksReadTheRightBytes) {
	const size_t size = DescriptorFile::buffer_size * 2 + 77;
	const std::string content = Pattern(size);
	WriteHostFile(directory / "f", content);
	DescriptorFile file(OpenHost("f", O_RDONLY), false);
	ASSERT_TRUE(file.IsOpen());

	struct Step {
		int64_t offset;
		vx::io::SeekRef ref;
		size_t count; // read after the seek
	};
	const Step steps[] = {
	    {0, vx::io::SeekStart, 10},                              // fills a window
	    {0, vx::io::SeekCurrent, DescriptorFile::buffer_size},   // ends past the window: part copied, part read
	    {-5, vx::io::SeekEnd, 100},                              // short at the end
	    {3, vx::io::SeekStart, DescriptorFile::buffer_size * 2}, // large: straight into the caller's memory
	    {-1, vx::io::SeekCurrent, 1},
	};
	for (const Step &step : steps) {
		ASSERT_TRUE(file.Seek(step.offset, step.ref));
		const uint64_t at = file.Tell();
		std::string read(step.count, '\0');
		const size_t n = file.Read(read.data(), read.size());
		read.resize(n);
		EXPECT_EQ(read, content.substr(at, step.count)) << "at " << at;
		EXPECT_EQ(file.Tell(), at + n);
	}
	// Small reads from the start, through windows that grow from a first small one to the buffer.
	ASSERT_TRUE(file.Seek(0, vx::io::SeekStart));
	std::string sequential;
	char piece[1000];
	while (size_t n = file.Read(piece, sizeof(piece)))
		sequential.append(piece, n);
	EXPECT_EQ(sequential, content);
	EXPECT_FALSE(file.Seek(-1, vx::io::SeekStart));
	EXPECT_EQ(file.Write("x", 1), 0u); // a reading file never writes
	EXPECT_TRUE(file.Close());
	EXPECT_FALSE(file.Close());
	char byte;
	EXPECT_EQ(file.Read(&byte, 1), 0u);
}

TEST_F(DescriptorFileTest, GatheredWritesLandWhereTheyWereMade) {
	DescriptorFile file(OpenHost("f", O_WRONLY | O_CREAT | O_TRUNC), true);
	ASSERT_EQ(file.Write("hello world", 11), 11u);
	ASSERT_TRUE(file.Seek(0, vx::io::SeekEnd)); // counts the bytes not yet written
	EXPECT_EQ(file.Tell(), 11u);
	ASSERT_TRUE(file.Seek(0, vx::io::SeekStart));
	ASSERT_EQ(file.Write("J", 1), 1u);
	ASSERT_TRUE(file.Seek(15, vx::io::SeekStart)); // past the end: the gap reads as zeros
	ASSERT_EQ(file.Write("!", 1), 1u);
	const std::string large = Pattern(DescriptorFile::buffer_size + 1);
	ASSERT_EQ(file.Write(large.data(), large.size()), large.size());
	char byte;
	EXPECT_EQ(file.Read(&byte, 1), 0u); // a writing file never reads
	EXPECT_TRUE(file.Flush());
	EXPECT_TRUE(file.Close());
	EXPECT_EQ(ReadHostFile(directory / "f"), std::string("Jello world\0\0\0\0!", 16) + large);
}

TEST_F(DescriptorFileTest, ALostWriteFailsEveryLaterFlush) {
	// A read-only descriptor plays a disk that refuses the bytes.
	WriteHostFile(directory / "f", "old");
	DescriptorFile file(OpenHost("f", O_RDONLY), true);
	ASSERT_EQ(file.Write("new", 3), 3u); // gathered: the loss shows at the flush
	EXPECT_FALSE(file.Flush());
	EXPECT_FALSE(file.Flush());
	const std::string large = Pattern(DescriptorFile::buffer_size);
	EXPECT_EQ(file.Write(large.data(), large.size()), 0u);
	EXPECT_FALSE(file.Close());
	EXPECT_EQ(ReadHostFile(directory / "f"), "old");
}

// A descriptor whose opener did not ask the file's type: a regular file is used as ever; anything
// else fails every use from the first, says so once, and never waits.
TEST_F(DescriptorFileTest, OnlyARegularFileIsUsed) {
	WriteHostFile(directory / "regular", "abc");
	ASSERT_EQ(mkfifo((directory / "fifo").c_str(), 0600), 0);
	struct Case {
		std::string path;
		bool writing;
		bool regular;
	} cases[] = {
	    {directory / "regular", false, true}, {directory / "regular", true, true}, {directory.path, false, false},
	    {directory / "fifo", false, false},   {"/dev/zero", false, false},         {"/dev/null", true, false},
	};
	vx::test::RecordedLog log;
	for (const Case &c : cases) {
		const int descriptor = open(c.path.c_str(), (c.writing ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
		ASSERT_GE(descriptor, 0) << c.path;
		DescriptorFile file(descriptor, c.writing);
		char buffer[4] = {};
		EXPECT_EQ(file.Tell(), c.regular ? 0 : -1) << c.path;
		EXPECT_TRUE(log.Take().empty()) << c.path; // a question, not a use
		EXPECT_EQ(file.Seek(0, vx::io::SeekEnd), c.regular) << c.path;
		if (c.writing) {
			EXPECT_EQ(file.Write("xy", 2), c.regular ? 2u : 0u) << c.path;
		} else {
			EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0u) << c.path; // at the end, or refused
		}
		EXPECT_EQ(file.Seek(0, vx::io::SeekStart), c.regular) << c.path;
		if (!c.writing) {
			EXPECT_EQ(file.Read(buffer, sizeof(buffer)), c.regular ? 3u : 0u) << c.path;
		}
		EXPECT_EQ(file.Flush(), c.regular) << c.path;
		EXPECT_EQ(file.Close(), c.regular) << c.path;
		EXPECT_EQ(log.Take().size(), c.regular ? 0u : 1u) << c.path;
	}
	EXPECT_EQ(ReadHostFile(directory / "regular"), "abcxy");
}

} // namespace
