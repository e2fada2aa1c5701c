/*
 * Checks the conversions between UTF-8, code points and 16-bit text, mainly at their edges: stray
 * or cut-off sequences, values past the Unicode range, surrogates and empty input. Expected bytes
 * are written out as escapes, so the results don't depend on the source file's encoding.
 */
#include "engine/foundation/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Utf8, DecodeByLeadByte) {
	struct Case {
		const char *bytes;
		uint32_t code_point, length;
	};
	// In the cut-off case the two bytes read still give a value: 0xE2 contributes 2 and 0x82
	// contributes 2, so 2 * 64 + 2 = 0x82.
	const Case cases[] = {
	    {"A", 0x41, 1},
	    {"\xC3\xA9", 0xE9, 2},
	    {"\xE2\x82\xAC", 0x20AC, 3},
	    {"\xF0\x9F\x98\x80", 0x1F600, 4},
	    // Not validated: a stray continuation byte or 0xF8 counts as one byte.
	    {"\x80", 0x80, 1},
	    {"\xF8", 0xF8, 1},
	    // A sequence cut short by the NUL ends there.
	    {"\xE2\x82", 0x82, 2},
	};
	for (const Case &c : cases) {
		uint32_t code_point = 0;
		EXPECT_EQ(vx::utf8_decode(c.bytes, code_point), c.length) << c.bytes;
		EXPECT_EQ(code_point, c.code_point) << c.bytes;
	}
}

TEST(Utf8, EncodeRoundTripsAndReplacesOutOfRange) {
	struct Case {
		uint32_t code_point;
		const char *bytes;
	};
	const Case cases[] = {
	    {0x24, "\x24"},
	    {0x7FF, "\xDF\xBF"},
	    {0x20AC, "\xE2\x82\xAC"},
	    {0xD800, "\xED\xA0\x80"},
	    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
	    {0x110000, "\xEF\xBF\xBD"},
	};
	for (const Case &c : cases) {
		char out[4] = {};
		const uint32_t length = vx::utf8_encode(c.code_point, out);
		// A four-byte result fills out completely and leaves no terminator, so the string is built
		// from the returned length.
		EXPECT_EQ(std::string(out, length), c.bytes) << std::hex << c.code_point;
		// 0x110000 is encoded as the replacement character U+FFFD, so decoding can't give the
		// input back.
		if (c.code_point <= 0x10FFFF) {
			uint32_t decoded = 0;
			EXPECT_EQ(vx::utf8_decode(c.bytes, decoded), length);
			EXPECT_EQ(decoded, c.code_point);
		}
	}
}

TEST(Utf8, LengthAndCodePoints) {
	const char *text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
	EXPECT_EQ(vx::utf8_length(text), 4u);
	EXPECT_EQ(vx::utf8_length(""), 0u);
	// A sequence cut off by the end of the text isn't counted.
	EXPECT_EQ(vx::utf8_length("ab\xF0\x9F"), 2u);

	vx::vector<unsigned int> points;
	points.push_back(7);
	vx::utf8_to_codepoints(text, points);
	EXPECT_EQ(std::vector<unsigned int>(points.begin(), points.end()),
	          (std::vector<unsigned int>{7, 'a', 0xE9, 0x20AC, 0x1F600}));
	// Points are appended: the five present gain only 'x', as the cut-off sequence adds none.
	vx::utf8_to_codepoints("x\xE2\x82", points);
	EXPECT_EQ(points.size(), 6u);
}

TEST(Utf8, WideTextHasOneUnitPerCodePoint) {
	const vx::array<char16_t> wide = vx::utf8_to_wchar(vx::string("a\xC3\xA9\xF0\x9F\x98\x80"));
	ASSERT_EQ(wide.count(), 4u);
	EXPECT_EQ(wide[0], u'a');
	EXPECT_EQ(wide[1], 0xE9);
	// Each unit keeps only the low 16 bits, so 0x1F600 becomes 0xF600 and no surrogate pair is
	// made.
	EXPECT_EQ(wide[2], 0xF600);
	EXPECT_EQ(wide[3], 0);
	EXPECT_EQ(vx::utf8_to_wchar(vx::string()).count(), 0u);

	const char16_t units[] = {u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 0};
	const vx::string narrow = vx::wchar_to_utf8(units);
	// The surrogates 0xD83D and 0xDE00 aren't joined; each is encoded by itself in three bytes.
	EXPECT_STREQ(narrow.c_str(), "a\xC3\xA9\xE2\x82\xAC\xED\xA0\xBD\xED\xB8\x80");
	EXPECT_EQ(vx::wchar_to_utf8(u"").c_str(), nullptr);

	// Long enough to outgrow any small work buffer.
	std::u16string many(1000, char16_t(0x20AC));
	EXPECT_EQ(vx::wchar_to_utf8(many.c_str()).size(), 3000u);
}

} // namespace
