/*
 * Runs the default handle methods and whole-file operations against a driver that keeps its files
 * as strings in a map. Tests put content straight into that map, go through handles or the shared
 * operations, and then compare the values read or the map itself. A settable write limit makes
 * writes come up short, which is how a full disk is played. The fixture's destructor requires the
 * count of open handles to be back at zero, so a handle that a test leaves open fails that test.
 */
#include "engine/foundation/binary_blob.h"
#include "engine/io/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

using vx::io::Driver;
using vx::io::Handle;
using vx::io::SeekRef;

// A small in-memory driver: files are byte strings, handles keep a position. It replaces none of
// the Handle defaults, so they are what the tests exercise.
class TestDriver : public Driver {
public:
	struct File : Handle {
		File(TestDriver *driver, std::string *content) : Handle(driver), content(content) {}
		// Closes here and not in the base class, because Close casts back to File and needs its
		// fields alive. Deleting a handle that was closed before is harmless: Close does its work
		// once.
		~File() override {
			if (driver)
				driver->Close(*this);
		}
		// Points at the string inside the driver's map, whose nodes stay in place when other files
		// are added. Null marks a closed handle, and the methods below test for it first.
		std::string *content;
		int64_t position = 0;
	};

	std::map<std::string, std::string> files;
	int open_handles = 0;
	// Caps each single Write call, not the size of a file or the total over several calls.
	size_t write_limit = SIZE_MAX; // a full disk

	uint32_t GetCaps() const override { return IsCaseSensitive | CanRead | CanWrite | CanSeek; }

	Handle *Open(const vx::string &path, vx::io::Mode mode = vx::io::ModeRead) override {
		std::string name = path.text();
		// Opening to write creates or empties the file before the lookup, so the lookup then
		// succeeds. Opening a missing file to read gives null and leaves the handle count alone.
		if (mode == vx::io::ModeWrite)
			files[name].clear();
		auto found = files.find(name);
		if (found == files.end())
			return nullptr;
		++open_handles;
		return new File(this, &found->second);
	}
	void Close(Handle &handle) override {
		File &file = static_cast<File &>(handle);
		// Counts down on the first close only. An explicit Close followed by the destructor's
		// Close would otherwise take the count below zero.
		if (file.content) {
			file.content = nullptr;
			--open_handles;
		}
	}
	int64_t Tell(Handle &handle) override {
		File &file = static_cast<File &>(handle);
		return file.content ? file.position : -1;
	}
	int Seek(Handle &handle, int64_t offset, SeekRef ref) override {
		File &file = static_cast<File &>(handle);
		if (!file.content)
			return -1;
		int64_t base = ref == vx::io::SeekStart     ? 0
		               : ref == vx::io::SeekCurrent ? file.position
		                                            : int64_t(file.content->size());
		// A target before the start is refused with the position unchanged. A target past the end
		// is accepted: reads there give 0.
		if (base + offset < 0)
			return -1;
		file.position = base + offset;
		return 0;
	}
	size_t Read(Handle &handle, void *destination, size_t count) override {
		File &file = static_cast<File &>(handle);
		// The end test comes before the subtraction below, which is unsigned: with size 3 and
		// position 5 it would wrap to a huge count.
		if (!file.content || file.position >= int64_t(file.content->size()))
			return 0;
		size_t n = std::min(count, file.content->size() - size_t(file.position));
		memcpy(destination, file.content->data() + file.position, n);
		file.position += int64_t(n);
		return n;
	}
	size_t Write(Handle &handle, const void *source, size_t count) override {
		File &file = static_cast<File &>(handle);
		if (!file.content)
			return 0;
		size_t n = std::min(count, write_limit);
		// Grows the string only when the write ends past it: at position 4 in a file of 12, two
		// bytes leave the size at 12. After a seek past the end, the growth fills the gap with
		// zero bytes.
		if (file.content->size() < size_t(file.position) + n)
			file.content->resize(size_t(file.position) + n);
		if (n)
			memcpy(file.content->data() + file.position, source, n);
		file.position += int64_t(n);
		return n;
	}
};

class DriverTest : public ::testing::Test {
protected:
	DriverTest() : driver(new TestDriver) {}
	// Runs after the test body has ended, when the handles owned by its local pointers are already
	// deleted.
	~DriverTest() override { EXPECT_EQ(driver->open_handles, 0); }

	vx::shared_ptr<TestDriver> driver;
};

TEST_F(DriverTest, TypedReadsLeaveZeroInTheBytesNotRead) {
	// The length is passed because the literal contains zero bytes, at which a plain C string
	// would end.
	driver->files["f"] = std::string("\x01\x02\x03\x04\x05\xFF\xFF\x00\x00\x80\x3F\x07", 12);
	std::unique_ptr<Handle> handle(driver->Open("f"));
	ASSERT_TRUE(handle);
	EXPECT_EQ(handle->ReadByte(), 1);
	EXPECT_EQ(handle->ReadUnsignedByte(), 2);
	EXPECT_EQ(handle->ReadShort(), 0x0403);
	EXPECT_EQ(handle->ReadByte(), 5);
	EXPECT_EQ(handle->ReadShort(), -1);
	EXPECT_EQ(handle->ReadUnsignedShort(), 0u);
	// Steps back over the two zero bytes just read, from offset 9 to 7. The float then takes 00 00
	// 80 3F from offsets 7 to 10, which is 1.0 with the lowest byte first.
	handle->Seek(-2, vx::io::SeekCurrent);
	EXPECT_EQ(handle->ReadFloat(), 1.0f);
	EXPECT_EQ(handle->ReadShort(), 7); // one byte left: it is the low half
	EXPECT_EQ(handle->ReadInt(), 0);   // at the end
	EXPECT_TRUE(handle->IsEOF());
	handle->Rewind();
	EXPECT_EQ(handle->ReadUnsignedInt(), 0x04030201u);
	EXPECT_FALSE(handle->IsEOF());
}

TEST_F(DriverTest, TypedWritesReportTheBytesWritten) {
	driver->files["f"];
	{
		std::unique_ptr<Handle> handle(driver->Open("f", vx::io::ModeWrite));
		EXPECT_EQ(handle->WriteByte(-1), 1u);
		EXPECT_EQ(handle->WriteUnsignedShort(0x0201), 2u);
		EXPECT_EQ(handle->WriteInt(-2), 4u);
		EXPECT_EQ(handle->WriteFloat(2.0f), 4u);
		EXPECT_EQ(handle->WriteUnsignedByte(9), 1u);
		EXPECT_EQ(handle->WriteShort(3), 2u);
		EXPECT_EQ(handle->WriteUnsignedInt(4), 4u);
		driver->write_limit = 1;
		// Only one of the four bytes gets through, and the typed write passes on that count
		// instead of answering all or nothing.
		EXPECT_EQ(handle->WriteInt(5), 1u);
	}
	std::unique_ptr<Handle> handle(driver->Open("f"));
	// The complete writes add up to 1 + 2 + 4 + 4 + 1 + 2 + 4 = 18 bytes, and the cut one adds 1.
	EXPECT_EQ(handle->GetSize(), 19u);
	EXPECT_EQ(handle->ReadByte(), -1);
	EXPECT_EQ(handle->ReadUnsignedShort(), 0x0201u);
	EXPECT_EQ(handle->ReadInt(), -2);
	EXPECT_EQ(handle->ReadFloat(), 2.0f);
}

TEST_F(DriverTest, GetSizeKeepsThePositionAndAClosedHandleFails) {
	driver->files["f"] = std::string(100, 'x');
	driver->files["empty"];
	std::unique_ptr<Handle> handle(driver->Open("f"));
	handle->Seek(37, vx::io::SeekStart);
	// If the size is found by seeking to the end, the seek has to be undone: the position must
	// still be 37 afterwards.
	EXPECT_EQ(handle->GetSize(), 100u);
	EXPECT_EQ(handle->Tell(), 37);

	std::unique_ptr<Handle> empty(driver->Open("empty"));
	EXPECT_TRUE(empty->IsEOF());
	EXPECT_EQ(empty->GetSize(), 0u);

	driver->Close(*handle); // the handle object stays; its file is gone
	char byte;
	EXPECT_EQ(handle->Tell(), -1);
	EXPECT_EQ(handle->Seek(0, vx::io::SeekStart), -1);
	EXPECT_EQ(handle->Read(&byte, 1), 0u);
	EXPECT_EQ(handle->Write(&byte, 1), 0u);
	EXPECT_EQ(handle->GetSize(), 0u);

	// Having no driver to ask, it must answer with the same failure values as a closed handle.
	Handle orphan; // a handle of no driver
	EXPECT_EQ(orphan.Tell(), -1);
	EXPECT_EQ(orphan.Read(&byte, 1), 0u);
	EXPECT_EQ(orphan.GetDriver(), nullptr);
	EXPECT_EQ(handle->GetDriver(), driver.get());
}

TEST_F(DriverTest, HandleHoldsItsDriver) {
	driver->files["f"] = "x";
	Handle *handle = driver->Open("f");
	// One reference is the fixture's and one the open handle's, so a driver outlives its last
	// handle.
	EXPECT_EQ(driver->get_refcount(), 2);
	delete handle;
	EXPECT_EQ(driver->get_refcount(), 1);
}

TEST_F(DriverTest, SharedOperationsAnswerFailureByValue) {
	driver->files["a.txt"] = "hello";
	driver->files["empty"];
	EXPECT_TRUE(driver->FileExists("a.txt"));
	EXPECT_FALSE(driver->FileExists("b.txt"));

	EXPECT_STREQ(driver->FileHash("a.txt").c_str(), "aaf4c61ddcc5e8a2dabede0f3b482cd9aea9434d");
	EXPECT_STREQ(driver->FileHash("empty").c_str(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
	// Only a missing file gives an empty hash, since an existing empty file has one of 40 digits.
	// FileToString below draws no such line: empty and missing both give an empty string.
	EXPECT_TRUE(driver->FileHash("missing").empty());

	EXPECT_STREQ(driver->FileToString("a.txt").c_str(), "hello");
	EXPECT_TRUE(driver->FileToString("empty").empty());
	EXPECT_TRUE(driver->FileToString("missing").empty());

	EXPECT_STREQ(driver->MapToAbsolute("x/y").c_str(), "x/y");
	EXPECT_STREQ(driver->MapToRelative("x/y").c_str(), "x/y");
	vx::vector<vx::io::DirEntry> entries;
	// The directory operations and Delete are not replaced by this driver. Their defaults refuse,
	// even for a file that exists and with CanWrite among the capabilities.
	EXPECT_FALSE(driver->Dir("", "*", entries));
	EXPECT_FALSE(driver->MkDir("d"));
	EXPECT_FALSE(driver->IsDir("a.txt"));
	EXPECT_FALSE(driver->Delete("a.txt"));
}

TEST_F(DriverTest, FileLoadLeavesTheArrayAtTheFileSize) {
	// The values step by 7 modulo 256 and repeat only after 256 bytes, so most misplaced pieces
	// would show in the comparison.
	std::string content(1000, 0);
	for (size_t i = 0; i < content.size(); ++i)
		content[i] = char(i * 7);
	driver->files["f"] = content;
	// Covers an array that must grow, one that fits exactly and two that must shrink. The 'z'
	// filling exposes old bytes left in place.
	for (uint32_t before : {0u, 1000u, 1500u, 3000u}) {
		vx::ByteArray data;
		ASSERT_TRUE(data.resize(before));
		if (before)
			memset(data.data(), 'z', before);
		ASSERT_TRUE(driver->FileLoad("f", data)) << before;
		ASSERT_EQ(data.count(), 1000u) << before;
		EXPECT_EQ(std::string(data.data(), 1000), content) << before;
	}
	vx::ByteArray untouched;
	EXPECT_FALSE(driver->FileLoad("missing", untouched));

	driver->files["empty"];
	vx::ByteArray data;
	data.resize(10);
	EXPECT_TRUE(driver->FileLoad("empty", data));
	EXPECT_EQ(data.count(), 0u);
}

TEST_F(DriverTest, FileSaveWritesEveryByteOrFails) {
	vx::ByteArray data;
	data.resize(5);
	// The zero bytes check that the save goes by the array's count and not by a terminator.
	memcpy(data.data(), "a\0b\0c", 5);
	driver->files["out"] = "old content that is longer";
	EXPECT_TRUE(driver->FileSave("out", data));
	EXPECT_EQ(driver->files["out"], std::string("a\0b\0c", 5));

	EXPECT_TRUE(driver->FileSave("out", vx::ByteArray()));
	EXPECT_EQ(driver->files["out"], "");

	driver->write_limit = 2;
	// The 5 bytes meet a limit of 2 per write, so the save must notice the short count.
	EXPECT_FALSE(driver->FileSave("out", data));
}

TEST_F(DriverTest, ReadingIntoABlobLandsAtItsCursor) {
	std::string content(100, 0);
	// Holds the values 1 to 100 and no zero, so the content cannot be mistaken for zero bytes
	// elsewhere in the blob.
	for (size_t i = 0; i < content.size(); ++i)
		content[i] = char(i + 1);
	driver->files["f"] = content;
	vx::BinaryBlob blob;
	// The blob is still empty, so the cursor stands past its data. The 100 bytes read then end at
	// 50 + 100 = 150, which becomes both cursor and data size.
	ASSERT_TRUE(blob.SetCursor(50));
	std::unique_ptr<Handle> handle(driver->Open("f"));
	EXPECT_EQ(handle->Read(blob, 1000), 100u); // asks for more than the file holds
	EXPECT_EQ(blob.GetCursor(), 150u);
	EXPECT_EQ(blob.GetDataSize(), 150u);
	EXPECT_EQ(std::string(blob.GetData() + 50, 100), content);

	// A read below the data size keeps the data size.
	handle->Rewind();
	ASSERT_TRUE(blob.SetCursor(0));
	EXPECT_EQ(handle->Read(blob, 10), 10u);
	EXPECT_EQ(blob.GetCursor(), 10u);
	EXPECT_EQ(blob.GetDataSize(), 150u);

	// Nothing left to read: nothing moves.
	handle->Seek(0, vx::io::SeekEnd);
	EXPECT_EQ(handle->Read(blob, 10), 0u);
	EXPECT_EQ(blob.GetCursor(), 10u);
}

TEST_F(DriverTest, SavingABlobWritesItsDataNotItsCursor) {
	vx::BinaryBlob blob;
	// Stored lowest byte first, the number is the text "abcd". With the 'e' the blob holds 5
	// bytes, and all are saved although the cursor stands at 2.
	blob.WriteInt(0x64636261);
	blob.WriteByte('e');
	ASSERT_TRUE(blob.SetCursor(2));
	driver->files["out"];
	EXPECT_TRUE(driver->FileSave("out", blob));
	EXPECT_EQ(driver->files["out"], "abcde");
	EXPECT_TRUE(driver->FileSave("out", vx::BinaryBlob()));
	EXPECT_EQ(driver->files["out"], "");
}

} // namespace

TEST_F(DriverTest, ByDefaultAReplacementRewritesTheFileOnlyAtItsCommit) {
	driver->files["out"] = "old content";
	{
		// Deleted at the end of the block without a commit, which discards what was written to it.
		std::unique_ptr<Handle> abandoned(driver->OpenReplacement("out"));
		ASSERT_TRUE(abandoned);
		EXPECT_EQ(abandoned->Write("half", 4), 4u);
		EXPECT_EQ(driver->files["out"], "old content");
	}
	EXPECT_EQ(driver->files["out"], "old content");
	EXPECT_EQ(driver->open_handles, 0);

	std::unique_ptr<Handle> replacement(driver->OpenReplacement("out"));
	EXPECT_EQ(replacement->Write("new", 3), 3u);
	EXPECT_EQ(replacement->Seek(0, vx::io::SeekStart), 0);
	EXPECT_EQ(replacement->Write("N", 1), 1u);
	EXPECT_EQ(replacement->GetSize(), 3u);
	EXPECT_TRUE(replacement->Commit());
	EXPECT_EQ(driver->files["out"], "New");
	// The replacement object still lives here, so any handle that the commit opened on the target
	// must be closed by the commit itself.
	EXPECT_EQ(driver->open_handles, 0);

	// A file too large for the disk fails at its commit.
	driver->write_limit = 2;
	std::unique_ptr<Handle> too_large(driver->OpenReplacement("out"));
	// Accepts all 3 bytes despite the limit of 2, because the target is not written before the
	// commit.
	EXPECT_EQ(too_large->Write("abc", 3), 3u);
	EXPECT_FALSE(too_large->Commit());
}

TEST_F(DriverTest, ADriverThatCannotWriteGivesNoReplacement) {
	class ReadOnly : public TestDriver {
		uint32_t GetCaps() const override { return CanRead; }
	};
	vx::shared_ptr<ReadOnly> read_only(new ReadOnly);
	EXPECT_EQ(read_only->OpenReplacement("out"), nullptr);
	EXPECT_FALSE(read_only->FileSave("out", vx::ByteArray()));
	// Opening to write would have added "out" to the map, since Open does not look at the
	// capabilities. The empty map shows that the refusal came before any such open.
	EXPECT_TRUE(read_only->files.empty());
}
