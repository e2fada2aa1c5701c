/*
 * Checks how one path space is served by several mounted drivers. A path belongs to the newest
 * mount whose prefix it starts with, and only a path that no prefix claims is offered to the root
 * drivers, newest first. Many tests mount memory drivers with short known contents, so the text
 * read tells which driver answered. Others run saves, copies and moves against drivers that fall
 * short, where a partial write must count as a failure. The fixture records the log throughout, so
 * a test can compare exact lines or require silence.
 */
#include "engine/io/filesystem.h"

#include "engine/foundation/binary_blob.h"
#include "engine/io/cfile.h"
#include "engine/io/memory_driver.h"
#include "engine/io/path.h"
#include "tests/engine/foundation/recorded_log.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::io::Filesystem;
using vx::io::Handle;
using vx::io::Memory;
using vx::io::ModeRead;
using vx::io::ModeWrite;
using HandleOwner = std::unique_ptr<Handle>;
using vx::test::Text;

// Each handle is released before the next file is written, so the returned pointer holds the only
// reference to the driver. The reference counts checked in later tests start from that. Contents
// are C strings and end at their first zero byte.
vx::shared_ptr<Memory> MemoryWith(std::initializer_list<std::pair<const char *, const char *>> files) {
	vx::shared_ptr<Memory> memory(new Memory);
	for (const auto &[name, content] : files) {
		HandleOwner handle(memory->Open(name, ModeWrite));
		handle->Write(content, strlen(content));
	}
	return memory;
}

// A memory driver whose writes stop one byte short.
class ShortWriter : public Memory {
public:
	size_t Write(Handle &handle, const void *source, size_t count) override {
		// The zero case is kept apart because count - 1 would wrap round to the largest size.
		return count ? Memory::Write(handle, source, count - 1) : 0;
	}
};

// A driver whose one file claims a size no array can hold.
class HugeFile : public vx::io::Driver {
public:
	class HugeHandle : public Handle {
	public:
		explicit HugeHandle(Driver *driver) : Handle(driver) {}
		// Answers 2^40 bytes, far more than an array with a 32-bit count can hold, so the load
		// must give up on the size alone.
		uint64_t GetSize() override { return uint64_t(1) << 40; }
	};
	uint32_t GetCaps() const override { return CanRead; }
	Handle *Open(const vx::string &, vx::io::Mode mode) override {
		return mode == ModeRead ? new HugeHandle(this) : nullptr;
	}
	void Close(Handle &) override {}
	int64_t Tell(Handle &) override { return 0; }
	int Seek(Handle &, int64_t, vx::io::SeekRef) override { return -1; }
	size_t Read(Handle &, void *, size_t) override { return 0; }
};

class FilesystemTest : public ::testing::Test {
protected:
	std::vector<std::string> Logged() { return log.All(); }
	std::string Read(const char *path) {
		HandleOwner handle(fs.Open(path));
		if (!handle)
			return "<none>";
		std::string text(256, '\0');
		text.resize(handle->Read(text.data(), text.size()));
		return text;
	}

	Filesystem fs;
	vx::test::RecordedLog log;
};

TEST_F(FilesystemTest, TheNewestClaimingPrefixDecidesAlone) {
	vx::shared_ptr<Memory> a = MemoryWith({{"shaders/x.isl", "A"}, {"y", "A"}});
	vx::shared_ptr<Memory> b = MemoryWith({{"x.isl", "B"}});
	vx::shared_ptr<Memory> root = MemoryWith({{"@core/z", "root"}, {"free", "root"}});

	ASSERT_TRUE(fs.Mount(root));
	ASSERT_TRUE(fs.Mount(a, "@core/"));
	ASSERT_TRUE(fs.Mount(b, "@core/shaders/"));
	EXPECT_EQ(Read("@core/shaders/x.isl"), "B");
	// This path does not start with "@core/shaders/", so the search goes on to the older prefix
	// "@core/".
	EXPECT_EQ(Read("@core/y"), "A");
	EXPECT_EQ(Read("@core/z"), "<none>"); // the prefix claims it although the root driver has it
	EXPECT_EQ(Read("free"), "root");
	EXPECT_EQ(Read(""), "<none>");
	EXPECT_EQ(Text(fs.StripPrefix("@core/shaders/x.isl")), "x.isl");
	EXPECT_EQ(Text(fs.StripPrefix("@other/x")), "@other/x");
	// The question is about the prefix alone: the mount is found although its driver holds no file
	// "q".
	EXPECT_EQ(fs.IsPrefixMounted("@core/q")->driver.get(), a.get());
	EXPECT_EQ(fs.IsPrefixMounted("@Core/q"), nullptr); // compared case-sensitively

	Filesystem other; // mounted the other way round, the older, longer prefix never wins
	other.Mount(b, "@core/shaders/");
	other.Mount(a, "@core/");
	// "@core/" is the newer mount here and claims the path first. Its driver sees "shaders/x.isl",
	// which it holds with content "A".
	HandleOwner handle(other.Open("@core/shaders/x.isl"));
	ASSERT_NE(handle, nullptr);
	EXPECT_EQ(handle->ReadByte(), 'A');
}

TEST_F(FilesystemTest, PrefixesOfEveryLengthClaimOnlyTheirOwnPaths) {
	// Prefixes of 1 to 12 bytes, each with its own first byte so that none claims another's paths.
	std::vector<std::string> prefixes;
	for (int length = 1; length <= 12; ++length) {
		// Gives "B", "CC", "DDD" and so on. Each driver's file contains its own prefix, so the
		// text read names the mount that answered.
		prefixes.push_back(std::string(size_t(length), char('A' + length)));
		vx::shared_ptr<Memory> memory = MemoryWith({{"f", prefixes.back().c_str()}});
		ASSERT_TRUE(fs.Mount(memory, prefixes.back().c_str()));
	}
	for (const std::string &prefix : prefixes) {
		EXPECT_EQ(Read((prefix + "f").c_str()), prefix);
		EXPECT_EQ(Read(prefix.substr(0, prefix.size() - 1).c_str()), "<none>") << prefix; // too short
		// Spoils one byte at the start, the middle or the end, for length 12 at offsets 0, 6 and
		// 11. A comparison that skipped part of a prefix would still find the file.
		for (size_t at : {size_t(0), prefix.size() / 2, prefix.size() - 1}) {
			std::string miss = prefix + "f";
			miss[at] = '#';
			EXPECT_EQ(Read(miss.c_str()), "<none>") << miss;
		}
	}
}

TEST_F(FilesystemTest, ThreadsRouteTheirOwnPathsAtOnce) {
	for (const char *prefix : {"@0/", "@1/", "@2/", "@3/"}) {
		const std::string content(1, prefix[1]);
		fs.Mount(MemoryWith({{"f", content.c_str()}}), prefix);
	}
	std::atomic<int> wrong{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 8; ++t) {
		// Eight threads share four prefixes, so each prefix is used by two of them at once. The
		// number t is captured by value because the loop goes on changing it.
		threads.emplace_back([&, t] {
			const std::string path = "@" + std::to_string(t % 4) + "/f";
			for (int i = 0; i < 2000; ++i) {
				HandleOwner handle(fs.Open(path.c_str()));
				if (!handle || handle->ReadByte() != path[1])
					++wrong;
			}
		});
	}
	for (std::thread &thread : threads)
		thread.join();
	EXPECT_EQ(wrong.load(), 0);
}

// Reads a file through the filesystem when the thread that made it ends.
struct ReadsWhenTheThreadEnds {
	Filesystem *fs = nullptr;
	std::string *read = nullptr;
	// Runs during thread exit, when other thread-local objects may already be gone. Routing must
	// not depend on per-thread storage that has been destroyed by then.
	~ReadsWhenTheThreadEnds() {
		HandleOwner handle(fs ? fs->Open("@m/f") : nullptr);
		char text[8] = {};
		if (handle)
			handle->Read(text, sizeof(text) - 1);
		if (read)
			*read = text;
	}
};

TEST_F(FilesystemTest, AnOpenWhileTheThreadEndsStillRoutes) {
	fs.Mount(MemoryWith({{"f", "late"}}), "@m/");
	std::string first, late;
	std::thread([&] {
		// Made before the thread's first open, so ended after what that open leaves behind.
		thread_local ReadsWhenTheThreadEnds reader;
		reader.fs = &fs;
		reader.read = &late;
		first = Read("@m/f");
	}).join();
	EXPECT_EQ(first, "late");
	EXPECT_EQ(late, "late");
}

// Opens another file through the filesystem from within its own Open.
class OpensThroughTheFilesystem : public Memory {
public:
	explicit OpensThroughTheFilesystem(Filesystem &fs) : fs(fs) {}
	Handle *Open(const vx::string &path, vx::io::Mode mode) override {
		const std::string before = path.text();
		// The inner path, "other/file" after its prefix, is longer than the outer "a/name". If
		// both shared one path buffer, the outer text would be overwritten here.
		HandleOwner inner(fs.Open("@inner/other/file"));
		// Puts the path as it was before the inner open next to what it is now; the test expects
		// both halves to be equal.
		seen = inner ? before + "|" + path.text() : "no inner file";
		return Memory::Open(path, mode);
	}
	Filesystem &fs;
	std::string seen;
};

TEST_F(FilesystemTest, AnOpenWithinADriversOpenLeavesItsPathAlone) {
	vx::shared_ptr<OpensThroughTheFilesystem> outer(new OpensThroughTheFilesystem(fs));
	// Calls the base class's Open by name because the override would look for "@inner/", which is
	// not mounted yet. The temporary owner closes the handle at the end of the statement.
	HandleOwner(outer->Memory::Open("a/name", ModeWrite))->Write("outer", 5);
	fs.Mount(MemoryWith({{"other/file", "inner"}}), "@inner/");
	fs.Mount(outer, "@outer/");
	EXPECT_EQ(Read("@outer/a/name"), "outer");
	EXPECT_EQ(outer->seen, "a/name|a/name");
}

TEST_F(FilesystemTest, AnEmptyPrefixClaimsEveryPath) {
	vx::shared_ptr<Memory> all = MemoryWith({{"@x/f", "all"}});
	vx::shared_ptr<Memory> root = MemoryWith({{"g", "root"}});
	fs.Mount(root);
	// An empty prefix is not the same as no prefix. It takes part as a prefix, matches every path
	// and so keeps the root drivers from being asked, even for "g", which the root driver holds.
	fs.Mount(all, "");
	EXPECT_EQ(Read("@x/f"), "all");
	EXPECT_EQ(Read("g"), "<none>");
}

TEST_F(FilesystemTest, RootDriversAreAskedNewestFirst) {
	vx::shared_ptr<Memory> a = MemoryWith({{"f", "A"}, {"only_a", "A"}});
	vx::shared_ptr<Memory> b = MemoryWith({{"f", "B"}});
	fs.Mount(a);
	fs.Mount(b);
	EXPECT_EQ(Read("f"), "B");
	// The newest root driver lacks this file and the older one is asked next. A prefix mount that
	// lacks a file ends the search instead.
	EXPECT_EQ(Read("only_a"), "A");
	EXPECT_EQ(Read("none"), "<none>");
	EXPECT_TRUE(fs.Exists("only_a"));
	EXPECT_FALSE(fs.Exists("none"));
	EXPECT_EQ(fs.FileSize("f"), 1u);
	// A missing file and an empty one both give 0, so only Exists tells them apart.
	EXPECT_EQ(fs.FileSize("none"), 0u);
}

TEST_F(FilesystemTest, MountingTwiceFails) {
	vx::shared_ptr<Memory> a(new Memory), b(new Memory);
	EXPECT_TRUE(fs.Mount(a, "@data/"));
	EXPECT_FALSE(fs.Mount(b, "@data/"));
	EXPECT_TRUE(fs.Mount(a, "@other/")); // one driver, several prefixes
	EXPECT_TRUE(fs.Mount(a));            // and a root driver too
	// Covers the refused second "@data/" mount above: a prefix already taken is refused by the
	// answer alone, without a log line.
	EXPECT_TRUE(Logged().empty());
	EXPECT_FALSE(fs.Mount(a));
	EXPECT_FALSE(fs.Mount(nullptr, "@null/"));
	EXPECT_EQ(Logged(), std::vector<std::string>{"error|Cannot mount IO system twice as root"});
	EXPECT_EQ(fs.IsPrefixMounted("@data/x")->driver.get(), a.get());
}

TEST_F(FilesystemTest, UnmountRemovesEveryMountOfTheDriver) {
	vx::shared_ptr<Memory> a = MemoryWith({{"f", "A"}});
	vx::shared_ptr<Memory> b = MemoryWith({{"f", "B"}});
	fs.Mount(a, "@core/");
	fs.Mount(a, "@also/");
	fs.Mount(a);
	fs.Mount(b, "@b/");
	// One reference is the test's own and three belong to the mounts.
	EXPECT_EQ(a->get_refcount(), 4);
	HandleOwner open(fs.Open("@core/f"));

	// The path only has to be claimed by a prefix, not to exist. The claiming driver then loses
	// all its mounts: "@core/", "@also/" and its place among the root drivers.
	fs.Unmount("@core/foo");
	EXPECT_EQ(fs.IsPrefixMounted("@core/f"), nullptr);
	EXPECT_EQ(fs.IsPrefixMounted("@also/f"), nullptr);
	EXPECT_EQ(Read("f"), "<none>");
	EXPECT_EQ(Read("@b/f"), "B");
	EXPECT_EQ(a->get_refcount(), 2);  // the test's and the open handle's
	EXPECT_EQ(open->ReadByte(), 'A'); // an open handle keeps its driver

	// No prefix claims this path, so nothing is unmounted and "@b/" is still there for the next
	// call, which names its driver by pointer.
	fs.Unmount("@nothing/x");
	fs.Unmount(b.get());
	EXPECT_EQ(Read("@b/f"), "<none>");
	EXPECT_EQ(b->get_refcount(), 1);

	fs.Mount(a, "@a/");
	fs.Mount(b);
	fs.UnmountAll();
	EXPECT_EQ(Read("@a/f"), "<none>");
	EXPECT_EQ(Read("f"), "<none>");
	EXPECT_EQ(a->get_refcount(), 2);
	EXPECT_EQ(b->get_refcount(), 1);
}

TEST_F(FilesystemTest, CloseGoesThroughTheHandlesDriver) {
	vx::shared_ptr<Memory> a = MemoryWith({{"f", "A"}});
	fs.Mount(a, "@a/");
	HandleOwner handle(fs.Open("@a/f"));
	// Closes the file but leaves the handle object to its owner, so the handle can still be asked
	// for its position below.
	fs.Close(handle.get());
	fs.Close(nullptr);
	EXPECT_EQ(handle->Tell(), -1);
	EXPECT_TRUE(a->Delete("f")); // the file has no open handle left
}

TEST_F(FilesystemTest, DeleteAndMkDirOnlyThroughAPrefix) {
	TemporaryDirectory temp;
	WriteHostFile(temp / "f", "x");
	vx::shared_ptr<vx::io::CFile> host(new vx::io::CFile(temp.path.c_str()));
	fs.Mount(host);
	// The root driver could do both, yet neither call is passed on to it. The same driver obeys
	// once it is mounted under a prefix as well.
	EXPECT_FALSE(fs.Delete("f"));
	EXPECT_FALSE(fs.MkDir("d"));
	EXPECT_TRUE(std::filesystem::exists(temp / "f"));
	EXPECT_FALSE(std::filesystem::exists(temp / "d"));
	fs.Mount(host, "@h/");
	EXPECT_TRUE(fs.MkDir("@h/d"));
	EXPECT_TRUE(fs.Delete("@h/f"));
	EXPECT_TRUE(std::filesystem::is_directory(temp / "d"));
	EXPECT_FALSE(std::filesystem::exists(temp / "f"));
}

TEST_F(FilesystemTest, MapsPathsThroughTheDriverThatHoldsThem) {
	TemporaryDirectory temp;
	WriteHostFile(temp / "a.txt", "x");
	std::filesystem::create_directory(temp / "dir");
	const std::string root = temp.path;
	fs.Mount(new Memory);
	fs.Mount(new vx::io::CFile(root.c_str()));
	// The directory is given with a trailing slash here and without one above; neither form may
	// put a double slash into the results.
	fs.Mount(new vx::io::CFile((root + "/").c_str()), "@h/");
	// Without a prefix, a path is mapped only if a root driver holds it, so "missing.txt" comes
	// back unchanged. With a prefix it is mapped and cleaned whether or not the file exists.
	struct Case {
		std::string path;
		std::string absolute;
	} absolute_cases[] = {
	    {"a.txt", root + "/a.txt"},
	    {"dir", root + "/dir"},
	    {"missing.txt", "missing.txt"},
	    {"@h/x//y/../z", root + "/x/z"},
	};
	for (const Case &c : absolute_cases)
		EXPECT_EQ(Text(fs.MapToAbsolute(c.path.c_str())), c.absolute) << c.path;
	// In these cases the second field holds the expected relative path. The last path merely
	// begins with the same text as the root directory and does not lie below it, so it stays as it
	// is.
	Case relative_cases[] = {
	    {root + "/sub/b.txt", "sub/b.txt"},
	    {root + "//sub/./b.txt", "sub/b.txt"},
	    {"other/../x", "x"},
	    {root + "x/b.txt", root + "x/b.txt"},
	};
	for (const Case &c : relative_cases)
		EXPECT_EQ(Text(fs.MapToRelative(c.path.c_str())), c.absolute) << c.path;
}

TEST_F(FilesystemTest, WholeFilesRoundTrip) {
	fs.Mount(new Memory, "@m/");
	EXPECT_TRUE(fs.StringToFile("@m/a", "hello"));
	EXPECT_EQ(Text(fs.FileToString("@m/a")), "hello");
	EXPECT_TRUE(fs.StringToFile("@m/a", "hi")); // a shorter text leaves no tail behind
	EXPECT_EQ(Text(fs.FileToString("@m/a")), "hi");
	EXPECT_TRUE(fs.StringToFile("@m/empty", ""));
	EXPECT_TRUE(fs.Exists("@m/empty"));
	EXPECT_EQ(Text(fs.FileToString("@m/empty")), "");
	EXPECT_EQ(Text(fs.FileToString("@m/missing")), "");

	std::string bytes(1000, '\0');
	for (size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = char(i * 7);
	ASSERT_TRUE(fs.FileSave("@m/bin", bytes.data(), bytes.size()));
	struct Case {
		// The starting sizes are empty, one byte short, exact and too long; each must end at 1000.
		uint32_t before;
	} cases[] = {{0}, {999}, {1000}, {1500}, {3000}};
	for (const Case &c : cases) {
		vx::ByteArray data;
		ASSERT_TRUE(data.resize(c.before));
		ASSERT_TRUE(fs.FileLoad("@m/bin", data));
		ASSERT_EQ(data.count(), 1000u) << "array of " << c.before;
		EXPECT_EQ(std::string(data.data(), data.count()), bytes);
	}
	vx::ByteArray data;
	EXPECT_FALSE(fs.FileLoad("@m/missing", data));
	EXPECT_TRUE(fs.FileSave("@m/copy", data)); // an empty array makes an empty file
	EXPECT_EQ(fs.FileSize("@m/copy"), 0u);

	vx::BinaryBlob blob;
	ASSERT_TRUE(blob.Write("blob data", 9));
	ASSERT_TRUE(blob.SetCursor(4)); // the whole data is saved, wherever the cursor is
	EXPECT_TRUE(fs.FileSave("@m/blob", blob));
	EXPECT_EQ(Text(fs.FileToString("@m/blob")), "blob data");
	// The reads of missing files above count too: a file that is not there is answered by value,
	// without a log line.
	EXPECT_TRUE(Logged().empty());
}

TEST_F(FilesystemTest, AFileTooLargeToLoadIsReported) {
	fs.Mount(new HugeFile, "@huge/");
	vx::ByteArray data;
	EXPECT_FALSE(fs.FileLoad("@huge/f", data));
	EXPECT_EQ(Text(fs.FileToString("@huge/f")), "");
	// One line from each of the two calls, naming the path as the caller gave it, with its prefix.
	EXPECT_EQ(Logged(), (std::vector<std::string>{"warn|Failed to allocate memory to load '@huge/f'",
	                                              "warn|Failed to allocate memory to load '@huge/f'"}));
}

TEST_F(FilesystemTest, ShortWritesAreFailures) {
	fs.Mount(new ShortWriter, "@short/");
	fs.Mount(MemoryWith({{"src", "content"}}), "@m/");
	vx::ByteArray data;
	ASSERT_TRUE(data.resize(4));
	EXPECT_FALSE(fs.FileSave("@short/f", data));
	EXPECT_FALSE(fs.StringToFile("@short/f", "text"));
	EXPECT_FALSE(fs.FileCopy("@m/src", "@short/f"));
	EXPECT_FALSE(fs.FileMove("@m/src", "@short/f"));
	EXPECT_EQ(Text(fs.FileToString("@m/src")), "content"); // never deleted after a short copy
	EXPECT_FALSE(fs.FileCopy("@m/missing", "@m/dst"));
	// A missing source must be noticed before the destination is opened, or an empty file would be
	// left there.
	EXPECT_FALSE(fs.Exists("@m/dst"));
}

TEST_F(FilesystemTest, AFullDiskIsAFailure) {
	if (!std::filesystem::exists("/dev/full"))
		GTEST_SKIP() << "no /dev/full";
	// The bytes fit the stream's buffer: the failure only shows when they are pushed to the file.
	fs.Mount(new vx::io::CFile("/dev"), "@dev/");
	// The device opens normally and then refuses the data as a full disk would, so only a save
	// that checks the final push can report this.
	EXPECT_FALSE(fs.StringToFile("@dev/full", "a few bytes"));
	vx::ByteArray data;
	ASSERT_TRUE(data.resize(100));
	EXPECT_FALSE(fs.FileSave("@dev/full", data));
}

TEST_F(FilesystemTest, FileMoveDeletesOnlyAfterACompleteCopy) {
	vx::shared_ptr<Memory> root = MemoryWith({{"rooted", "r"}});
	fs.Mount(root);
	fs.Mount(MemoryWith({{"src", "content"}}), "@m/");

	EXPECT_TRUE(fs.FileMove("@m/src", "@m/dst"));
	EXPECT_FALSE(fs.Exists("@m/src"));
	EXPECT_EQ(Text(fs.FileToString("@m/dst")), "content");

	// Root drivers are never asked to delete: the copy is made, the source stays, the move fails.
	EXPECT_FALSE(fs.FileMove("rooted", "@m/copy"));
	EXPECT_EQ(Text(fs.FileToString("@m/copy")), "r");
	EXPECT_TRUE(fs.Exists("rooted"));

	// A file moved or copied onto itself stays.
	EXPECT_TRUE(fs.FileMove("@m/dst", "@m/./dst"));
	EXPECT_TRUE(fs.FileCopy("@m/dst", "@m/dst"));
	EXPECT_EQ(Text(fs.FileToString("@m/dst")), "content");
	// The rule for a file moved onto itself does not hide a missing one: equal names alone are no
	// success.
	EXPECT_FALSE(fs.FileMove("@m/gone", "@m/gone"));
}

TEST_F(FilesystemTest, HostFilesThroughTheFilesystem) {
	TemporaryDirectory temp;
	fs.Mount(new vx::io::CFile(temp.path.c_str(), true), "@sandbox/");
	EXPECT_TRUE(fs.StringToFile("@sandbox/a.txt", "host"));
	EXPECT_EQ(ReadHostFile(temp / "a.txt"), "host");
	EXPECT_TRUE(fs.FileCopy("@sandbox/a.txt", "@sandbox/b.txt"));
	EXPECT_TRUE(fs.FileMove("@sandbox/b.txt", "@sandbox/c.txt"));
	EXPECT_FALSE(std::filesystem::exists(temp / "b.txt"));
	EXPECT_EQ(ReadHostFile(temp / "c.txt"), "host");
	// The path climbs out of the driver's directory and must be refused. The check below looks in
	// the parent directory, where the file would otherwise have landed.
	EXPECT_FALSE(fs.StringToFile("@sandbox/../escape.txt", "no"));
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(temp.path).parent_path() / "escape.txt"));
}

} // namespace
