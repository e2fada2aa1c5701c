/*
 * Tests scanners that walk a character range given by a start pointer and an end pointer one past
 * the last byte. They return a position inside that range, the end, or null when a search fails,
 * and the tables express these positions as offsets from the start. Comments and blanks are
 * treated alike by the skipping functions, and character searches ignore what stands in comments.
 */
#include "engine/foundation/text_scan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace vx::text;

const char *end_of(const char *text) { return text + std::strlen(text); }

TEST(TextScan, SkipBlanksAndComments) {
	struct Case {
		const char *text;
		long significant; // offset of the result
	};
	const Case cases[] = {
	    {"  // note\n  /* block */ z", 24},
	    {"\r\n\t x", 4},
	    {"// to the end", 13},
	    {"/* open", 7},
	    {"/* a\r\n*/y", 8},
	    {"/ x", 0},
	    {"/*/ x */y", 8},
	    {"// a\r\n// b\rq", 11},
	    {"", 0},
	};
	for (const Case &c : cases)
		EXPECT_EQ(skip_blanks_and_comments(c.text, end_of(c.text)) - c.text, c.significant) << c.text;
	const char *text = "   x";
	// The third blank lies outside the range, so the scan must stop at the given end and not at
	// the terminator.
	EXPECT_EQ(skip_blanks_and_comments(text, text + 2), text + 2);
}

TEST(TextScan, Tokens) {
	const char *minus = "abc-def";
	EXPECT_EQ(find_token_end(minus, end_of(minus), false), minus + 3);
	// The flag lets a minus belong to the token, so "abc-def" is taken whole.
	EXPECT_EQ(find_token_end(minus, end_of(minus), true), end_of(minus));
	const char *dotted = "a.b c";
	EXPECT_EQ(find_token_end(dotted, end_of(dotted), false), dotted + 3);
	for (const char *stop : {" ", "\t", "\r", "\n", "\"", "(", ")", "*", "+", ",", "/", ":", ";", "<", "=", ">"}) {
		// Square brackets and braces do not end a token; only the byte appended at offset 5 does.
		char text[8] = "x[1]{";
		std::strcat(text, stop);
		EXPECT_EQ(find_token_end(text, end_of(text), false), text + 5) << stop;
	}
	const char *tokens = "name /* c */ = 1";
	// Skipping also passes the blanks and the comment after the name, landing on "=" at 13.
	EXPECT_EQ(skip_token(tokens, end_of(tokens), false), tokens + 13);
}

TEST(TextScan, FindCharSkippingGroups) {
	const char *call = "f(a,b), c";
	// With groups skipped, the comma inside the parentheses is passed over and the one at 6 is
	// found; without it, the one at 3.
	EXPECT_EQ(find_char_skipping_groups(call, end_of(call), ',', true), call + 6);
	EXPECT_EQ(find_char_skipping_groups(call, end_of(call), ',', false), call + 3);
	const char *nested = "(a,(b,c)),d";
	EXPECT_EQ(find_char_skipping_groups(nested, end_of(nested), ',', true), nested + 9);
	const char *closing = "(x) )";
	// The parenthesis that closes a group counts as a hit when it is the wanted character itself.
	EXPECT_EQ(find_char_skipping_groups(closing, end_of(closing), ')', true), closing + 2);
	const char *commented = "a /* , */ b // ,\n ,";
	EXPECT_EQ(find_char_skipping_groups(commented, end_of(commented), ',', false), end_of(commented) - 1);
	const char *open = "f(a, b";
	// The group never closes, so its comma stays hidden and the search fails.
	EXPECT_EQ(find_char_skipping_groups(open, end_of(open), ',', true), nullptr);
	EXPECT_EQ(find_char_skipping_groups(open, end_of(open), ';', false), nullptr);
}

TEST(TextScan, MatchingBracket) {
	const char *braces = "{a{b}c}d";
	EXPECT_EQ(find_matching_bracket(braces, end_of(braces), '{', '}'), braces + 6);
	// The start must be on an opening bracket; starting at the inner one finds the inner partner
	// at 4.
	EXPECT_EQ(find_matching_bracket(braces + 2, end_of(braces), '{', '}'), braces + 4);
	const char *open = "{a{b}";
	EXPECT_EQ(find_matching_bracket(open, end_of(open), '{', '}'), nullptr);
	const char *single = "{";
	EXPECT_EQ(find_matching_bracket(single, end_of(single), '{', '}'), nullptr);
}

TEST(TextScan, LineEnds) {
	struct Case {
		const char *text;
		long line_end, next_line;
	};
	// CR LF counts as one line end, while a lone CR or LF is also a full one.
	const Case cases[] = {
	    {"ab\r\ncd", 2, 4}, {"ab\ncd", 2, 3}, {"ab\rcd", 2, 3}, {"ab", 2, 2}, {"\n\n", 0, 1},
	};
	for (const Case &c : cases) {
		const char *line_end = find_line_end(c.text, end_of(c.text));
		EXPECT_EQ(line_end - c.text, c.line_end) << c.text;
		EXPECT_EQ(skip_line_end(line_end, end_of(c.text)) - c.text, c.next_line) << c.text;
	}
	const char *cut = "a\r\n";
	// The range ends between CR and LF, so only the CR is skipped and the LF is not touched.
	EXPECT_EQ(skip_line_end(cut + 1, cut + 2), cut + 2);
}

TEST(TextScan, DiffersInCommonPrefix) {
	// Only the shared length is compared, so a prefix, an empty text or null never differs.
	EXPECT_FALSE(differs_in_common_prefix("ab", "abc"));
	EXPECT_TRUE(differs_in_common_prefix("abd", "abc"));
	EXPECT_FALSE(differs_in_common_prefix("", "abc"));
	EXPECT_FALSE(differs_in_common_prefix(nullptr, "abc"));
	EXPECT_FALSE(differs_in_common_prefix("same", "same"));
}

} // namespace
