/*
 * Splits, joins and cleans up strings, and adds memory-size text, a bit count and thin wrappers
 * for C memory functions. Key-value parsing builds on the rest: it splits at commas, splits each
 * piece at colons and trims both halves. Trimming in turn normalizes line endings, deletes control
 * bytes through replace_all and then cuts the outer spaces.
 */
#include "engine/foundation/string_utils.h"

#include <cstdlib>
#include <cstring>

namespace vx {

namespace {

uint32_t text_length(const char *text) { return text ? static_cast<uint32_t>(std::strlen(text)) : 0; }

} // namespace

// Adjacent separators give an empty piece, but one at the very end gives none: "a,,b," splits into
// "a", "" and "b".
uint32_t string::split(const char *separator, vector<string, DefaultHeapAllocator> &out, char quote) const {
	if (!data_)
		return 0;
	// An empty separator would match at every byte without moving on: the text stays whole.
	const uint32_t separator_length = text_length(separator);
	auto find_separator = [&](const char *from) {
		if (separator_length == 0)
			return from + std::strlen(from);
		for (; *from; ++from)
			if (std::strncmp(from, separator, separator_length) == 0)
				return from;
		return from;
	};

	const char *current = data_;
	while (*current) {
		const char *match;
		// A quote protects separators only at the start of a piece. The search resumes at the
		// closing quote; without one, the rest of the text is a single piece.
		if (quote && *current == quote) {
			const char *closing = std::strchr(current + 1, quote);
			match = closing ? find_separator(closing) : current + std::strlen(current);
		} else {
			match = find_separator(current);
		}
		string piece;
		if (match > current)
			piece.assign(current, match);
		if (quote)
			piece = piece.remove_char(quote);
		out.push_back(piece);
		if (!*match)
			break;
		current = match + separator_length;
	}
	return out.size();
}

string string::join(const vector<string, DefaultHeapAllocator> &items, const char *separator) {
	if (items.size() == 0)
		return string();
	string result(items[0]);
	const string glue(separator);
	for (uint32_t i = 1; i < items.size(); ++i) {
		result += glue;
		result += items[i];
	}
	return result;
}

void string::trim() {
	if (!data_)
		return;
	normalize_line_endings(0);
	static const char *const what[] = {"\t", "\r", "\n", nullptr};
	static const char *const with[] = {"", "", "", nullptr};
	// Deletes these bytes wherever they stand, while inner spaces stay: " a\tb " ends as "ab".
	replace_all(what, with, false);
	*this = trim_left(' ').trim_right(' ');
}

void string::split_key_values(array<string_pair> &out) const {
	vector<string, DefaultHeapAllocator> pieces;
	split(",", pieces);
	// Exactly one pair per piece: a larger array would keep stale pairs behind the new ones.
	if (!out.resize(pieces.size()))
		return;
	for (uint32_t i = 0; i < pieces.size(); ++i) {
		vector<string, DefaultHeapAllocator> parts;
		string_pair &pair = out[i];
		// Only exactly two parts make a pair: "a:b:c" has three, so it goes whole into first and
		// second is emptied.
		if (pieces[i].split(":", parts) == 2) {
			pair.first = parts[0];
			pair.second = parts[1];
		} else {
			pair.first = pieces[i];
			pair.second.clear();
		}
		pair.first.trim();
		pair.second.trim();
	}
}

void string::normalize_line_endings(int mode) {
	clear_caches();
	if (!data_ || (mode != 0 && mode != 1))
		return;
	const uint32_t own = size();
	uint32_t changes = 0;
	for (uint32_t i = 0; i < own; ++i) {
		// At the last byte, data_[i + 1] reads the terminator. These tests must match those of the
		// writing loop, which fills a block sized from them: "a\r\nb" has 1 change and shrinks
		// from 4 to 3.
		if (mode == 0 && data_[i] == '\r' && data_[i + 1] == '\n')
			++changes;
		else if (mode == 1 && data_[i] == '\n' && i > 0 && data_[i - 1] != '\r')
			++changes;
	}
	const uint32_t new_length = mode == 0 ? own - changes : own + changes;
	char *block = static_cast<char *>(std::malloc(new_length + 1));
	if (!block)
		return;
	uint32_t written = 0;
	for (uint32_t i = 0; i < own; ++i) {
		if (mode == 0 && data_[i] == '\r' && data_[i + 1] == '\n')
			continue;
		if (mode == 1 && data_[i] == '\n' && i > 0 && data_[i - 1] != '\r')
			block[written++] = '\r';
		block[written++] = data_[i];
	}
	block[written] = 0;
	adopt(block, new_length + 1);
}

string normalize_line_endings(const string &text, int mode) {
	string result(text);
	result.normalize_line_endings(mode);
	return result;
}

// The unit is chosen before rounding, so 999999 shows as "1000.0KB". Megabytes are the largest
// unit.
string FormatMemorySize(uint64_t bytes) {
	if (bytes < 1000)
		return string::printf("%dB", static_cast<int>(static_cast<uint32_t>(bytes)));
	const float value = static_cast<float>(bytes);
	if (bytes < 1000000)
		return string::printf("%.01fKB", static_cast<double>(value * 0.001f));
	return string::printf("%.01fMB", static_cast<double>(value * 0.000001f));
}

uint32_t count_bits(uint32_t value) { return static_cast<uint32_t>(__builtin_popcount(value)); }

int mem_compare(const void *a, const void *b, size_t count) { return std::memcmp(a, b, count); }
// As with memcpy, the two ranges must not overlap.
void *mem_copy(void *destination, const void *source, size_t count) { return std::memcpy(destination, source, count); }
void *mem_set(void *destination, int value, size_t count) { return std::memset(destination, value, count); }

} // namespace vx
