#pragma once

// Scanning helpers for the hand-written parsers. Each works on a range [begin, end) inside one
// NUL-terminated text and returns a position in the same text. Comments are "//" to the end of
// the line and "/*" to "*/".
namespace vx::text {

// First byte that is neither white space nor inside a comment, or the end.
const char *skip_blanks_and_comments(const char *begin, const char *end);
// The byte that ends the token starting at begin: white space or one of "()*+,/:;<=>, and '-'
// unless allow_minus.
const char *find_token_end(const char *begin, const char *end, bool allow_minus);
const char *skip_token(const char *begin, const char *end, bool allow_minus);
// First significant c; with skip_groups, parenthesised groups are stepped over. Null when absent.
const char *find_char_skipping_groups(const char *begin, const char *end, char c, bool skip_groups);
// The close character matching the open character at position, or null.
const char *find_matching_bracket(const char *position, const char *end, char open, char close);
// First CR or LF, or the end.
const char *find_line_end(const char *begin, const char *end);
// Behind one CR LF, LF or CR at position; position itself when there is none.
const char *skip_line_end(const char *position, const char *end);
// True when the texts differ before either ends (a prefix does not differ).
bool differs_in_common_prefix(const char *a, const char *b);

} // namespace vx::text
