/*
 * Checks the path functions, mostly through tables of input and expected text. Cleaning unifies
 * separators, lowers a drive letter and resolves "." and ".." parts, while the cutting functions
 * look for dots, separators and colons. Two more tests press cleaning harder, with paths of many
 * thousand parts and with short texts tried exhaustively. Only the working directory test touches
 * the disk, and it has to put the process's directory back.
 */
#include "engine/io/path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using vx::string;

std::string Text(const string &s) { return s.text(); }

struct Case {
	const char *input;
	const char *expected;
};

// EXPECT lets the remaining rows run after one fails, so the message names the input.
void ExpectAll(string (*function)(const string &), std::initializer_list<Case> cases) {
	for (const Case &c : cases)
		EXPECT_EQ(Text(function(c.input)), c.expected) << "input: '" << c.input << "'";
}

// A ".." removes the named part before it. In "a\b/../../../c" the first two remove b and a, and
// the third has nothing left to remove, so it stays: "../c". At the root of an absolute path it is
// dropped instead.
TEST(PathClean, SeparatorsDotsAndDriveLetters) {
	ExpectAll(vx::io::CleanPath, {
	                                 {"C:\\Data\\..\\x.png", "c:/x.png"},
	                                 {"a//b/./c", "a/b/c"},
	                                 {"a////b", "a/b"},
	                                 {"a/././b", "a/b"},
	                                 {"./a", "./a"},
	                                 {"a/.", "a/."},
	                                 {".", "."},
	                                 {"C:", "C:"},     // too short to be a drive path
	                                 {"Z:/Q", "z:/Q"}, // only the drive letter is lowered
	                                 {"1:/x", "1:/x"}, // not a letter
	                                 {"a/b/", "a/b"},
	                                 {"a/", "a/"}, // one part: the trailing separator stays
	                                 {"/", "/"},
	                                 {"", ""},
	                                 {"/usr/lib/../bin", "/usr/bin"},
	                                 {"/a/../b", "/b"},
	                                 {"/../etc", "/etc"}, // an absolute path stays absolute
	                                 {"/a/..", "/"},
	                                 {"a\\b/../../../c", "../c"},
	                             });
}

TEST(PathClean, FactorizeResolvesEachPartWithItsParent) {
	ExpectAll(vx::io::FactorizePath, {
	                                     {"a/b/../c", "a/c"},
	                                     {"a/b/../../c", "c"},
	                                     {"../a", "../a"},
	                                     {"../a/..", ".."},
	                                     {"a/..", ""},
	                                     {"a/b/", "a/b"},
	                                     {"a/../../b", "../b"},
	                                     {"..", ".."},
	                                     {"a", "a"},
	                                     {"", ""},
	                                 });
}

// A dot starts an extension only after the last separator or colon and not at index 0, so
// ".hidden" and "a.b/c" stay whole. Only the last extension goes: "x.tar.gz" gives "x.tar".
TEST(PathCut, ScanningRules) {
	ExpectAll(vx::io::CutFileExtension, {
	                                        {".hidden", ".hidden"},
	                                        {"a.b/c", "a.b/c"},
	                                        {"x.tar.gz", "x.tar"},
	                                        {"a.b:c", "a.b:c"},
	                                        {"dir\\.x", "dir\\"},
	                                        {"a", "a"},
	                                        {"", ""},
	                                    });
	ExpectAll(vx::io::CutFileName, {
	                                   {"name.txt", "name.txt"},
	                                   {"c:name", "c:"},
	                                   {"a/b/c.txt", "a/b/"},
	                                   {"a\\b", "a\\"},
	                                   {"/x", "/x"}, // index 0 is never examined
	                               });
	ExpectAll(vx::io::CutFilePath, {
	                                   {"c:name", "c:name"},
	                                   {"a/b/c.txt", "c.txt"},
	                                   {"a\\b", "b"},
	                                   {"dir/", ""},
	                               });
	// Takes what follows the last dot, separator or colon, so a name without a dot counts as its
	// own extension.
	ExpectAll(vx::io::GetFileExtension, {
	                                        {"x.tar.gz", "gz"},
	                                        {"dir/file", "file"},
	                                        {"file", "file"},
	                                        {"c:x", "x"},
	                                        {".", "."},
	                                    });
	ExpectAll(vx::io::GetFileName, {
	                                   {"a/b/c.txt", "c"},
	                                   {"c.txt", "c"},
	                                   {"a.b/c", "c"},
	                               });
	ExpectAll(vx::io::GetFilePath,
	          {
	              {"a/b/c.txt", "a/b/"}, {"c.txt", "c"}, // a bare name keeps itself, without its extension
	          });
}

// The old extension goes with its dot and no new dot is added, so "_n" gives "a/b_n".
TEST(PathCut, SwapFileExtensionTakesTheExtensionAsGiven) {
	EXPECT_EQ(Text(vx::io::SwapFileExtension("a/b.png", ".dds")), "a/b.dds");
	EXPECT_EQ(Text(vx::io::SwapFileExtension("a/b.png", "_n")), "a/b_n");
	EXPECT_EQ(Text(vx::io::SwapFileExtension("a.d/b", ".x")), "a.d/b.x");
}

// Underscores become spaces by default, and spaces become underscores when the second argument is
// false. Separators are swapped one for one, so two underscores leave two spaces.
TEST(PathBeautify, WordsAreRaisedAndSeparatorsSwapped) {
	EXPECT_EQ(Text(vx::io::BeautifyPath("my_level_name")), "My Level Name");
	EXPECT_EQ(Text(vx::io::BeautifyPath("my level", false)), "My_Level");
	EXPECT_EQ(Text(vx::io::BeautifyPath("a__b 1x")), "A  B 1x");
	EXPECT_EQ(Text(vx::io::BeautifyPath("")), "");
}

TEST(PathCompare, AbsoluteAndPrefixes) {
	// A drive path needs something after the colon: "C:" is not absolute, but "c:x" is, even
	// without a separator.
	struct {
		const char *path;
		bool absolute;
	} absolutes[] = {{"/usr/x", true}, {"/", true},      {"C:", false}, {"C:/x", true},
	                 {"c:x", true},    {"usr/x", false}, {"", false}};
	for (auto &c : absolutes)
		EXPECT_EQ(vx::io::IsPathAbsolute(c.path), c.absolute) << c.path;

	EXPECT_TRUE(vx::io::PathStartsWith("Data\\Sub\\x.png", "Data"));
	EXPECT_TRUE(vx::io::PathStartsWith("C:\\x\\y", "c:/x/"));
	EXPECT_FALSE(vx::io::PathStartsWith("Data\\Sub\\x.png", "data"));
	EXPECT_TRUE(vx::io::PathStartsWith("database/x", "data")); // byte prefix, not part prefix

	// Without a match the path comes back untouched, backslashes included; with one, the rest
	// comes back cleaned and without its leading separator.
	EXPECT_EQ(Text(vx::io::StripFromPath("Data\\Sub\\x.png", "data")), "Data\\Sub\\x.png");
	EXPECT_EQ(Text(vx::io::StripFromPath("Data\\Sub\\x.png", "Data")), "Sub/x.png");
	EXPECT_EQ(Text(vx::io::StripFromPath("a/./b", "a/")), "b");
	EXPECT_EQ(Text(vx::io::StripFromPath("a/b", "")), "a/b");
	EXPECT_EQ(Text(vx::io::StripFromPath("a/b", "a/b")), "");
	EXPECT_EQ(Text(vx::io::SanitizePath("a\\..\\b")), "a\\..\\b");
}

TEST(PathWorkingDirectory, SetThenGetRoundTrips) {
	string before = vx::io::GetCurrentWorkingDirectory();
	ASSERT_FALSE(before.empty());
	// mkdtemp writes the final name over the X's, so this has to be a writable array.
	char pattern[] = "/tmp/morvane_cwdXXXXXX";
	ASSERT_NE(mkdtemp(pattern), nullptr);

	ASSERT_TRUE(vx::io::SetCurrentWorkingDirectory(pattern));
	// The system reports the directory with symbolic links resolved, and /tmp may be one.
	char resolved[4096];
	ASSERT_NE(realpath(pattern, resolved), nullptr);
	EXPECT_EQ(Text(vx::io::GetCurrentWorkingDirectory()), resolved);

	EXPECT_FALSE(vx::io::SetCurrentWorkingDirectory("/no/such/dir/at/all"));
	EXPECT_FALSE(vx::io::SetCurrentWorkingDirectory(""));
	// Going back comes before the removal, so that later tests do not run in a directory that is
	// gone.
	ASSERT_TRUE(vx::io::SetCurrentWorkingDirectory(before));
	rmdir(pattern);
}

} // namespace

namespace {

TEST(PathLong, VeryLongPathsCleanWhole) {
	std::string down, up, slashes(100000, '/'), dots;
	for (int i = 0; i < 50000; ++i) {
		down += "d" + std::to_string(i) + "/";
		up += "../";
		dots += "./";
	}
	// The 50000 ".." parts of up cancel the 50000 parts of down, leaving "x". With "x/" put
	// between them there is one part too many, so d0 survives. Nine bytes of up are three "..",
	// which makes four in the last row.
	const struct {
		std::string path, cleaned;
	} cases[] = {
	    {down + up + "x", "x"},     {"/" + up + "x", "/x"},   {"a" + slashes + "b", "a/b"},
	    {"a/" + dots + "b", "a/b"}, {down + "x/" + up, "d0"}, {"../" + up.substr(0, 9) + "y", "../../../../y"},
	};
	for (const auto &c : cases) {
		const vx::string cleaned = vx::io::CleanPath(vx::string(c.path.c_str()));
		EXPECT_EQ(std::string(cleaned.text()), c.cleaned);
	}
}

} // namespace

// Every text of up to six bytes from the bytes cleaning cares about: whatever is called clean
// comes out of cleaning unchanged.
TEST(PathClean, WhatIsCalledCleanStaysAsItIs) {
	const char alphabet[] = {'a', '/', '.', '\\', ':', 'C'};
	std::string text;
	size_t checked = 0;
	for (size_t length = 1; length <= 6; ++length) {
		std::vector<size_t> digits(length, 0);
		for (;;) {
			text.clear();
			for (size_t digit : digits)
				text += alphabet[digit];
			if (vx::io::IsCleanPath(text)) {
				++checked;
				ASSERT_STREQ(vx::io::CleanPath(vx::string(text.c_str())).c_str(), text.c_str());
			}
			// Counts like an odometer whose first digit turns fastest: after "Ca" comes "a/". A
			// digit that wraps to 0 carries into the next, and a carry out of the last digit ends
			// this length.
			size_t i = 0;
			while (i < length && ++digits[i] == sizeof(alphabet))
				digits[i++] = 0;
			if (i == length)
				break;
		}
	}
	// Guards against an empty pass: if nothing were called clean, the loop would compare no texts
	// at all.
	EXPECT_GT(checked, 100u);
}
