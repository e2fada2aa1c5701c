// Whole-file writes report success only when the bytes reached the file, and a failed save leaves
// the old content whole. A full disk is played by a file-size limit: writes past it fail as they
// would on a full disk.
#include "engine/foundation/binary_blob.h"
#include "engine/io/buffer_driver.h"
#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"
#include "engine/io/rewriter_driver.h"
#include "engine/io/replacement_temporaries.h"
#include "temporary_directory.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using vx::io::Buffer;
using vx::io::CFile;
using vx::io::Filesystem;
using vx::io::Memory;
using vx::test::RecordedLog;

// Files can grow to at most limit bytes while it lives.
class FullDisk {
public:
	// The limit holds for the whole process and for each file's own size, so tests keep it to a
	// narrow scope and prepare their host files outside it.
	explicit FullDisk(rlim_t limit) {
		getrlimit(RLIMIT_FSIZE, &saved);
		previous = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
		rlimit lowered = saved;
		// Only the soft limit is lowered. An ordinary process may raise it again up to the hard
		// limit, but could not undo a lowered hard limit.
		lowered.rlim_cur = limit;
		active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
	}
	~FullDisk() {
		// The limit goes first: with the old signal action back while the limit still held, a
		// write past it could end the process.
		setrlimit(RLIMIT_FSIZE, &saved);
		std::signal(SIGXFSZ, previous);
	}
	bool active = false;

private:
	rlimit saved{};
	void (*previous)(int) = nullptr;
};

// Lists dot files too, which the temporaries are, and sorts because a directory iterator gives no
// fixed order.
std::vector<std::string> Names(const std::string &directory) {
	std::vector<std::string> names;
	for (const auto &entry : std::filesystem::directory_iterator(directory))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

class DurableWriteTest : public ::testing::Test {
protected:
	void SetUp() override {
		// A fatal failure here stops the set-up before any file is written, and the test body is
		// then skipped.
		ASSERT_FALSE(temp.path.empty());
		WriteHostFile(temp / "old.txt", "the old content");
		WriteHostFile(temp / "source.txt", std::string(100, 's'));
		host = new CFile(temp.path.c_str());
	}

	TemporaryDirectory temp;
	vx::shared_ptr<CFile> host;
	const std::string big = std::string(100000, 'b'); // past the standard library's buffer
	const std::string small = std::string(100, 'x');  // held in its buffer until the flush
};

TEST_F(DurableWriteTest, SavesOnAFullDiskFailAndKeepTheOldFileWhole) {
	Filesystem filesystem;
	// The three mounts reach the same host file directly, through a buffering driver and through a
	// rewriting one, so one check of old.txt serves them all.
	filesystem.Mount(host, "host/");
	filesystem.Mount(new Buffer(host), "buffered/");
	filesystem.Mount(new vx::io::Rewriter(host, "%path%"), "rewritten/");
	for (const char *prefix : {"host/", "buffered/", "rewritten/"}) {
		// The big content fails while it is being written. The small one fails only when the
		// buffer is flushed, so a save that ignored the flush result would wrongly report success.
		for (const std::string *content : {&big, &small}) {
			const vx::string path = vx::string(prefix) + "old.txt";
			{
				RecordedLog log;
				FullDisk disk(10);
				ASSERT_TRUE(disk.active);
				EXPECT_FALSE(filesystem.FileSave(path, content->data(), content->size())) << prefix;
				EXPECT_FALSE(filesystem.StringToFile(path, vx::string(content->c_str()))) << prefix;
				vx::ByteArray bytes;
				ASSERT_TRUE(bytes.allocate(uint32_t(content->size())));
				EXPECT_FALSE(host->FileSave("old.txt", bytes)) << prefix;
				// Each refusal says which file and why, once.
				const std::string line = "error|Cannot write host file '" + (temp / "old.txt") + "': File too large";
				// Three refused saves give three equal lines under each prefix: the wrapping
				// drivers neither swallow the host's line nor add one of their own.
				EXPECT_EQ(log.Take(), std::vector<std::string>(3, line)) << prefix << " " << content->size();
			}
			EXPECT_EQ(ReadHostFile(temp / "old.txt"), "the old content") << prefix << " " << content->size();
			// No temporary file is left behind.
			EXPECT_EQ(Names(temp.path), (std::vector<std::string>{"old.txt", "source.txt"})) << prefix;
		}
	}
}

// A save in pieces fails as a whole when a later piece is lost, and keeps the old file; when all
// of them fit, the file holds them one after another.
TEST_F(DurableWriteTest, ASaveInPiecesIsOneFileOrNothing) {
	Filesystem filesystem;
	filesystem.Mount(host, "host/");
	// The first piece fits under the limit of 10, so the loss comes with the last one, after part
	// of the save has been accepted. The null piece of length 0 is valid and adds nothing.
	const vx::io::FilePiece pieces[] = {{"head", 4}, {nullptr, 0}, {big.data(), big.size()}};
	{
		RecordedLog log;
		FullDisk disk(10);
		ASSERT_TRUE(disk.active);
		EXPECT_FALSE(filesystem.FileSave(vx::string("host/old.txt"), pieces, 3));
		EXPECT_EQ(log.Take().size(), 1u);
	}
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), "the old content");
	EXPECT_EQ(Names(temp.path), (std::vector<std::string>{"old.txt", "source.txt"}));
	ASSERT_TRUE(filesystem.FileSave(vx::string("host/old.txt"), pieces, 3));
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), "head" + big);
}

// A host file cannot take an array over: its first bytes are written as FileSave writes them, all
// or nothing, and the array is emptied either way.
TEST_F(DurableWriteTest, ASaveTakingAnArrayWritesItsFirstBytesOrNothing) {
	Filesystem filesystem;
	filesystem.Mount(host, "host/");
	// Makes a fresh array for each save, because the save empties the one it is given. Its last 5
	// bytes lie past the length passed and must not reach the file.
	auto bytes = [this] {
		vx::ByteArray array;
		EXPECT_TRUE(array.allocate(uint32_t(big.size() + 5)));
		std::memcpy(array.data(), big.data(), big.size());
		std::memcpy(array.data() + big.size(), "spare", 5);
		return array;
	};
	{
		RecordedLog log;
		FullDisk disk(10);
		ASSERT_TRUE(disk.active);
		vx::ByteArray lost = bytes();
		EXPECT_FALSE(filesystem.FileSaveTaking(vx::string("host/old.txt"), std::move(lost), big.size()));
		// Reading the array after std::move is deliberate: the move is only a cast, and the called
		// method has to empty the array even when it fails.
		EXPECT_EQ(lost.count(), 0u);
		EXPECT_EQ(log.Take().size(), 1u);
	}
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), "the old content");
	EXPECT_EQ(Names(temp.path), (std::vector<std::string>{"old.txt", "source.txt"}));
	vx::ByteArray saved = bytes();
	ASSERT_TRUE(filesystem.FileSaveTaking(vx::string("host/old.txt"), std::move(saved), big.size()));
	EXPECT_EQ(saved.count(), 0u);
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), big);
	vx::ByteArray too_short = bytes();
	// Asks for 100006 bytes of an array of 100005, which must be refused before the old file is
	// touched.
	EXPECT_FALSE(filesystem.FileSaveTaking(vx::string("host/old.txt"), std::move(too_short), big.size() + 6));
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), big);
}

TEST_F(DurableWriteTest, AStreamOnAFullDiskFailsFromItsFirstLostByteAndSaysSo) {
	// The expected message holds the directory with its symbolic links resolved, so the path is
	// put in that form here.
	const std::string path = std::filesystem::canonical(temp.path).string() + "/stream.bin";
	const std::string line = "error|Cannot write host file '" + path + "': File too large";
	const std::string gathered(4000, 'g');
	// The loss shows at a commit, at a write too large to gather, or only at the close.
	enum Step { CommitFirst, WriteLarge, CloseOnly };
	for (Step step : {CommitFirst, WriteLarge, CloseOnly}) {
		SCOPED_TRACE(int(step));
		// Stands outside the inner block so that it still records when the handle is closed at the
		// block's end, where the close-only case reports its loss.
		RecordedLog log;
		{
			FullDisk disk(1000);
			ASSERT_TRUE(disk.active);
			// Declared after the disk limit and therefore destroyed before it is lifted. In the
			// close-only case the gathered bytes must meet the limit during that destruction.
			std::unique_ptr<vx::io::Handle> handle(host->Open("stream.bin", vx::io::ModeWrite));
			ASSERT_TRUE(handle);
			if (step == WriteLarge) {
				// The answer is 0 although the limit would let the first 1000 bytes through: a
				// failed large write claims no partial count.
				EXPECT_EQ(handle->Write(big.data(), big.size()), 0u);
			} else {
				// Gathered in the buffer: the disk has not been asked yet.
				EXPECT_EQ(handle->Write(gathered.data(), gathered.size()), gathered.size());
				EXPECT_EQ(handle->WriteInt(7), 4u);
			}
			if (step != CloseOnly) {
				EXPECT_FALSE(handle->Commit());
				// The handle stays failed: nothing more is taken, and the loss is told once.
				EXPECT_EQ(handle->WriteInt(7), 0u);
				EXPECT_EQ(handle->Write(gathered.data(), gathered.size()), 0u);
				EXPECT_FALSE(handle->Commit());
			}
		}
		EXPECT_EQ(log.Take(), std::vector<std::string>{line});
		// An ordinary write stream works on the file itself, so a part of up to 1000 bytes may
		// remain, unlike after a failed whole-file save.
		EXPECT_LE(std::filesystem::file_size(path), 1000u);
	}
}

TEST_F(DurableWriteTest, RefusedChangesSayWhichPathAndWhy) {
	std::filesystem::create_directory(temp / "dir");
	const std::string dir = temp / "dir", missing = temp / "missing/x";
	struct Case {
		const char *name;
		// Held as a function so that the change runs inside the loop, after that case's log
		// recorder has been set up.
		std::function<bool()> change;
		std::string line;
	};
	const Case cases[] = {
	    {"mkdir over a folder", [&] { return host->MkDir("dir"); },
	     "error|Cannot create host folder '" + dir + "': File exists"},
	    {"mkdir below nothing", [&] { return host->MkDir("missing/x"); },
	     "error|Cannot create host folder '" + missing + "': No such file or directory"},
	    {"delete nothing", [&] { return host->Delete("missing/x"); },
	     "error|Cannot delete host file '" + missing + "': No such file or directory"},
	    {"save below nothing", [&] { return host->FileSave("missing/x", vx::ByteArray()); },
	     "error|Cannot open host file '" + missing + "' for writing: No such file or directory"},
	    {"save over a folder", [&] { return host->FileSave("dir", vx::ByteArray()); },
	     "error|Cannot open host file '" + dir + "' for writing: Is a directory"},
	    {"open a folder to write",
	     [&] { return std::unique_ptr<vx::io::Handle>(host->Open("dir", vx::io::ModeWrite)) != nullptr; },
	     "error|Cannot open host file '" + dir + "' for writing: Is a directory"},
	};
	for (const Case &c : cases) {
		RecordedLog log;
		EXPECT_FALSE(c.change()) << c.name;
		// The whole log is compared, so a second line about the same refusal would fail the case
		// too.
		EXPECT_EQ(log.Take(), std::vector<std::string>{c.line}) << c.name;
	}
	// A reader that finds nothing is told by the answer alone: existence tests open to read.
	RecordedLog log;
	EXPECT_FALSE(host->FileExists("missing/x"));
	EXPECT_TRUE(log.Take().empty());
}

TEST_F(DurableWriteTest, ASaveKilledHalfWayLeavesNoFileBehind) {
	// The child process plays the killed writer, while the parent keeps the fixture and does the
	// checking.
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// Far past the buffer, then gone without a commit or a close.
		vx::io::Handle *handle = host->OpenReplacement("old.txt");
		const std::string chunk(1 << 20, 'k');
		for (int i = 0; handle && i < 12; ++i)
			handle->Write(chunk.data(), chunk.size());
		// Ends the child without running destructors or exit handlers, so nothing tidies up after
		// the replacement. Status 1 reports that no replacement could be opened; without it the
		// test could pass with nothing written.
		_exit(handle ? 0 : 1);
	}
	int status = 0;
	// Waits for the child's end before looking at the directory, so the list cannot show a save
	// still in progress.
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(Names(temp.path), (std::vector<std::string>{"old.txt", "source.txt"}));
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), "the old content");
}

TEST_F(DurableWriteTest, StaleTemporariesOfWritersGoneAreRemoved) {
	// Process ids never reach 2^22: the first writer is gone; the second is this process, the
	// third is no temporary of old.txt.
	const std::string own = vx::io::TemporaryName("old.txt", 0);
	for (const std::string &name :
	     {std::string(".old.txt.4194305.3.0.tmp"), own, std::string(".old.txt.4194305.3.0.tmp.keep"),
	      std::string(".other.4194305.1.0.tmp")})
		WriteHostFile(temp / name, "left");
	const int folder = open(temp.path.c_str(), O_RDONLY | O_DIRECTORY);
	ASSERT_GE(folder, 0);
	vx::io::RemoveStaleTemporaries(folder, "old.txt");
	close(folder);
	// Of the four planted names only the first is removed. The ".keep" name does not end like a
	// temporary, and the ".other" one belongs to another file although its writer is gone as well.
	std::vector<std::string> kept = {own, ".old.txt.4194305.3.0.tmp.keep", ".other.4194305.1.0.tmp", "old.txt",
	                                 "source.txt"};
	std::sort(kept.begin(), kept.end());
	EXPECT_EQ(Names(temp.path), kept);
}

TEST_F(DurableWriteTest, AMoveOntoAFullDiskKeepsItsSource) {
	Filesystem filesystem;
	filesystem.Mount(new Buffer(host), "buffered/");
	filesystem.Mount(host, "host/");
	for (const char *prefix : {"buffered/", "host/"}) {
		{
			// The source has 100 bytes, so its copy cannot fit under the limit. The move must stop
			// there, before it deletes the source.
			FullDisk disk(10);
			ASSERT_TRUE(disk.active);
			EXPECT_FALSE(filesystem.FileMove(vx::string(prefix) + "source.txt", vx::string(prefix) + "moved.txt"))
			    << prefix;
			EXPECT_FALSE(filesystem.FileCopy(vx::string(prefix) + "source.txt", vx::string(prefix) + "old.txt"))
			    << prefix;
		}
		EXPECT_EQ(ReadHostFile(temp / "source.txt"), std::string(100, 's')) << prefix;
		EXPECT_EQ(ReadHostFile(temp / "old.txt"), "the old content") << prefix;
		// The move's target did not exist before, so not even a partial file may remain under its
		// name.
		EXPECT_FALSE(std::filesystem::exists(temp / "moved.txt")) << prefix;
	}
}

TEST_F(DurableWriteTest, SavesWithRoomReplaceTheContentAndKeepThePermissions) {
	std::filesystem::permissions(temp / "old.txt", std::filesystem::perms(0640));
	Filesystem filesystem;
	filesystem.Mount(new Buffer(host), "buffered/");
	EXPECT_TRUE(filesystem.StringToFile("buffered/old.txt", "new"));
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), "new");
	// Content swapped in by way of a new file would carry that file's own permissions unless they
	// are copied over; 0640 is set above to make a loss visible.
	EXPECT_EQ(std::filesystem::status(temp / "old.txt").permissions(), std::filesystem::perms(0640));
	EXPECT_TRUE(host->FileSave("fresh.txt", vx::ByteArray()));
	EXPECT_TRUE(std::filesystem::exists(temp / "fresh.txt"));
	EXPECT_EQ(Names(temp.path), (std::vector<std::string>{"fresh.txt", "old.txt", "source.txt"}));
}

TEST_F(DurableWriteTest, ASaveThroughALinkReplacesWhatItNames) {
	std::filesystem::create_symlink(temp / "old.txt", temp / "link.txt");
	Filesystem filesystem;
	filesystem.Mount(new CFile);
	EXPECT_TRUE(filesystem.FileSave(vx::string((temp / "link.txt").c_str()), "via link", 8));
	// Empties the target that the save above filled, so the read below shows that the driver with
	// a root directory follows the link too.
	EXPECT_TRUE(host->FileSave("link.txt", vx::ByteArray()));
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), "");
	// The link and its target both lie inside the directory given to this driver, so the confined
	// driver may write through it.
	vx::shared_ptr<CFile> sandboxed(new CFile(temp.path.c_str(), true));
	vx::ByteArray bytes;
	ASSERT_TRUE(bytes.allocate(8));
	std::memcpy(bytes.data(), "via link", 8);
	EXPECT_TRUE(sandboxed->FileSave("link.txt", bytes));
	// Putting the new file under the link's own name would have turned the link into a plain file
	// and left old.txt as it was.
	EXPECT_TRUE(std::filesystem::is_symlink(temp / "link.txt"));
	EXPECT_EQ(ReadHostFile(temp / "old.txt"), "via link");
}

TEST_F(DurableWriteTest, ConcurrentSavesEachLeaveOneWholeFile) {
	// The two contents differ in both digit and length, so a mixture or a cut file equals neither
	// of them.
	const std::string first(50000, '1'), second(70000, '2');
	auto save = [&](const std::string &content) {
		vx::ByteArray bytes;
		if (!bytes.allocate(uint32_t(content.size())))
			return;
		std::memcpy(bytes.data(), content.data(), content.size());
		for (int i = 0; i < 100; ++i)
			EXPECT_TRUE(host->FileSave("old.txt", bytes));
	};
	// A thread copies its arguments unless told otherwise. The reference is valid because the
	// string outlives the join.
	std::thread other(save, std::cref(second));
	save(first);
	other.join();
	const std::string result = ReadHostFile(temp / "old.txt");
	// Which thread saves last is not fixed, so either content is right. The comparison prints only
	// the size on failure, not tens of thousands of characters.
	EXPECT_TRUE(result == first || result == second) << result.size();
	EXPECT_EQ(Names(temp.path), (std::vector<std::string>{"old.txt", "source.txt"}));
}

TEST_F(DurableWriteTest, SavesOverWhatIsNoFileFail) {
	std::filesystem::create_directory(temp / "dir");
	// Opening a named pipe to write can wait for a reader, so the save has to refuse it without
	// getting stuck.
	ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
	for (const char *name : {"dir", "fifo", "", "missing_dir/x"})
		EXPECT_FALSE(host->FileSave(name, vx::ByteArray())) << name;
	EXPECT_TRUE(std::filesystem::is_directory(temp / "dir"));
	EXPECT_TRUE(std::filesystem::is_fifo(temp / "fifo"));
}

TEST_F(DurableWriteTest, MovingOrCopyingAFileOntoItselfChangesNothing) {
	// The symbolic and the hard link give one file several names, so comparing path texts is not
	// enough to see that source and destination are the same.
	std::filesystem::create_symlink(temp / "source.txt", temp / "link.txt");
	std::filesystem::create_hard_link(temp / "source.txt", temp / "hard.txt");
	vx::shared_ptr<Memory> memory(new Memory);
	ASSERT_TRUE(memory->FileSave("m", vx::ByteArray()));
	Filesystem filesystem;
	filesystem.Mount(host, "a/");
	filesystem.Mount(host, "b/");
	filesystem.Mount(new Buffer(host), "buffered/");
	filesystem.Mount(memory, "m1/");
	filesystem.Mount(memory, "m2/");
	const struct {
		const char *source, *destination;
	} cases[] = {
	    {"a/source.txt", "a/link.txt"}, {"a/link.txt", "a/source.txt"},          {"a/source.txt", "b/source.txt"},
	    {"a/source.txt", "a/hard.txt"}, {"a/source.txt", "buffered/source.txt"}, {"a/source.txt", "a/./source.txt"},
	};
	// Every case runs on the files left by the one before, so a copy that emptied the source or a
	// move that deleted it would fail here and in the cases after it.
	for (const auto &c : cases) {
		EXPECT_TRUE(filesystem.FileCopy(c.source, c.destination)) << c.source << " -> " << c.destination;
		EXPECT_TRUE(filesystem.FileMove(c.source, c.destination)) << c.source << " -> " << c.destination;
		EXPECT_EQ(ReadHostFile(temp / "source.txt"), std::string(100, 's')) << c.source << " -> " << c.destination;
		EXPECT_TRUE(std::filesystem::is_symlink(temp / "link.txt"));
	}
	ASSERT_TRUE(filesystem.StringToFile("m1/m", "memory"));
	// Both prefixes lead to the same memory driver and so to one file. Copying and then deleting
	// would destroy it.
	EXPECT_TRUE(filesystem.FileMove("m1/m", "m2/m"));
	EXPECT_EQ(filesystem.FileToString("m1/m"), vx::string("memory"));
}

} // namespace
