/*
 * Moves a read position over blanks, comments, tokens and bracketed groups, without copying or
 * changing the text. Comment skipping is the base: token skipping and the group-aware search call
 * it to land on significant bytes. The bracket search reads raw bytes instead, so brackets inside
 * comments count there. Nothing is remembered between calls; the returned position carries all the
 * progress.
 */
#include "engine/foundation/text_scan.h"

namespace vx::text {

const char *skip_blanks_and_comments(const char *p, const char *end) {
	while (p < end) {
		const char c = *p;
		if (c == ' ' || c == '\t' || c == '\n') {
			++p;
		} else if (c == '\r') {
			p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
		} else if (c == '/' && p + 1 < end && p[1] == '/') {
			p = find_line_end(p + 2, end);
		} else if (c == '/' && p + 1 < end && p[1] == '*') {
			const char *q = p + 2;
			while (q < end && !(q[0] == '*' && q + 1 < end && q[1] == '/'))
				q += (q[0] == '\r' && q + 1 < end && q[1] == '\n') ? 2 : 1;
			if (q >= end)
				return end;
			p = q + 2;
		} else {
			return p;
		}
	}
	return p;
}

const char *find_token_end(const char *p, const char *end, bool allow_minus) {
	// A delimiter at p gives back p itself, so a caller standing on a comma must step over it to
	// advance.
	for (; p < end; ++p) {
		switch (*p) {
		case ' ':
		case '\t':
		case '\r':
		case '\n':
		case '"':
		case '(':
		case ')':
		case '*':
		case '+':
		case ',':
		case '/':
		case ':':
		case ';':
		case '<':
		case '=':
		case '>': return p;
		case '-':
			if (!allow_minus)
				return p;
			break;
		default: break;
		}
	}
	return p;
}

const char *skip_token(const char *p, const char *end, bool allow_minus) {
	return skip_blanks_and_comments(find_token_end(p, end, allow_minus), end);
}

const char *find_char_skipping_groups(const char *p, const char *end, char c, bool skip_groups) {
	const char *r = skip_blanks_and_comments(p, end);
	while (r < end) {
		if (skip_groups && *r == '(') {
			const char *q = r + 1;
			// Counts the groups open inside the first: in "((a)b)" the inner pair takes it to 1
			// and back to 0, and the last parenthesis ends the group.
			int level = 0;
			for (; q < end; ++q) {
				if (*q == '(')
					++level;
				else if (*q == ')' && level-- == 0)
					break;
			}
			if (q >= end)
				return nullptr;
			r = q;
			continue;
		}
		if (*r == c)
			return r;
		r = skip_blanks_and_comments(r + 1, end);
	}
	return nullptr;
}

const char *find_matching_bracket(const char *p, const char *end, char open, char close) {
	int count = 0;
	for (const char *q = p + 1; q < end; ++q) {
		if (*q == open)
			++count;
		else if (*q == close && count-- == 0)
			return q;
	}
	return nullptr;
}

const char *find_line_end(const char *p, const char *end) {
	while (p < end && *p != '\r' && *p != '\n')
		++p;
	return p;
}

const char *skip_line_end(const char *p, const char *end) {
	if (p < end && *p == '\r' && p + 1 < end && p[1] == '\n')
		return p + 2;
	if (p < end && (*p == '\r' || *p == '\n'))
		return p + 1;
	return p;
}

bool differs_in_common_prefix(const char *a, const char *b) {
	if (!a || !b)
		return false;
	for (; *a && *b; ++a, ++b)
		if (*a != *b)
			return true;
	return false;
}

} // namespace vx::text
