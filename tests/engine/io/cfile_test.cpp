/*
 * Checks the host file driver against real files in a temporary directory, reading and writing
 * them a second way, through the host helpers, so that the driver is not its own witness. The
 * first fixture covers reading, writing, positions, listings and path joining with the driver
 * rooted at that directory. The second builds a root with files beside it and links leading in and
 * out, then tries a table of operations on paths that must be refused or must work. Handles sit in
 * owners whose destruction closes them, so a written file is compared after its owner is gone.
 */
#include "engine/io/cfile.h"

#include "engine/io/filesystem.h"
#include "engine/io/path.h"
#include "engine/io/whole_file.h"
#include "temporary_directory.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using vx::io::CFile;
using vx::io::DirEntry;
using vx::io::Handle;
using vx::io::ModeRead;
using vx::io::ModeWrite;
using HandleOwner = std::unique_ptr<Handle>;

std::string Text(const vx::string &s) { return s.text(); }

class CFileTest : public ::testing::Test {
protected:
	// An empty path means there is no directory to work in. A fatal failure here keeps the test
	// body from running, where a driver with an empty root could work on the current directory
	// instead.
	void SetUp() override { ASSERT_FALSE(temp.path.empty()); }

	TemporaryDirectory temp;
	vx::shared_ptr<CFile> driver{new CFile(temp.path.c_str())};
};

TEST_F(CFileTest, WritesReadsAndPositions) {
	EXPECT_EQ(driver->GetCaps(), 47u);
	{
		HandleOwner writer(driver->Open("f.bin", ModeWrite));
		ASSERT_NE(writer, nullptr);
		EXPECT_EQ(writer->Write("0123456789", 10), 10u);
		char byte;
		EXPECT_EQ(writer->Read(&byte, 1), 0u);
	}
	EXPECT_EQ(ReadHostFile(temp / "f.bin"), "0123456789");

	HandleOwner reader(driver->Open("f.bin", ModeRead));
	ASSERT_NE(reader, nullptr);
	EXPECT_EQ(reader->Write("xyz", 3), 0u);
	EXPECT_EQ(reader->GetSize(), 10u);
	EXPECT_EQ(reader->Seek(4, vx::io::SeekStart), 0); // not the new position
	EXPECT_EQ(reader->Tell(), 4);
	EXPECT_EQ(reader->Seek(-3, vx::io::SeekEnd), 0); // size plus offset
	EXPECT_EQ(reader->Tell(), 7);
	EXPECT_EQ(reader->Seek(-1, vx::io::SeekCurrent), 0);
	// Position 7 less 1 is 6, so 4 of the 10 bytes remain and the request for 8 comes back short.
	// The zeros in the array end the text for the string comparison.
	char rest[8] = {};
	EXPECT_EQ(reader->Read(rest, sizeof(rest)), 4u);
	EXPECT_STREQ(rest, "6789");
	EXPECT_TRUE(reader->IsEOF());
	EXPECT_EQ(reader->Seek(-1, vx::io::SeekStart), -1);

	// Opening for writing empties an existing file.
	HandleOwner(driver->Open("f.bin", ModeWrite));
	// The unnamed owner above was destroyed at the end of its own statement, so the file is
	// already closed, with nothing written to it.
	EXPECT_EQ(ReadHostFile(temp / "f.bin"), "");
}

TEST_F(CFileTest, AClosedHandleFails) {
	WriteHostFile(temp / "f", "abc");
	HandleOwner handle(driver->Open("f", ModeRead));
	driver->Close(*handle);
	driver->Close(*handle);
	char buffer[4];
	EXPECT_EQ(handle->Read(buffer, sizeof(buffer)), 0u);
	EXPECT_EQ(handle->Write("x", 1), 0u);
	EXPECT_EQ(handle->Tell(), -1);
	EXPECT_EQ(handle->Seek(0, vx::io::SeekStart), -1);
	EXPECT_TRUE(handle->IsEOF()); // a loop that reads until the end ends
}

TEST_F(CFileTest, OpenRefusesDirectoriesAndMissingFiles) {
	std::filesystem::create_directory(temp / "dir");
	EXPECT_EQ(driver->Open("dir", ModeWrite), nullptr);
	// A directory may be refused at open or yield a handle that turns out unusable, and this check
	// accepts both. The temporary owner lives until the whole expression is done, so the raw
	// pointer stays valid for the call.
	EXPECT_FALSE(vx::io::IsUsable(HandleOwner(driver->Open("", ModeRead)).get())); // the root, a directory
	EXPECT_EQ(driver->Open("missing", ModeRead), nullptr);
	// Opening for writing creates the file but not the folder it should go in.
	EXPECT_EQ(driver->Open("missing_dir/f", ModeWrite), nullptr);
	EXPECT_FALSE(driver->FileExists("dir"));
}

// Every use of the handle fails as on a closed one.
void ExpectEveryUseRefused(Handle &handle, const std::string &what) {
	char buffer[4] = {};
	vx::io::FileIdentity identity;
	EXPECT_EQ(handle.Read(buffer, sizeof(buffer)), 0u) << what;
	EXPECT_EQ(handle.Write("x", 1), 0u) << what;
	EXPECT_EQ(handle.Tell(), -1) << what;
	// Offset 0 would move nothing from the current position, yet even that has to fail.
	for (vx::io::SeekRef ref : {vx::io::SeekStart, vx::io::SeekCurrent, vx::io::SeekEnd})
		EXPECT_EQ(handle.Seek(0, ref), -1) << what << " " << ref;
	EXPECT_EQ(handle.GetSize(), 0u) << what;
	EXPECT_TRUE(handle.IsEOF()) << what;
	EXPECT_FALSE(handle.Identify(identity)) << what;
	EXPECT_FALSE(handle.Commit()) << what;
}

// Only regular files are used, and nothing waits, not even on a FIFO no one writes to. A writer
// is refused at open, a reader at open or, at the latest, at its first use, each with one log line.
TEST_F(CFileTest, OnlyRegularFilesAreUsedAndNothingWaitsOnAFifo) {
	ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
	std::filesystem::create_directory(temp / "dir");
	// Opening a link follows it, so these names reach character devices. Reading the second would
	// never come to an end, and for the sandboxed driver both targets also lie outside the root.
	std::filesystem::create_symlink("/dev/null", temp / "device");
	std::filesystem::create_symlink("/dev/zero", temp / "endless");
	WriteHostFile(temp / "regular", "abc");
	vx::shared_ptr<CFile> sandboxed(new CFile(temp.path.c_str(), true));
	vx::test::RecordedLog log;
	for (CFile *each : {driver.get(), sandboxed.get()}) {
		// Mounted at "@", the driver is also reached through routed names: "@fifo" leads to its
		// "fifo".
		vx::io::Filesystem fs;
		fs.Mount(each, "@");
		for (const char *name : {"fifo", "dir", "device", "endless"}) {
			const std::string what = std::string(name) + (each == sandboxed.get() ? " sandboxed" : "");
			EXPECT_EQ(HandleOwner(each->Open(name, ModeWrite)), nullptr) << what;
			EXPECT_EQ(HandleOwner(each->OpenReplacement(name)), nullptr) << what;
			// A refused writer says which file and why, once for each.
			const std::vector<std::string> refusals = log.Take();
			// Two refused opens, one for writing and one for a replacement, give one line each.
			// Take also empties the log, so later checks see new lines only.
			ASSERT_EQ(refusals.size(), 2u) << what;
			for (const std::string &line : refusals)
				EXPECT_EQ(line.rfind("error|Cannot open host file '", 0), 0u) << line;
			EXPECT_FALSE(each->FileExists(name)) << what;
			vx::ByteArray data;
			EXPECT_FALSE(each->FileLoad(name, data)) << what;
			EXPECT_EQ(Text(each->FileHash(name)), "") << what;
			EXPECT_EQ(Text(each->FileToString(name)), "") << what;
			const std::string routed = std::string("@") + name;
			EXPECT_FALSE(fs.Exists(routed.c_str())) << what;
			EXPECT_EQ(fs.FileSize(routed.c_str()), 0u) << what;
			EXPECT_FALSE(fs.FileCopy(routed.c_str(), "@copy")) << what;
			EXPECT_FALSE(fs.FileMove(routed.c_str(), "@copy")) << what;
			EXPECT_FALSE(fs.FileCopy(routed.c_str(), routed.c_str())) << what;
			// A refused copy or move must not leave an empty target behind.
			EXPECT_FALSE(std::filesystem::exists(temp / "copy")) << what;
			EXPECT_TRUE(log.Take().empty()) << what; // questions, not uses

			HandleOwner reader(each->Open(name, ModeRead));
			if (!reader)
				continue;
			ExpectEveryUseRefused(*reader, what);
			const std::vector<std::string> lines = log.Take();
			// The reader was refused about ten times above, but only the first refusal may be
			// logged.
			ASSERT_EQ(lines.size(), 1u) << what;
			EXPECT_NE(lines[0].find("is not a regular file"), std::string::npos) << lines[0];
		}
		// A reader waiting on the FIFO does not let a writer in either.
		const int waiting = open((temp / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		// With O_NONBLOCK, opening a FIFO for reading succeeds at once even without a writer. Once
		// a reader is there, opening it for writing would succeed too, so the refusal below has to
		// come from the type of the file.
		ASSERT_GE(waiting, 0);
		EXPECT_EQ(HandleOwner(each->Open("fifo", ModeWrite)), nullptr);
		close(waiting);
		EXPECT_EQ(log.Take().size(), 1u);
		// A regular file opened for reading is used as ever, without a word.
		HandleOwner regular(each->Open("regular", ModeRead));
		ASSERT_NE(regular, nullptr);
		EXPECT_EQ(regular->Tell(), 0);
		EXPECT_EQ(regular->GetSize(), 3u);
		EXPECT_TRUE(fs.Exists("@regular"));
		EXPECT_TRUE(log.Take().empty());
	}
	// The refused writers, replacements and moves must have left the names in place, neither
	// deleted nor turned into regular files.
	EXPECT_TRUE(std::filesystem::is_fifo(temp / "fifo"));
	EXPECT_TRUE(std::filesystem::is_directory(temp / "dir"));
}

// However root and path meet, the file opened is the one at the cleaned full path.
TEST_F(CFileTest, RootsAndPathsJoinToTheCleanedFullPath) {
	std::filesystem::create_directories(temp / "d/sub");
	WriteHostFile(temp / "d/f", "in d");
	const std::string d = temp / "d";
	// Six roots times six paths make 36 joins, all ending at d/f. A leading slash, as in "/f",
	// still counts from the root here, because the driver is not sandboxed.
	for (const std::string &root : {d, d + "/", d + "/.", d + "/sub/..", d + "//", d + "/./"}) {
		vx::shared_ptr<CFile> joined(new CFile(root.c_str()));
		for (const char *path : {"f", "./f", "sub/../f", "/f", "sub//../f", ".//f"}) {
			HandleOwner handle(joined->Open(path, ModeRead));
			char text[8] = {};
			ASSERT_NE(handle, nullptr) << root << " + " << path;
			EXPECT_EQ(handle->Read(text, sizeof(text)), 4u) << root << " + " << path;
			EXPECT_STREQ(text, "in d") << root << " + " << path;
		}
	}
	// ".." is resolved in the text, not through a link as the system would.
	WriteHostFile(temp / "f", "in temp");
	std::filesystem::create_directory_symlink(temp / "d/sub", temp / "link");
	const std::string link = temp / "link";
	// The link points to d/sub, so the system would take "link/.." as d and find "in d" there.
	// Cleaning the text first drops "link" together with the "..", which leaves temp/f. The same
	// happens with "x/../../f", although no folder x exists.
	for (const auto &[root, path] : {std::pair<std::string, const char *>{link + "/..", "f"},
	                                 {link, "../f"},
	                                 {link, "x/../../f"},
	                                 {link + "/", "sub/../../f"}}) {
		vx::shared_ptr<CFile> joined(new CFile(root.c_str()));
		EXPECT_EQ(Text(joined->FileToString(path)), "in temp") << root << " + " << path;
	}
}

TEST_F(CFileTest, PositionsBeyondFourGigabytes) {
	// This is 5368709123, above 2 to the power of 32. Cut to 32 bits it would become 1073741827,
	// and the checks on position and size would fail.
	const int64_t far = (int64_t(5) << 30) + 3;
	{
		HandleOwner writer(driver->Open("sparse", ModeWrite));
		// Seeking past the end of an empty file is allowed when writing. The one byte written
		// there makes the size far + 1, while the gap need not take up disk space.
		ASSERT_EQ(writer->Seek(far, vx::io::SeekStart), 0);
		ASSERT_EQ(writer->Write("z", 1), 1u);
		EXPECT_EQ(writer->Tell(), far + 1);
	}
	HandleOwner reader(driver->Open("sparse", ModeRead));
	EXPECT_EQ(reader->GetSize(), uint64_t(far + 1));
	ASSERT_EQ(reader->Seek(-1, vx::io::SeekEnd), 0);
	EXPECT_EQ(reader->Tell(), far);
	EXPECT_EQ(reader->ReadByte(), 'z');
}

TEST_F(CFileTest, DirectoriesAreMadeTestedAndDeleted) {
	EXPECT_TRUE(driver->MkDir("d"));
	// Fails because the directory exists already: true means that this call made it.
	EXPECT_FALSE(driver->MkDir("d"));
	EXPECT_FALSE(driver->MkDir("x/y")); // parents are not created
	EXPECT_TRUE(driver->IsDir("d"));
	EXPECT_TRUE(driver->IsDir(""));
	WriteHostFile(temp / "d/f", "abc");
	EXPECT_FALSE(driver->IsDir("d/f"));
	EXPECT_FALSE(driver->IsDir("missing"));
	EXPECT_TRUE(driver->Delete("d/f"));
	EXPECT_FALSE(driver->Delete("d/f"));
	EXPECT_FALSE(std::filesystem::exists(temp / "d/f"));
}

// Marks directories with a trailing slash, so that one list of strings checks names, types and
// order together.
std::vector<std::string> Names(const vx::vector<DirEntry> &entries) {
	std::vector<std::string> names;
	for (uint32_t i = 0; i < entries.size(); ++i) {
		const DirEntry &e = entries.data()[i];
		names.push_back(Text(e.GetName()) + (e.GetType() == DirEntry::Directory ? "/" : ""));
	}
	return names;
}

TEST_F(CFileTest, DirListsMatchingNamesSortedWithTheirTypes) {
	for (const char *name : {"b.txt", "a.txt", "C.TXT", "sub/x.png", "noext"}) {
		// Creates "sub" for "sub/x.png". For the other names the parent is the temporary directory
		// itself, and nothing happens.
		std::filesystem::create_directories(std::filesystem::path(temp / name).parent_path());
		WriteHostFile(temp / name, "x");
	}
	std::filesystem::create_directory_symlink(temp / "sub", temp / "link");
	// The expected lists fix several rules. Sorting puts capitals first, so "C.TXT" precedes
	// "a.txt", and matching minds the case, so "*.txt" misses it. "*.*" also takes names without a
	// dot, such as "noext". A link to a directory is listed as a directory. An empty wildcard
	// matches nothing, but the call still succeeds.
	struct Case {
		const char *path;
		const char *wildcard;
		DirEntry::Type filter;
		std::vector<std::string> expected;
	} cases[] = {
	    {"", "*", DirEntry::All, {"C.TXT", "a.txt", "b.txt", "link/", "noext", "sub/"}},
	    {"", "*.*", DirEntry::All, {"C.TXT", "a.txt", "b.txt", "link/", "noext", "sub/"}},
	    {"", "*.txt", DirEntry::All, {"a.txt", "b.txt"}},
	    {"", "*", DirEntry::File, {"C.TXT", "a.txt", "b.txt", "noext"}},
	    {"", "*", DirEntry::Directory, {"link/", "sub/"}},
	    {"", "?.txt", DirEntry::All, {"a.txt", "b.txt"}},
	    {"sub", "*", DirEntry::All, {"x.png"}},
	    {"sub/", "*.png", DirEntry::All, {"x.png"}},
	    {"sub/../sub", "*", DirEntry::All, {"x.png"}},
	    {"", "", DirEntry::All, {}},
	};
	for (const Case &c : cases) {
		vx::vector<DirEntry> entries;
		EXPECT_TRUE(driver->Dir(c.path, c.wildcard, entries, c.filter)) << c.path << " " << c.wildcard;
		EXPECT_EQ(Names(entries), c.expected) << "'" << c.path << "' '" << c.wildcard << "' " << c.filter;
	}

	vx::vector<DirEntry> entries;
	// A leftover entry shows that a failed listing still empties the caller's vector.
	entries.push_back(DirEntry{DirEntry::File, "old"});
	EXPECT_FALSE(driver->Dir("missing", "*", entries));
	EXPECT_EQ(entries.size(), 0u);
}

TEST_F(CFileTest, WithoutRootAnEmptyDirectoryIsTheWorkingDirectory) {
	WriteHostFile(temp / "only", "x");
	// The working directory belongs to the whole process. It is put back right after the listing,
	// before the results are checked, so that later tests do not run inside a deleted folder.
	const vx::string saved = vx::io::GetCurrentWorkingDirectory();
	ASSERT_TRUE(vx::io::SetCurrentWorkingDirectory(temp.path.c_str()));
	CFile unrooted;
	vx::vector<DirEntry> entries;
	const bool listed = unrooted.Dir("", "*", entries);
	vx::io::SetCurrentWorkingDirectory(saved);
	EXPECT_TRUE(listed);
	EXPECT_EQ(Names(entries), std::vector<std::string>{"only"});
}

TEST(CFileMapping, AbsoluteAndRelativePaths) {
	// Mapping to absolute joins root and path with a slash and cleans nothing, hence
	// "data//data/x"; a null entry skips that check. Mapping to relative takes the root off only
	// where it matches in case and ends at a folder boundary, so "/data/gamefiles/a.png" stays
	// whole. A root without a final slash leaves one in front of the result: "/x/a.png", but "x"
	// for "data/".
	struct Case {
		const char *root;
		const char *path;
		const char *absolute;
		const char *relative;
	} cases[] = {
	    {"/data/game", "a//b.png", "/data/game/a//b.png", "a//b.png"},
	    {"/data/game", "/data/game/x/a.png", "/data/game//data/game/x/a.png", "/x/a.png"},
	    {"/data/game", "/data/gamefiles/a.png", nullptr, "/data/gamefiles/a.png"},
	    {"/data/game", "/DATA/game/a.png", nullptr, "/DATA/game/a.png"},
	    {"/data/game", "/data/game", nullptr, ""},
	    {"data/", "data/x", "data//data/x", "x"},
	    {nullptr, "..\\a/./b", "..\\a/./b", "..\\a/./b"},
	};
	for (const Case &c : cases) {
		CFile driver(c.root);
		if (c.absolute) {
			EXPECT_EQ(Text(driver.MapToAbsolute(c.path)), c.absolute) << c.path;
		}
		EXPECT_EQ(Text(driver.MapToRelative(c.path)), c.relative) << c.root << " " << c.path;
	}
}

// A sandboxed driver on temp/root; beside the root lie files it must never reach.
class CFileSandboxTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_FALSE(temp.path.empty());
		std::filesystem::create_directories(temp / "root/a");
		std::filesystem::create_directories(temp / "outside_dir");
		WriteHostFile(temp / "root/inside.txt", "inside");
		WriteHostFile(temp / "root/a/deep.txt", "deep");
		WriteHostFile(temp / "outside.txt", "outside");
		std::filesystem::create_directory_symlink(temp.path, temp / "root/link_out");
		std::filesystem::create_symlink(temp / "outside.txt", temp / "root/link_file");
		// The target does not exist. A write that followed this link would create it beside the
		// root, where ExpectOutsideUntouched would find the extra name.
		std::filesystem::create_symlink(temp / "created_by_link.txt", temp / "root/dangling");
		std::filesystem::create_directory_symlink(temp / "root/a", temp / "root/link_in");
		driver = new CFile((temp / "root").c_str(), true);
	}

	// Everything outside the root is as SetUp left it.
	void ExpectOutsideUntouched(const std::string &what) {
		std::vector<std::string> names;
		for (const auto &entry : std::filesystem::directory_iterator(temp.path))
			names.push_back(entry.path().filename().string());
		// A directory iterator gives no fixed order, so the names are sorted before they are
		// compared.
		std::sort(names.begin(), names.end());
		EXPECT_EQ(names, (std::vector<std::string>{"outside.txt", "outside_dir", "root"})) << what;
		EXPECT_EQ(ReadHostFile(temp / "outside.txt"), "outside") << what;
		EXPECT_TRUE(std::filesystem::is_empty(temp / "outside_dir")) << what;
	}

	TemporaryDirectory temp;
	vx::shared_ptr<CFile> driver;
};

// One bit for each operation, so a table row can combine them. Every is their sum, 1 + 2 + 4 + 8 +
// 16 + 32, and Every & ~Remove is 59.
enum Operation { OpenRead = 1, OpenWrite = 2, Remove = 4, MakeDir = 8, TestDir = 16, List = 32, Every = 63 };

// Runs one operation; true when the driver carried it out.
bool Attempt(CFile &driver, Operation operation, const vx::string &path) {
	vx::vector<DirEntry> entries;
	switch (operation) {
	case OpenRead: return HandleOwner(driver.Open(path, ModeRead)) != nullptr;
	case OpenWrite: return HandleOwner(driver.Open(path, ModeWrite)) != nullptr;
	case Remove: return driver.Delete(path);
	case MakeDir: return driver.MkDir(path);
	case TestDir: return driver.IsDir(path);
	// Success is what Dir returns; the entries are not looked at, so an empty folder counts as
	// listed.
	case List: return driver.Dir(path, "*", entries);
	default: return false;
	}
}

TEST_F(CFileSandboxTest, NoOperationReachesOutsideTheRoot) {
	// A sandboxed driver must refuse an absolute path, not join it to the root. Joined, making
	// "/tmp" would succeed as a folder inside the root.
	const std::string absolute = temp / "outside.txt";
	// A backslash has to count as a separator too. As a plain character it would make
	// "..\outside.txt" an ordinary name, which a write could create inside the root.
	struct Case {
		std::string path;
		int operations; // the operations that must be refused
	} cases[] = {
	    {"..", Every},
	    {"../outside.txt", Every},
	    {"../outside_dir", Every},
	    {"../new_dir", Every},
	    {"a/../..", Every},
	    {"a/../../outside.txt", Every},
	    {"..\\outside.txt", Every},
	    {"./../outside.txt", Every},
	    {"a/./../../outside.txt", Every},
	    {absolute, Every},
	    {"/tmp", Every},
	    {"c:/x", Every},
	    {"link_out", Every & ~Remove}, // removing the link itself stays inside
	    {"link_out/outside.txt", Every},
	    {"link_out/outside_dir", Every},
	    {"link_out/new_file", Every},
	    {"link_file", Every & ~Remove},
	    {"dangling", Every & ~Remove},
	    {"link_in/../../outside.txt", Every},
	};
	for (const Case &c : cases) {
		// Goes through the six operation bits and runs only those the row names. For "link_out"
		// bit 4 is passed over, which also keeps the link in place for the rows that go through
		// it.
		for (int bit = 1; bit <= 32; bit <<= 1) {
			if (c.operations & bit) {
				EXPECT_FALSE(Attempt(*driver, Operation(bit), c.path.c_str()))
				    << "operation " << bit << " on '" << c.path << "'";
			}
		}
		ExpectOutsideUntouched(c.path);
	}
}

TEST_F(CFileSandboxTest, PathsThatStayInsideWork) {
	// The order of the rows matters: "a/new.txt" has to be written before the row that removes it.
	struct Case {
		const char *path;
		Operation operation;
	} cases[] = {
	    {"inside.txt", OpenRead},
	    {"a/../inside.txt", OpenRead},
	    {"a/deep.txt", OpenRead},
	    {"link_in/deep.txt", OpenRead},
	    {"new.txt", OpenWrite},
	    {"a/new.txt", OpenWrite},
	    {"link_in/new2.txt", OpenWrite},
	    {"a/new.txt", Remove},
	    {"new_dir", MakeDir},
	    {"", TestDir},
	    {"a", TestDir},
	    {"link_in", TestDir},
	    {"", List},
	    {"a/..", List},
	    {"link_in", List},
	};
	for (const Case &c : cases)
		EXPECT_TRUE(Attempt(*driver, c.operation, c.path)) << "operation " << c.operation << " on '" << c.path << "'";
	// Written as "link_in/new2.txt", so the link was followed to its target, which lies inside the
	// root.
	EXPECT_TRUE(std::filesystem::exists(temp / "root/a/new2.txt"));
	ExpectOutsideUntouched("after the inside operations");
}

TEST_F(CFileSandboxTest, TheSameDriverUnsandboxedDoesReachOut) {
	// Shows that the refusals above come from the sandbox, not from the paths being unusable.
	driver->SetRootPath((temp / "root").c_str(), false);
	EXPECT_TRUE(Attempt(*driver, OpenRead, "../outside.txt"));
	EXPECT_TRUE(Attempt(*driver, OpenRead, "link_out/outside.txt"));
	EXPECT_TRUE(Attempt(*driver, TestDir, ".."));
}

TEST_F(CFileSandboxTest, AFolderSwappedForALinkMeanwhileNeverLeadsOutside) {
	// One thread keeps swapping the folder "a" with a link to the outside; opening a/x may fail
	// meanwhile, but must never read the outside file.
	WriteHostFile(temp / "root/a/x", "inside");
	// The same name in both folders with different text, so what a handle reads tells which folder
	// it came from.
	WriteHostFile(temp / "outside_dir/x", "outside");
	std::filesystem::create_directory_symlink(temp / "outside_dir", temp / "root/out");
	std::atomic<bool> done{false};
	std::thread swapper([&] {
		const std::string a = temp / "root/a", held = temp / "root/held", out = temp / "root/out";
		// One round moves the folder to "held", the link to "a", and then both back. Between the
		// renames there are moments without any "a", when an open fails. The flag is read between
		// rounds only, so the thread stops with everything back in place.
		while (!done.load()) {
			rename(a.c_str(), held.c_str());
			rename(out.c_str(), a.c_str()); // "a" is now the link
			rename(a.c_str(), out.c_str());
			rename(held.c_str(), a.c_str());
		}
	});
	int outside = 0, inside = 0;
	for (int i = 0; i < 20000; ++i) {
		HandleOwner handle(driver->Open("a/x", ModeRead));
		if (!handle)
			continue;
		// One byte is kept back from the read, so the text always ends in a zero.
		char text[16] = {};
		handle->Read(text, sizeof(text) - 1);
		(std::string(text) == "outside" ? outside : inside) += 1;
	}
	done = true;
	// The thread uses the flag and the directory by reference, so it must have ended before the
	// test returns and they are destroyed.
	swapper.join();
	EXPECT_EQ(outside, 0);
	// Some opens must have succeeded, since a driver that refused them all would pass the check
	// above as well.
	EXPECT_GT(inside, 0);
	EXPECT_EQ(ReadHostFile(temp / "outside_dir/x"), "outside");
}

} // namespace
