/*
 * Checks the string helpers that take text apart, put it together and clean it up, followed by
 * size formatting and small memory helpers. Most tests run a table of inputs through one loop and
 * compare the results as std::string, with "<null>" standing for a string that has no block. The
 * splitters differ in what they do with their output container: split appends to it, while
 * split_key_values replaces its contents.
 */
#include "engine/foundation/string_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps pieces without a block visible in comparisons, where they would otherwise look like empty
// text.
std::string text_of(const vx::string &s) { return s.c_str() ? std::string(s.c_str()) : std::string("<null>"); }

std::vector<std::string> texts_of(const vx::vector<vx::string> &items) {
	std::vector<std::string> result;
	for (const vx::string &item : items)
		result.push_back(text_of(item));
	return result;
}

using Texts = std::vector<std::string>;

TEST(StringUtils, SplitAppendsPieces) {
	struct Case {
		const char *text;
		const char *separator;
		char quote;
		Texts pieces;
	};
	// An empty piece is kept at the start or in the middle, but a trailing separator adds none:
	// "a," gives one piece. Quote bytes are dropped and protect the separators between them, up to
	// the end of the text if the quote is not closed; a quote of 0 turns this off.
	const Case cases[] = {
	    {"a,,b", ",", 0, {"a", "<null>", "b"}},
	    {"a,", ",", 0, {"a"}},
	    {",a", ",", 0, {"<null>", "a"}},
	    {"a", ",", 0, {"a"}},
	    {"a::b::", "::", 0, {"a", "b"}},
	    {"a:b::c", "::", 0, {"a:b", "c"}},
	    {"\"a,b\",c", ",", '"', {"a,b", "c"}},
	    {"\"a,b", ",", '"', {"a,b"}},
	    {"x\"y,z", ",", '"', {"xy", "z"}},
	    {"\"\",b", ",", '"', {"<null>", "b"}},
	    // An empty separator leaves the text whole.
	    {"a,b", "", 0, {"a,b"}},
	};
	for (const Case &c : cases) {
		vx::vector<vx::string> out;
		EXPECT_EQ(vx::string(c.text).split(c.separator, out, c.quote), c.pieces.size()) << c.text;
		EXPECT_EQ(texts_of(out), c.pieces) << c.text;
	}
}

TEST(StringUtils, SplitKeepsWhatTheVectorHeld) {
	vx::vector<vx::string> out;
	out.push_back("first");
	out.push_back("second");
	// The answer is the size of the whole vector, 2 old plus 3 new, not the number of pieces
	// added.
	EXPECT_EQ(vx::string("x,y,z").split(",", out), 5u);
	EXPECT_EQ(texts_of(out), (Texts{"first", "second", "x", "y", "z"}));
	// A string without a block answers 0 although the vector still holds its 5 items.
	EXPECT_EQ(vx::string().split(",", out), 0u);
	EXPECT_EQ(out.size(), 5u);
}

TEST(StringUtils, Join) {
	vx::vector<vx::string> items;
	EXPECT_EQ(text_of(vx::string::join(items, ", ")), "<null>");
	items.push_back("a");
	EXPECT_EQ(text_of(vx::string::join(items, ", ")), "a");
	// An empty item still gets its separators, hence "a, , c".
	items.push_back("");
	items.push_back("c");
	EXPECT_EQ(text_of(vx::string::join(items, ", ")), "a, , c");
	EXPECT_EQ(text_of(vx::string::join(items, nullptr)), "ac");
}

TEST(StringUtils, Trim) {
	struct Case {
		const char *text;
		const char *expected;
	};
	// Spaces go only at the ends, but tabs and line-end bytes go everywhere, so "a\tb" closes up
	// to "ab" while "a b" keeps its space.
	const Case cases[] = {
	    {"  a\tb  \r\n", "ab"},           {" a b ", "a b"}, {"\r\n", "<null>"}, {"   ", "<null>"},
	    {"line1\r\nline2", "line1line2"}, {"ab", "ab"},
	};
	for (const Case &c : cases) {
		vx::string s(c.text);
		s.trim();
		EXPECT_EQ(text_of(s), c.expected) << c.text;
	}
	vx::string empty;
	empty.trim();
	EXPECT_EQ(empty.c_str(), nullptr);
}

TEST(StringUtils, SplitKeyValues) {
	using Pairs = std::vector<std::pair<std::string, std::string>>;
	struct Case {
		const char *text;
		Pairs pairs;
	};
	// Commas separate pairs and a single colon separates key from value. With two colons, as in
	// "a:b:c", the whole piece becomes the key and the value has no block.
	const Case cases[] = {
	    {"size: 4 , name:x", {{"size", "4"}, {"name", "x"}}},
	    {"flag", {{"flag", "<null>"}}},
	    {"a:b:c", {{"a:b:c", "<null>"}}},
	    {":b", {{"<null>", "b"}}},
	    {"a,", {{"a", "<null>"}}},
	    {"", {}},
	    {" k\t: v \r\n", {{"k", "v"}}},
	};
	for (const Case &c : cases) {
		vx::array<vx::string_pair> out;
		vx::string(c.text).split_key_values(out);
		Pairs got;
		for (const vx::string_pair &pair : out)
			got.emplace_back(text_of(pair.first), text_of(pair.second));
		EXPECT_EQ(got, c.pairs) << c.text;
	}
}

TEST(StringUtils, SplitKeyValuesReplacesWhatTheArrayHeld) {
	vx::array<vx::string_pair> out;
	vx::string("a:1,b:2,c:3").split_key_values(out);
	ASSERT_EQ(out.count(), 3u);
	// The second call must shrink the array from 3 pairs to 1, not add to it.
	vx::string("d:4").split_key_values(out);
	ASSERT_EQ(out.count(), 1u);
	EXPECT_EQ(text_of(out[0].first), "d");
	EXPECT_EQ(text_of(out[0].second), "4");
}

TEST(StringUtils, NormalizeLineEndings) {
	struct Case {
		const char *text;
		int mode;
		const char *expected;
	};
	// Mode 0 turns CR LF into LF, mode 1 turns LF into CR LF, and mode 2 changes nothing. Mode 1
	// leaves an LF at the very start alone, and mode 0 drops only the one CR directly before an
	// LF, so a lone CR survives.
	const Case cases[] = {
	    {"a\nb\r\nc", 1, "a\r\nb\r\nc"}, {"\nx", 1, "\nx"},   {"a\n\n", 1, "a\r\n\r\n"},   {"a\r\r\nb", 0, "a\r\nb"},
	    {"a\r\nb\r\n", 0, "a\nb\n"},     {"a\rb", 0, "a\rb"}, {"a\r\nb\n", 2, "a\r\nb\n"},
	};
	for (const Case &c : cases) {
		vx::string s(c.text);
		s.normalize_line_endings(c.mode);
		EXPECT_EQ(text_of(s), c.expected) << c.mode;
		EXPECT_EQ(s.length(), std::string(c.expected).size());
		EXPECT_EQ(text_of(vx::normalize_line_endings(vx::string(c.text), c.mode)), c.expected);
	}
	vx::string converted("a\r\nb");
	converted.normalize_line_endings(0);
	// "a\nb" is 3 bytes plus the terminator; the block has no spare room.
	EXPECT_EQ(converted.capacity(), 4u);
	vx::string empty;
	empty.normalize_line_endings(1);
	EXPECT_EQ(empty.c_str(), nullptr);
}

TEST(StringUtils, FormatMemorySize) {
	struct Case {
		uint64_t bytes;
		const char *text;
	};
	// Units are steps of 1000 and are chosen before rounding, so 999999 stays in KB and shows as
	// 1000.0KB. MB is the largest unit.
	const Case cases[] = {
	    {0, "0B"},
	    {999, "999B"},
	    {1000, "1.0KB"},
	    {1500, "1.5KB"},
	    {999999, "1000.0KB"},
	    {1000000, "1.0MB"},
	    {2500000, "2.5MB"},
	    {5000000000ull, "5000.0MB"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(text_of(vx::FormatMemorySize(c.bytes)), c.text) << c.bytes;
	// Here a megabyte is 1024 * 1024 bytes, unlike the decimal units of the formatter above.
	EXPECT_EQ(vx::MBToBytes(3), 3u * 1048576u);
}

TEST(StringUtils, CountBitsAndMemoryHelpers) {
	EXPECT_EQ(vx::count_bits(0), 0u);
	EXPECT_EQ(vx::count_bits(0xFFFFFFFFu), 32u);
	EXPECT_EQ(vx::count_bits(0x80000001u), 2u);

	char buffer[8];
	EXPECT_EQ(vx::mem_set(buffer, 'x', sizeof(buffer)), buffer);
	EXPECT_EQ(vx::mem_copy(buffer, "abc", 3), buffer);
	// The buffer has no terminator, so the comparison depends on the explicit count of 8.
	EXPECT_EQ(vx::mem_compare(buffer, "abcxxxxx", 8), 0);
	EXPECT_LT(vx::mem_compare("abc", "abd", 3), 0);
}

} // namespace
