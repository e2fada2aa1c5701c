/*
 * Pins down the behaviour of the string class: when it owns a block, how large that block is, and
 * how the cached length and hash stay in step with edits. The central distinction is between a
 * string with no block, whose c_str() is null, and a block that holds an empty text; the two
 * compare unequal. Many cases are tables of input and expected result run through one loop. The
 * number parsing and formatting helpers are covered at the end.
 */
#include "engine/foundation/string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// Shows a missing block as "<null>", which keeps it apart from an empty text and avoids building a
// std::string from a null pointer.
std::string text_of(const vx::string &s) { return s.c_str() ? std::string(s.c_str()) : std::string("<null>"); }

TEST(String, EmptyStringsOwnNoBlock) {
	const vx::string defaulted;
	const vx::string from_null(static_cast<const char *>(nullptr));
	const vx::string from_empty("");
	// Default, null and "" construction all end in the same state: no block, and text() as the
	// accessor that still gives a readable "".
	for (const vx::string *s : {&defaulted, &from_null, &from_empty}) {
		EXPECT_EQ(s->capacity(), 0u);
		EXPECT_EQ(s->c_str(), nullptr);
		EXPECT_STREQ(s->text(), "");
		EXPECT_EQ(s->size(), 0u);
		EXPECT_EQ(s->get_hash(), 0u);
		EXPECT_TRUE(*s == defaulted);
	}
	// Without a block the string equals a null pointer but not "", although it was possibly built
	// from "".
	EXPECT_FALSE(defaulted == "");
	EXPECT_TRUE(defaulted == static_cast<const char *>(nullptr));
	EXPECT_FALSE(vx::string("a") == static_cast<const char *>(nullptr));
	EXPECT_TRUE(vx::string("a") != static_cast<const char *>(nullptr));
	const vx::string text("a");
	EXPECT_EQ(text.text(), text.c_str());
}

TEST(String, HashIsTimes37PlusSignedByte) {
	vx::string abc("abc");
	// Traced: 97, then 97 * 37 + 98 = 3687, then 3687 * 37 + 99 = 136518.
	EXPECT_EQ(abc.get_hash(), 136518u);
	EXPECT_EQ(abc.hash(), 136518u);
	// 0xE9 counts as -23.
	EXPECT_EQ(vx::string("\xE9").get_hash(), static_cast<uint32_t>(-23));
	EXPECT_EQ(vx::string("a\xE9").get_hash(), 97u * 37u - 23u);
	// Wraps at 32 bits.
	uint32_t expected = 0;
	const char *long_text = "a fairly long text that overflows the hash";
	for (const char *p = long_text; *p; ++p)
		expected = expected * 37u + static_cast<uint32_t>(*p);
	EXPECT_EQ(vx::string(long_text).get_hash(), expected);
}

TEST(String, EqualityComparesTextsNotBlocks) {
	vx::string a("name"), b("name"), c("other");
	EXPECT_TRUE(a == b);
	EXPECT_FALSE(a != b);
	EXPECT_TRUE(a != c);
	EXPECT_TRUE(a == "name");
	EXPECT_FALSE(a == "nam");
	// Texts that hash alike still differ ("aa" and "b<" share the hash 3686).
	vx::string x("aa"), y("b<");
	// Both hashes are computed here first, so equal hashes alone must not be taken as equal texts.
	ASSERT_EQ(x.hash(), y.hash());
	EXPECT_FALSE(x == y);
	// A cached hash on one side and not the other gives the same answer.
	a.hash();
	EXPECT_TRUE(a == b);
	EXPECT_TRUE(b == a);
}

TEST(String, BlockWithEmptyTextDiffersFromStringWithoutBlock) {
	vx::string emptied("x");
	// Removing the only byte leaves the block in place with an empty text, the one state here that
	// equals "" and differs from a default string.
	ASSERT_TRUE(emptied.replace_all("x", "", false));
	EXPECT_NE(emptied.capacity(), 0u);
	EXPECT_EQ(emptied.size(), 0u);
	EXPECT_TRUE(emptied == "");
	EXPECT_FALSE(emptied == vx::string());
	EXPECT_FALSE(vx::string() == emptied);
}

TEST(String, AssignKeepsALargeEnoughBlock) {
	vx::string s;
	s.assign("0123456789");
	// Ten bytes of text plus 8 gives 18. The shorter text below then fits, so both capacity and
	// address stay.
	EXPECT_EQ(s.capacity(), 18u);
	const char *block = s.c_str();
	s.assign("abcde");
	EXPECT_EQ(s.capacity(), 18u);
	EXPECT_EQ(s.c_str(), block);
	EXPECT_EQ(text_of(s), "abcde");
	// A null end means the text runs to its terminator.
	s.assign("xyz123", nullptr);
	EXPECT_EQ(text_of(s), "xyz123");
	const char *range = "hello world";
	s.assign(range + 6, range + 9);
	EXPECT_EQ(text_of(s), "wor");
	// An end before the start counts as empty and drops the block, so s has none afterwards.
	s.assign(range + 9, range + 6);
	EXPECT_EQ(s.c_str(), nullptr);
	s.assign("");
	EXPECT_EQ(s.capacity(), 0u);
	EXPECT_EQ(s.c_str(), nullptr);
}

TEST(String, AssignFromItsOwnText) {
	vx::string s("hello world");
	// Source and destination overlap in the same block, so the text must be moved without
	// overwriting bytes that are still to be read.
	s.assign(s.c_str() + 6);
	EXPECT_EQ(text_of(s), "world");
	vx::string grown("ab");
	// The source lies inside the block that is about to be replaced.
	grown += vx::string("cdefghijklmnopqrstuvwxyz");
	grown.assign(grown.c_str() + 1);
	EXPECT_EQ(text_of(grown), "bcdefghijklmnopqrstuvwxyz");
	s = s;
	EXPECT_EQ(text_of(s), "world");
}

TEST(String, CopiesOwnTheirBlocks) {
	vx::string a("text");
	vx::string b(a);
	vx::string c;
	c = a;
	EXPECT_NE(a.c_str(), b.c_str());
	EXPECT_NE(a.c_str(), c.c_str());
	// Writing through b turns "text" into "next" and must leave a alone, which would fail if the
	// copies shared a block.
	b.data()[0] = 'n';
	EXPECT_EQ(text_of(a), "text");
	EXPECT_EQ(text_of(b), "next");
	// Copying a string without a block also releases the block c held.
	c = vx::string();
	EXPECT_EQ(c.capacity(), 0u);

	// The cast selects the move constructor, which leaves the source without a block.
	vx::string moved(static_cast<vx::string &&>(a));
	EXPECT_EQ(text_of(moved), "text");
	EXPECT_EQ(a.c_str(), nullptr);
}

// A held block is kept when it is large enough and at most 1023 bytes too large; otherwise the
// capacity becomes what was asked. 1000 for 100 wastes 900 and stays, 2000 for 10 wastes 1990 and
// shrinks to 10.
TEST(String, AllocateKeepsBlocksAtMost1023BytesTooLarge) {
	struct Case {
		uint32_t held, asked, capacity;
		// False only means that the address is not checked, since a new block may happen to get
		// the old address.
		bool same_block;
	};
	const Case cases[] = {
	    {1000, 100, 1000, true}, {1000, 1000, 1000, false}, {2000, 10, 10, false},
	    {1000, 0, 1000, true},   {2000, 0, 0, false},
	};
	for (const Case &c : cases) {
		vx::string s;
		ASSERT_TRUE(s.allocate(c.held));
		const char *block = s.c_str();
		EXPECT_TRUE(s.allocate(c.asked));
		EXPECT_EQ(s.capacity(), c.capacity) << c.held << " -> " << c.asked;
		if (c.same_block) {
			EXPECT_EQ(s.c_str(), block);
		}
	}
	vx::string fresh;
	ASSERT_TRUE(fresh.allocate(16));
	// The text is written straight into the block, so length() has to count it afterwards; 6 bytes
	// and the terminator fit in 16.
	std::strcpy(fresh.data(), "filled");
	EXPECT_EQ(fresh.length(), 6u);
	EXPECT_TRUE(fresh == "filled");
}

TEST(String, AppendReservesSpareBytes) {
	vx::string a("a");
	// One byte of text plus 8 spare, which is why appending "b" can stay in the same block.
	ASSERT_EQ(a.capacity(), 9u);
	const char *block = a.c_str();
	a += vx::string("b");
	EXPECT_EQ(a.c_str(), block);
	EXPECT_EQ(text_of(a), "ab");

	vx::string b("a");
	b += vx::string("01234567890123456789");
	// When the block has to grow, the new one gets 65 bytes beyond the text: 1 + 20 + 65 = 86.
	EXPECT_EQ(b.capacity(), 86u);
	EXPECT_EQ(text_of(b), "a01234567890123456789");
	EXPECT_EQ(b.length(), 21u);

	vx::string self("xy");
	// The source is the string being changed, so its length must be fixed before writing: 2 bytes
	// become 4, then 8.
	self += self;
	EXPECT_EQ(text_of(self), "xyxy");
	self.append(self);
	EXPECT_EQ(text_of(self), "xyxyxyxy");

	vx::string empty;
	// Appending nothing to nothing must not create a block.
	empty += vx::string();
	EXPECT_EQ(empty.c_str(), nullptr);
	empty += vx::string("z");
	EXPECT_EQ(text_of(empty), "z");

	EXPECT_EQ(text_of(vx::string("left") + vx::string("right")), "leftright");
	EXPECT_EQ(text_of(vx::string() + vx::string()), "<null>");
}

TEST(String, CachesFollowTheText) {
	vx::string s("abc");
	// Length and hash are read before each edit so that they are cached; an edit that failed to
	// refresh them would return the old values below.
	EXPECT_EQ(s.length(), 3u);
	EXPECT_EQ(s.hash(), 136518u);
	s += vx::string("d");
	EXPECT_EQ(s.length(), 4u);
	EXPECT_EQ(s.hash(), vx::string("abcd").get_hash());
	vx::string copy;
	// The copy must report the current size of 4, not one cached before the append.
	copy = s;
	EXPECT_EQ(copy.size(), 4u);
	EXPECT_TRUE(copy == s);
	s.replace_first("a", "xyz");
	EXPECT_EQ(s.length(), 6u);
	EXPECT_EQ(s.hash(), vx::string("xyzbcd").get_hash());
	s.replace_all("z", "", false);
	EXPECT_EQ(s.size(), 5u);
	EXPECT_EQ(s.hash(), vx::string("xybcd").get_hash());
}

TEST(String, Find) {
	const vx::string s("abcb");
	EXPECT_EQ(s.find("b", 0, 0), s.c_str() + 1);
	// The search starts at offset 2 and ignores case, so it passes over the "b" at 1 and finds the
	// one at 3.
	EXPECT_EQ(s.find("B", 2, 1), s.c_str() + 3);
	EXPECT_EQ(s.find("B", 0, 0), nullptr);
	EXPECT_EQ(s.find("", 0, 0), s.c_str());
	// Offset 4 is the end of the text and still valid for an empty needle; 5 lies beyond it and
	// finds nothing.
	EXPECT_EQ(s.find("", 4, 0), s.c_str() + 4);
	EXPECT_EQ(s.find("", 5, 0), nullptr);
	EXPECT_EQ(s.find("cb", 0, 0), s.c_str() + 2);
	EXPECT_EQ(s.find("abcbx", 0, 0), nullptr);
	// With a needle to compare, a third argument other than 0 or 1 finds nothing. A null needle
	// below ignores it.
	EXPECT_EQ(s.find("b", 0, 7), nullptr);
	EXPECT_EQ(s.find("b", 4000000000u, 0), nullptr);
	EXPECT_EQ(vx::string().find("a"), nullptr);
	// Empty and null needles compare nothing (no byte comparison of a null pointer).
	EXPECT_EQ(s.find(nullptr, 0, 0), s.c_str());
	EXPECT_EQ(s.find(nullptr, 2, 1), s.c_str() + 2);
	EXPECT_EQ(s.find(nullptr, 0, 5), s.c_str());
	EXPECT_EQ(vx::string().find(""), nullptr);
	EXPECT_EQ(vx::string().find(nullptr), nullptr);
}

TEST(String, StartsAndEndsWith) {
	const vx::string hello("hello");
	struct Case {
		const char *argument;
		bool ignore_case, starts, ends;
	};
	// A null argument matches at both ends while "" matches at neither. "hello!" is longer than
	// the text, so counting back from the end would leave the block.
	const Case cases[] = {
	    {"he", false, true, false},      {"HE", true, true, false}, {"HE", false, false, false},
	    {"lo", false, false, true},      {"LO", true, false, true}, {"hello", false, true, true},
	    {"hello!", false, false, false}, {"", false, false, false}, {nullptr, false, true, true},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(hello.starts_with(c.argument, c.ignore_case), c.starts) << (c.argument ? c.argument : "null");
		EXPECT_EQ(hello.ends_with(c.argument, c.ignore_case), c.ends) << (c.argument ? c.argument : "null");
	}
	// Without a block even the null argument does not match.
	EXPECT_FALSE(vx::string().starts_with(nullptr));
	EXPECT_FALSE(vx::string().ends_with(nullptr));
}

TEST(String, DerivedStrings) {
	const vx::string hello("hello");
	// The arguments are offset and count. A count of -1 takes the rest, a count that is too large
	// is cut to it, and an offset past the end gives a string without a block.
	EXPECT_EQ(text_of(hello.slice(2, -1)), "llo");
	EXPECT_EQ(text_of(hello.slice(1, 3)), "ell");
	EXPECT_EQ(text_of(hello.slice(1, 99)), "ello");
	EXPECT_EQ(text_of(hello.slice(9, 2)), "<null>");
	EXPECT_EQ(text_of(vx::string("hi").left(10)), "hi");
	EXPECT_EQ(text_of(hello.left(2)), "he");
	EXPECT_EQ(text_of(hello.left(0)), "<null>");

	const vx::string mixed("MiXeD 1_\xC3\x89");
	// Only ASCII letters change; the two bytes of the UTF-8 letter at the end pass through.
	EXPECT_EQ(text_of(mixed.to_lower(0, -1)), "mixed 1_\xC3\x89");
	EXPECT_EQ(text_of(mixed.to_upper(0, -1)), "MIXED 1_\xC3\x89");
	// Only the X at index 2 changes: the M before the range and the D at index 4 stay.
	EXPECT_EQ(text_of(mixed.to_lower(1, 3)), "MixeD 1_\xC3\x89");
	EXPECT_EQ(text_of(mixed.to_upper(3, 99)), "MiXED 1_\xC3\x89");

	EXPECT_EQ(text_of(vx::string("xxabxx").trim_left('x')), "abxx");
	EXPECT_EQ(text_of(vx::string("xxabxx").trim_right('x')), "xxab");
	// Trimming or removing every byte gives a string without a block, not an empty text.
	EXPECT_EQ(text_of(vx::string("xxx").trim_left('x')), "<null>");
	EXPECT_EQ(text_of(vx::string("xxx").trim_right('x')), "<null>");
	EXPECT_EQ(text_of(vx::string().trim_left('x')), "<null>");
	EXPECT_EQ(text_of(vx::string("ab").trim_right('x')), "ab");

	EXPECT_EQ(text_of(vx::string("a-b--c-").remove_char('-')), "abc");
	EXPECT_EQ(text_of(vx::string("abc").remove_char('-')), "abc");
	EXPECT_EQ(text_of(vx::string("---").remove_char('-')), "<null>");
	EXPECT_EQ(text_of(hello), "hello");
}

TEST(String, ReplaceFirst) {
	vx::string s("one two two");
	EXPECT_TRUE(s.replace_first("two", "2"));
	EXPECT_EQ(text_of(s), "one 2 two");
	// Nine bytes of text and the terminator: a replacement leaves no spare room.
	EXPECT_EQ(s.capacity(), 10u);
	EXPECT_TRUE(s.replace_first("ONE", "1", 1));
	EXPECT_EQ(text_of(s), "1 2 two");
	EXPECT_FALSE(s.replace_first("ONE", "1", 0));
	// A null replacement deletes the match, and the space before it stays.
	EXPECT_TRUE(s.replace_first("two", nullptr));
	EXPECT_EQ(text_of(s), "1 2 ");
	EXPECT_FALSE(vx::string().replace_first("a", "b"));
}

// Entries of the two lists pair up by index and are tried in list order at each position: "aab"
// with "ab" before "a" gives "2" for the first a, then "1" for "ab". Whole-word matching counts an
// underscore as part of a word, so "_id" is left alone.
TEST(String, ReplaceAll) {
	struct Case {
		const char *text;
		// Slots that are not filled are null, and the first null in either list ends both, which
		// is why the c in "abc" survives two of the rows.
		const char *what[3];
		const char *with[3];
		bool whole_words;
		const char *expected; // null: nothing replaced
	};
	const Case cases[] = {
	    {"id idx _id id", {"id"}, {"x"}, true, "x idx _id x"},
	    {"id idx _id id", {"id"}, {"x"}, false, "x xx _x x"},
	    {"aab", {"ab", "a"}, {"1", "2"}, false, "21"},
	    {"aaa", {"aa"}, {"b"}, false, "ba"},
	    // A rejected match is skipped as a whole, not searched again from its second byte.
	    {"xa-b", {"a-b", "b"}, {"1", "B"}, true, nullptr},
	    {"a.b", {"a", "b"}, {"alpha", "beta"}, true, "alpha.beta"},
	    {"abc", {"x"}, {"y"}, false, nullptr},
	    {"abc", {"b", nullptr, "c"}, {"B", "C", "C"}, false, "aBc"},
	    {"abc", {"b", "c"}, {"B", nullptr}, false, "aBc"},
	    {"abc", {"abc"}, {""}, false, ""},
	};
	for (const Case &c : cases) {
		vx::string s(c.text);
		// The fourth slot guarantees a terminating null even if a row fills all three.
		const char *what[4] = {c.what[0], c.what[1], c.what[2], nullptr};
		const char *with[4] = {c.with[0], c.with[1], c.with[2], nullptr};
		EXPECT_EQ(s.replace_all(what, with, c.whole_words), c.expected != nullptr) << c.text;
		EXPECT_EQ(text_of(s), c.expected ? c.expected : c.text) << c.text;
	}
	vx::string empty;
	EXPECT_FALSE(empty.replace_all("a", "b"));
	vx::string with_empty_what("abc");
	// An empty search text would match everywhere without advancing, so it replaces nothing.
	EXPECT_FALSE(with_empty_what.replace_all("", "x"));
	EXPECT_EQ(text_of(with_empty_what), "abc");
}

TEST(String, PrintfCutsAt4095Bytes) {
	const std::string long_text(5000, 'x');
	const vx::string s = vx::string::printf("%s", long_text.c_str());
	// Longer output is cut without an error, so callers cannot tell from the string alone.
	EXPECT_EQ(s.size(), 4095u);
	EXPECT_EQ(text_of(vx::string::printf("%d-%s", 7, "x")), "7-x");
	EXPECT_EQ(vx::string::printf("%s", "").c_str(), nullptr);
}

TEST(String, ToString) {
	EXPECT_EQ(text_of(vx::to_string(300u)), "300");
	EXPECT_EQ(text_of(vx::to_string(-12)), "-12");
	// Floats get exactly four decimals.
	EXPECT_EQ(text_of(vx::to_string(1.0f)), "1.0000");
	EXPECT_EQ(text_of(vx::to_string(-0.125f)), "-0.1250");
	// The byte type prints as a number, not as a character.
	EXPECT_EQ(text_of(vx::to_string(static_cast<uint8_t>(200))), "200");
	EXPECT_EQ(text_of(vx::to_string(static_cast<uint16_t>(65535))), "65535");
	EXPECT_EQ(text_of(vx::to_string("text")), "text");
	EXPECT_EQ(vx::to_string(static_cast<const char *>(nullptr)).c_str(), nullptr);
	// Pointers are padded to 16 upper-case hex digits, null included.
	EXPECT_EQ(text_of(vx::to_string(reinterpret_cast<const void *>(0xABCDEF12ull))), "#00000000ABCDEF12");
	EXPECT_EQ(text_of(vx::to_string(static_cast<const void *>(nullptr))), "#0000000000000000");
	// The largest float keeps all of its digits.
	const vx::string largest = vx::to_string(3.4028235e38f);
	// 39 digits, the point and four decimals make 44.
	EXPECT_EQ(largest.size(), 44u);
	EXPECT_TRUE(largest.starts_with("340282346638528859811704183484516925440"));
}

TEST(String, ParseInt) {
	const char *end = nullptr;
	const char *text = "-42x";
	EXPECT_EQ(vx::text::parse_int(text, &end), -42);
	// The end pointer marks the first byte not used: the sign and two digits are 3 bytes.
	EXPECT_EQ(end, text + 3);
	EXPECT_EQ(vx::text::parse_int("123"), 123);
	EXPECT_EQ(vx::text::parse_int("x1"), 0);
	EXPECT_EQ(vx::text::parse_int("-"), 0);
	EXPECT_EQ(vx::text::parse_int("+5"), 0);
	// One above the largest int wraps to the smallest one; there is no overflow error.
	EXPECT_EQ(vx::text::parse_int("2147483648"), static_cast<int>(0x80000000u));
	EXPECT_EQ(vx::text::parse_int(nullptr), 0);
}

TEST(String, ParseFloat) {
	struct Case {
		const char *text;
		bool allow_comma;
		float expected;
	};
	// An exponent counts only with an explicit sign and at least one digit: "1.5e+2" is 150, but
	// "1.5e2" and "2e+" stop before the e. A comma is a decimal point only when allowed. Huge
	// exponents end in infinity or zero.
	const Case cases[] = {
	    {"1.5e+2", false, 150.0f}, {"1.5e2", false, 1.5f},  {"1.5e-2", false, 0.015f}, {"-0.25", false, -0.25f},
	    {"3,5", true, 3.5f},       {"3,5", false, 3.0f},    {"12ab", false, 12.0f},    {"12", false, 12.0f},
	    {"12.", false, 12.0f},     {".5", false, 0.5f},     {"2e+3", false, 2000.0f},  {"2e", false, 2.0f},
	    {"2e+", false, 2.0f},      {"1.25x", false, 1.25f}, {"", false, 0.0f},         {"1e+99999", false, INFINITY},
	    {"1e-99999", false, 0.0f},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vx::text::parse_float(c.text, nullptr, c.allow_comma), c.expected) << c.text;

	const float minus = vx::text::parse_float("-", nullptr, false);
	EXPECT_EQ(minus, 0.0f);
	// Negative zero compares equal to 0, so the sign has to be checked separately.
	EXPECT_TRUE(std::signbit(minus));
	EXPECT_EQ(vx::text::parse_float(nullptr, nullptr, false), 0.0f);
	const char *range = "1.25 9";
	EXPECT_EQ(vx::text::parse_float(range, range + 4, false), 1.25f);
	// The end pointer cuts the number short: three bytes leave "1.2", although another digit
	// follows.
	EXPECT_EQ(vx::text::parse_float(range, range + 3, false), 1.2f);
}

} // namespace
