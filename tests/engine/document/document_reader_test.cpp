/*
 * Checks the navigation and read helpers of a document reader on a tree held in memory, so no file
 * format is involved. The tests build a MemoryScope tree and move through it with a
 * MemoryDocumentReader. Where position matters, they compare Path() and the scope name to show
 * where the walk ended. Reads and counts apply to the scope entered last, so the order of enter
 * and exit calls decides what a read can see.
 */
#include "engine/document/document_reader.h"

#include "tests/engine/document/memory_document.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::MemoryDocumentReader;
using test::MemoryScope;

// The result is a std::string built before the local engine string is destroyed, so callers can
// compare it after the return.
std::string Name(const IDocumentReader &reader) {
	string name = reader.GetScopeName();
	return name.text();
}

// root
//   a (x=1)
//     b
//       c
//     b (second)
//   slot, slot, value, slot
//   "" (empty name)
//     inner
struct ReaderFixture : ::testing::Test {
	MemoryScope root;
	ReaderFixture() {
		root.Set("top", 7);
		MemoryScope &a = root.AddChild("a");
		a.Set("x", 1);
		a.AddChild("b").AddChild("c");
		a.AddChild("b").Set("second", true);
		root.AddChild("slot");
		root.AddChild("slot");
		root.AddChild("value");
		root.AddChild("slot");
		root.AddChild("").AddChild("inner");
	}
};

TEST(DocumentReader, EmptyReaderIsAtRootWithNothingToRead) {
	MemoryScope empty;
	MemoryDocumentReader reader(empty);
	EXPECT_EQ(Name(reader), "root");
	EXPECT_FALSE(reader.EnterFirstChild());
	EXPECT_FALSE(reader.EnterSibling());
	EXPECT_FALSE(reader.ExitScope());
	EXPECT_EQ(reader.GetChildCount(), 0u);
	EXPECT_FALSE(reader.EnterScope("a"));

	// The starting values differ from each other and from zero, so a failed read that still wrote
	// its output would be noticed below.
	int i = 3;
	char c = 4;
	unsigned short us = 5;
	string s("kept");
	EXPECT_FALSE(reader.ReadInt("a", i));
	EXPECT_FALSE(reader.ReadByte("a", c));
	EXPECT_FALSE(reader.ReadUnsignedShort("a", us));
	EXPECT_FALSE(reader.ReadString("a", s));
	EXPECT_EQ(i, 3);
	EXPECT_EQ(c, 4);
	EXPECT_EQ(us, 5);
	EXPECT_TRUE(s == "kept");
	EXPECT_FALSE(reader.HasBinarySupport());
}

TEST_F(ReaderFixture, SiblingLoopEndsWhereItBegan) {
	MemoryDocumentReader reader(root);
	ASSERT_TRUE(reader.EnterScope("a"));
	ASSERT_TRUE(reader.EnterFirstChild());
	// EnterFirstChild already stands on the first "b", so the count starts at 1 and the second "b"
	// makes it 2. The EnterSibling call that fails moves up to "a", which is why "x" can be read
	// below without an ExitScope.
	int visited = 1;
	while (reader.EnterSibling())
		++visited;
	EXPECT_EQ(visited, 2);
	EXPECT_EQ(Name(reader), "a");
	int x = 0;
	EXPECT_TRUE(reader.ReadInt("x", x));
	EXPECT_EQ(x, 1);
}

TEST_F(ReaderFixture, EnterScopeFindsTheFirstOfItsNameOrStays) {
	MemoryDocumentReader reader(root);
	ASSERT_TRUE(reader.EnterScope("a"));
	ASSERT_TRUE(reader.EnterScope("b"));
	bool second = false;
	EXPECT_FALSE(reader.ReadBool("second", second)) << "the first 'b' is entered";
	ASSERT_TRUE(reader.ExitScope());

	EXPECT_FALSE(reader.EnterScope("missing"));
	EXPECT_EQ(Name(reader), "a");
	EXPECT_EQ(reader.Path().size(), 1u);
}

TEST_F(ReaderFixture, ChildCountWithAndWithoutName) {
	MemoryDocumentReader reader(root);
	// Only direct children count: "a", three "slot", one "value" and the unnamed scope make six,
	// while "b", "c" and "inner" lie deeper.
	EXPECT_EQ(reader.GetChildCount(), 6u);
	EXPECT_EQ(reader.GetChildCount("slot"), 3u);
	EXPECT_EQ(reader.GetChildCount("value"), 1u);
	EXPECT_EQ(reader.GetChildCount("nothing"), 0u);
	// An empty name is a name like any other here and matches one scope; it does not mean "count
	// them all" as leaving out the argument does.
	EXPECT_EQ(reader.GetChildCount(""), 1u);
	EXPECT_TRUE(reader.Path().empty());

	ASSERT_TRUE(reader.EnterScopeMultiple("a/b/c"));
	EXPECT_EQ(reader.GetChildCount(), 0u);
	EXPECT_EQ(Name(reader), "c");
}

TEST_F(ReaderFixture, EnterScopeMultiple) {
	struct Case {
		const char *path;
		bool entered;
		size_t depth;
		const char *name;
	};
	// A trailing slash adds no further step, so "a/" stops at "a", and an empty or null path
	// succeeds without moving. A leading slash asks for a scope with an empty name, so "/inner"
	// passes through the unnamed child to depth 2. "a//b" asks for an unnamed child of "a", finds
	// none and returns to the root.
	const Case cases[] = {
	    {"a/b/c", true, 3, "c"},
	    {"a/b/missing", false, 0, "root"},
	    {"a/missing/c", false, 0, "root"},
	    {"a/", true, 1, "a"},
	    {"a", true, 1, "a"},
	    {"", true, 0, "root"},
	    {nullptr, true, 0, "root"},
	    {"/inner", true, 2, "inner"},
	    {"/", true, 1, ""},
	    {"a//b", false, 0, "root"},
	};
	for (const Case &c : cases) {
		// A new reader for each row makes the expected depth count from the root, whatever the row
		// before did.
		MemoryDocumentReader reader(root);
		EXPECT_EQ(reader.EnterScopeMultiple(c.path), c.entered) << (c.path ? c.path : "null");
		EXPECT_EQ(reader.Path().size(), c.depth) << (c.path ? c.path : "null");
		EXPECT_EQ(Name(reader), c.name) << (c.path ? c.path : "null");
	}
}

TEST_F(ReaderFixture, EnterScopeMultipleFailureReturnsToAStartInsideTheTree) {
	MemoryDocumentReader reader(root);
	ASSERT_TRUE(reader.EnterScope("a"));
	// "b" and "c" are entered before "d" fails, so two steps must be undone. Going back to the
	// root instead of to "a" would be wrong here.
	EXPECT_FALSE(reader.EnterScopeMultiple("b/c/d"));
	EXPECT_EQ(Name(reader), "a");
	EXPECT_EQ(reader.Path().size(), 1u);
}

TEST_F(ReaderFixture, ExitScopeMultiple) {
	MemoryDocumentReader reader(root);
	EXPECT_TRUE(reader.ExitScopeMultiple(0));
	ASSERT_TRUE(reader.EnterScopeMultiple("a/b/c"));
	EXPECT_TRUE(reader.ExitScopeMultiple(2));
	EXPECT_EQ(Name(reader), "a");
	// Only one scope is open, so the first exit reaches the root and the second fails. Exits
	// already made are not taken back, unlike the steps of a failed EnterScopeMultiple.
	EXPECT_FALSE(reader.ExitScopeMultiple(3));
	EXPECT_EQ(Name(reader), "root");
}

TEST(DocumentReader, NarrowReadsCheckTheirRange) {
	MemoryScope root;
	root.Set("i200", 200).Set("i-128", -128).Set("i127", 127).Set("i-129", -129);
	root.Set("i32767", 32767).Set("i-32769", -32769);
	root.Set("u255", 255u).Set("u256", 256u).Set("u65535", 65535u).Set("u65536", 65536u);
	root.Set("f", 1.0f);
	MemoryDocumentReader reader(root);

	struct Case {
		const char *name;
		bool byte_ok, short_ok, ubyte_ok, ushort_ok;
	};
	// Both kind and range decide. 200 is stored as an int, so it fits a short but not a byte, and
	// the unsigned reads refuse it although the number would fit. 255u is the reverse: only the
	// unsigned reads accept it. A float is refused by all four.
	const Case cases[] = {
	    {"i200", false, true, false, false},   {"i-128", true, true, false, false},
	    {"i127", true, true, false, false},    {"i-129", false, true, false, false},
	    {"i32767", false, true, false, false}, {"i-32769", false, false, false, false},
	    {"u255", false, false, true, true},    {"u256", false, false, false, true},
	    {"u65535", false, false, false, true}, {"u65536", false, false, false, false},
	    {"f", false, false, false, false},     {"absent", false, false, false, false},
	};
	for (const Case &c : cases) {
		char byte = 9;
		short shrt = 9;
		unsigned char ubyte = 9;
		unsigned short ushort = 9;
		EXPECT_EQ(reader.ReadByte(c.name, byte), c.byte_ok) << c.name;
		EXPECT_EQ(reader.ReadShort(c.name, shrt), c.short_ok) << c.name;
		EXPECT_EQ(reader.ReadUnsignedByte(c.name, ubyte), c.ubyte_ok) << c.name;
		EXPECT_EQ(reader.ReadUnsignedShort(c.name, ushort), c.ushort_ok) << c.name;
		// The full-width reads supply the value each narrow read should have given. Their results
		// are ignored because a row of the other kind leaves its variable at 0, which is then not
		// used: a refused narrow read must leave the 9 in place.
		int wide = 0;
		unsigned int uwide = 0;
		reader.ReadInt(c.name, wide);
		reader.ReadUnsignedInt(c.name, uwide);
		EXPECT_EQ(byte, c.byte_ok ? static_cast<char>(wide) : 9) << c.name;
		EXPECT_EQ(shrt, c.short_ok ? static_cast<short>(wide) : 9) << c.name;
		EXPECT_EQ(ubyte, c.ubyte_ok ? uwide : 9u) << c.name;
		EXPECT_EQ(ushort, c.ushort_ok ? uwide : 9u) << c.name;
	}
}

// A reader that copies its strings keeps the copy for a text read without scratch: the text reads
// as ReadString gives it, a failed read leaves it unchanged, and it outlives other kinds of read.
TEST(DocumentReader, TextReadWithoutScratchMatchesTheCopiedString) {
	MemoryScope root;
	root.Set("name", std::string("textures/wall.png")).Set("empty", std::string()).Set("number", 3);
	root.Set("long", std::string("a name well past any small-string room, so that it lives on the heap"));
	MemoryDocumentReader reader(root);
	struct Case {
		const char *name;
		bool read;
		const char *text; // the text after the read
	};
	const Case cases[] = {
	    {"name", true, "textures/wall.png"},
	    {"empty", true, ""},
	    {"long", true, "a name well past any small-string room, so that it lives on the heap"},
	    {"number", false, "unchanged"},
	    {"absent", false, "unchanged"},
	    {"", false, "unchanged"},
	};
	for (const Case &c : cases) {
		const char *text = "unchanged";
		EXPECT_EQ(reader.ReadStringInPlace(c.name, text), c.read) << c.name;
		// These two reads run before the text is compared, so a buffer shared with them would show
		// up as changed text.
		int other = 0;
		reader.ReadInt("number", other);
		string copied;
		reader.ReadString(c.name, copied);
		EXPECT_STREQ(text_or_empty(text), c.text) << c.name;
	}
}

} // namespace
} // namespace vx
