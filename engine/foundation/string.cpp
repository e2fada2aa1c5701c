/*
 * Stores text in one owned heap block and builds, compares, searches, cuts and rewrites it, and
 * converts between numbers and text. The low two bits of flags_ tell whether the cached hash and
 * length hold; the other bits carry the length. Edits that carry text over to a new block fill it
 * first and then hand it to adopt, which frees the old one. Code that changes bytes must also
 * reset or rewrite the caches, which length() and hash() fill and const methods only read.
 */
#include "engine/foundation/string.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx {

namespace {

// Lengths from 2^30 bytes up do not fit the cache word.
constexpr uint32_t max_cached_length = 1u << 30;

// Null and empty text both hash to 0. Bytes from 0x80 up count as negative, and the sum wraps
// modulo 2^32. For "ab": 97 * 37 + 98 = 3687.
uint32_t hash_bytes(const char *text) {
	uint32_t hash = 0;
	if (text)
		for (const char *p = text; *p; ++p)
			hash = hash * 37u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
	return hash;
}

uint32_t text_length(const char *text) { return text ? static_cast<uint32_t>(std::strlen(text)) : 0; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Nothing is compared for n == 0, so either side may then be null.
bool bytes_equal(const char *a, const char *b, uint32_t n, bool ignore_case) {
	if (n == 0)
		return true;
	if (!ignore_case)
		return std::memcmp(a, b, n) == 0;
	for (uint32_t i = 0; i < n; ++i)
		if (lower_ascii(a[i]) != lower_ascii(b[i]))
			return false;
	return true;
}

bool is_word_byte(char c) {
	return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The explicit end means the source needs no terminator after count bytes. With count 0, begin is
// not used and may be null.
string from_range(const char *begin, uint32_t count) {
	string result;
	if (count)
		result.assign(begin, begin + count);
	return result;
}

} // namespace

string::string(const char *text) { assign(text); }

string::string(const string &other) { assign(other.data_); }

// Takes over the block and its caches; other must drop its pointer, or both destructors would free
// the same block.
string::string(string &&other) noexcept
    : capacity_(other.capacity_), data_(other.data_), cached_hash_(other.cached_hash_), flags_(other.flags_) {
	other.capacity_ = 0;
	other.data_ = nullptr;
	other.clear_caches();
}

string::~string() { std::free(data_); }

void string::clear() {
	std::free(data_);
	data_ = nullptr;
	capacity_ = 0;
	clear_caches();
}

// Takes ownership of a malloc'ed block and frees the old one, so the caller must be done reading
// the old text. The caches stay as they are: each caller resets them.
void string::adopt(char *block, uint32_t capacity) {
	std::free(data_);
	data_ = block;
	capacity_ = block ? capacity : 0;
}

uint32_t string::other_length(const string &other) const {
	if (!other.data_)
		return 0;
	return (other.flags_ & length_valid) ? other.flags_ >> 2 : text_length(other.data_);
}

void string::assign(const char *begin, const char *end) {
	if (begin == data_)
		return;
	// An end before begin counts as an empty range.
	const uint32_t length = !begin        ? 0
	                        : !end        ? text_length(begin)
	                        : end > begin ? static_cast<uint32_t>(end - begin)
	                                      : 0;
	// An empty range releases the block, so assigning "" leaves c_str() null.
	if (length == 0) {
		clear();
		return;
	}
	// The extra byte is the terminator. A new block has 7 spare bytes: "hello" asks for 13, and
	// later texts of up to 12 bytes reuse it.
	if (length + 1 > capacity_) {
		// The source may lie inside the old block (a slice of this string): copy before freeing.
		char *block = static_cast<char *>(std::malloc(length + 8));
		if (!block) {
			clear();
			return;
		}
		std::memcpy(block, begin, length);
		adopt(block, length + 8);
	} else {
		// memmove, because begin may point further along in this same block and overlap.
		std::memmove(data_, begin, length);
	}
	data_[length] = 0;
	clear_caches();
}

string &string::operator=(const string &other) {
	if (this == &other)
		return *this;
	if (!other.data_) {
		clear();
		return *this;
	}
	assign(other.data_, other.data_ + other_length(other));
	// Equal bytes make the cached hash and length valid here too. After a failed malloc, or when
	// other's block holds empty text, data_ is null and the caches stay cleared.
	if (data_) {
		cached_hash_ = other.cached_hash_;
		flags_ = other.flags_;
	}
	return *this;
}

string &string::operator=(string &&other) noexcept {
	if (this != &other) {
		std::free(data_);
		capacity_ = other.capacity_;
		data_ = other.data_;
		cached_hash_ = other.cached_hash_;
		flags_ = other.flags_;
		other.capacity_ = 0;
		other.data_ = nullptr;
		other.clear_caches();
	}
	return *this;
}

// Fill the block before calling length() or hash(): writing through data() does not reset a value
// they have cached.
bool string::allocate(uint32_t size) {
	// The caller writes new contents into the block: the caches no longer describe it.
	clear_caches();
	// The block is kept if it exceeds size by 1 to 1023 bytes: with capacity 2000, a request for
	// 1000 keeps it, one for 900 replaces it.
	if (size < capacity_ && capacity_ - size <= 1023)
		return true;
	adopt(nullptr, 0);
	if (size == 0)
		return true;
	char *block = static_cast<char *>(std::malloc(size));
	if (!block)
		return false;
	// A fresh block reads as the empty text until the caller fills it.
	block[0] = 0;
	adopt(block, size);
	return true;
}

string &string::operator+=(const string &other) {
	if (!data_) {
		if (!other.data_)
			clear();
		else
			*this = other;
		return *this;
	}
	// Both lengths are taken before any byte is written, so appending a string to itself works.
	const uint32_t added = other_length(other);
	const uint32_t own = length();
	if (own + added + 1 <= capacity_) {
		if (added)
			std::memcpy(data_ + own, other.data_, added);
		data_[own + added] = 0;
	} else {
		// The 65 is the terminator plus 64 spare bytes for later appends: own 10 and added 5 give
		// a block of 80. If malloc fails, the text stays as it was.
		const uint32_t size = own + added + 65;
		char *block = static_cast<char *>(std::malloc(size));
		if (!block)
			return *this;
		std::memcpy(block, data_, own);
		std::memcpy(block + own, other.data_, added);
		block[own + added] = 0;
		adopt(block, size);
	}
	clear_caches();
	return *this;
}

string &string::append(const string &other) { return *this += string(other); }

string operator+(const string &a, const string &b) {
	string result(a);
	result += b;
	return result;
}

// A null other equals only a string without a block. Different hashes settle the result, but equal
// ones do not: "az" and "bU" both give 3711, so the bytes must decide.
bool string::operator==(const string &other) const {
	if (!other.data_)
		return !data_;
	const uint32_t other_hash = other.get_hash();
	if (other_hash != 0 && get_hash() != other_hash)
		return false;
	if (data_ == other.data_)
		return true;
	if (!data_)
		return false;
	return std::strcmp(data_, other.data_) == 0;
}

bool string::operator==(const char *text) const {
	if (!text)
		return !data_;
	if (text == data_)
		return true;
	if (!data_)
		return false;
	return std::strcmp(data_, text) == 0;
}

uint32_t string::hash() {
	if (!(flags_ & hash_valid)) {
		cached_hash_ = hash_bytes(data_);
		flags_ |= hash_valid;
	}
	return cached_hash_;
}

uint32_t string::get_hash() const { return (flags_ & hash_valid) ? cached_hash_ : hash_bytes(data_); }

// The length sits above the two validity bits: 5 bytes with a valid hash are stored as (5 << 2) |
// 2 | 1 = 23. Texts too long for the word are counted at every call.
uint32_t string::length() {
	if (flags_ & length_valid)
		return flags_ >> 2;
	const uint32_t count = text_length(data_);
	if (count < max_cached_length)
		flags_ = (flags_ & hash_valid) | length_valid | (count << 2);
	return count;
}

uint32_t string::size() const { return (flags_ & length_valid) ? flags_ >> 2 : text_length(data_); }

// The result points into the block and is valid only while that block lives. An empty or null text
// matches at start in any mode, unless start is past the end.
const char *string::find(const char *text, uint32_t start, int mode) const {
	const uint32_t needle = text_length(text);
	const uint32_t own = size();
	if (own < needle)
		return nullptr;
	if (needle > 0 && mode != 0 && mode != 1)
		return nullptr;
	// The 64-bit index keeps j + needle from wrapping for a start near 2^32. In "hello", "lo"
	// matches at j = 3, the last position tried.
	for (uint64_t j = start; j + needle <= own; ++j)
		if (bytes_equal(data_ + j, text, needle, mode == 1))
			return data_ + j;
	return nullptr;
}

bool string::starts_with(const char *prefix, bool ignore_case) const {
	const uint32_t count = text_length(prefix);
	if (!data_ || size() < count)
		return false;
	if (count == 0)
		return prefix == nullptr;
	return bytes_equal(data_, prefix, count, ignore_case);
}

bool string::ends_with(const char *suffix, bool ignore_case) const {
	const uint32_t count = text_length(suffix);
	const uint32_t own = size();
	if (!data_ || own < count)
		return false;
	if (count == 0)
		return suffix == nullptr;
	return bytes_equal(data_ + own - count, suffix, count, ignore_case);
}

string string::left(uint32_t count) const {
	const uint32_t own = size();
	return from_range(data_, count < own ? count : own);
}

// Clamping start first keeps rest from wrapping below zero. For "hello", slice(1, 3) gives "ell"
// and slice(3, 10) gives "lo".
string string::slice(uint32_t start, int count) const {
	const uint32_t own = size();
	if (start > own)
		start = own;
	const uint32_t rest = own - start;
	const uint32_t taken = (count < 0 || static_cast<uint32_t>(count) > rest) ? rest : static_cast<uint32_t>(count);
	return from_range(data_ + start, taken);
}

namespace {

// A copy with f applied to the bytes of [start, end); the range is clamped to the text.
template <typename F> string map_range(const string &source, int start, int end, F f) {
	// A fresh copy has empty caches and size() does not fill them, so writing through data()
	// leaves nothing stale. If the copy fails, its size is 0 and the loop does not run.
	string result(source);
	const int own = static_cast<int>(result.size());
	if (end < 0 || end > own)
		end = own;
	if (start < 0)
		start = 0;
	char *text = result.data();
	for (int i = start; i < end; ++i)
		text[i] = f(text[i]);
	return result;
}

} // namespace

string string::to_lower(int start, int end) const { return map_range(*this, start, end, lower_ascii); }

string string::to_upper(int start, int end) const { return map_range(*this, start, end, upper_ascii); }

string string::trim_left(char c) const {
	if (!data_)
		return string();
	const char *p = data_;
	// The terminator test ends the walk when the text is made of c alone, and keeps c == 0 from
	// running past the end.
	while (*p && *p == c)
		++p;
	return string(p);
}

string string::trim_right(char c) const {
	const uint32_t own = size();
	uint32_t kept = own;
	while (kept > 0 && data_[kept - 1] == c)
		--kept;
	return from_range(data_, kept);
}

string string::remove_char(char c) const {
	if (!data_ || !std::strchr(data_, c) || c == 0)
		return *this;
	const uint32_t own = size();
	char *block = static_cast<char *>(std::malloc(own + 1));
	if (!block)
		return string();
	uint32_t count = 0;
	for (const char *p = data_; *p; ++p)
		if (*p != c)
			block[count++] = *p;
	block[count] = 0;
	string result(block);
	std::free(block);
	return result;
}

// An empty or null what is found at position 0, so with is put in front of the text. The old block
// is freed last, so with may point into it.
bool string::replace_first(const char *what, const char *with, int mode) {
	if (!data_)
		return false;
	const char *found = find(what, 0, mode);
	if (!found)
		return false;
	const uint32_t own = size();
	const uint32_t what_length = text_length(what);
	const uint32_t with_length = text_length(with);
	const uint32_t before = static_cast<uint32_t>(found - data_);
	// Turning "-" into "::" in "a-b" needs 3 - 1 + 2 + 1 = 5 bytes; the last copy moves 2 of them,
	// "b" and the terminator.
	const uint32_t size = own - what_length + with_length + 1;
	char *block = static_cast<char *>(std::malloc(size));
	if (!block)
		return false;
	std::memcpy(block, data_, before);
	if (with_length)
		std::memcpy(block + before, with, with_length);
	std::memcpy(block + before + with_length, found + what_length, own - before - what_length + 1);
	adopt(block, size);
	clear_caches();
	return true;
}

namespace {

struct replacement {
	const char *what;
	const char *with;
	uint32_t what_length;
	uint32_t with_length;
};

// One scan over text; writes into out when given. Returns the new length and counts replacements.
uint32_t replace_scan(const char *text, uint32_t length, const replacement *pairs, uint32_t pair_count,
                      bool whole_words, char *out, uint32_t &replaced) {
	// replace_all runs this twice, first to measure and then to write, so no choice may depend on
	// out: the block is sized by the first pass.
	uint32_t written = 0;
	uint32_t i = 0;
	replaced = 0;
	while (i < length) {
		const replacement *match = nullptr;
		// The first pair in list order wins, even if a later one would match more text.
		for (uint32_t k = 0; k < pair_count && !match; ++k) {
			const replacement &pair = pairs[k];
			// An empty what would match everywhere without moving the scan on.
			if (pair.what_length > 0 && i + pair.what_length <= length &&
			    std::memcmp(text + i, pair.what, pair.what_length) == 0)
				match = &pair;
		}
		if (!match) {
			if (out)
				out[written] = text[i];
			++written;
			++i;
			continue;
		}
		const uint32_t after = i + match->what_length;
		// A match next to a word byte is copied unchanged and skipped whole. With "cat" in "concat
		// cat", the match at 3 follows "n" and stays, while the one at 7 is replaced.
		const bool rejected =
		    whole_words && ((i > 0 && is_word_byte(text[i - 1])) || (after < length && is_word_byte(text[after])));
		const char *source = rejected ? text + i : match->with;
		const uint32_t count = rejected ? match->what_length : match->with_length;
		if (out && count)
			std::memcpy(out + written, source, count);
		written += count;
		if (!rejected)
			++replaced;
		i = after;
	}
	return written;
}

} // namespace

bool string::replace_all(const char *const *what, const char *const *with, bool whole_words) {
	if (!data_ || !what || !with)
		return false;
	uint32_t pair_count = 0;
	while (what[pair_count] && with[pair_count])
		++pair_count;
	if (pair_count == 0)
		return false;
	replacement local[8];
	replacement *pairs =
	    pair_count <= 8 ? local : static_cast<replacement *>(std::malloc(sizeof(replacement) * pair_count));
	if (!pairs)
		return false;
	for (uint32_t k = 0; k < pair_count; ++k)
		pairs[k] = {what[k], with[k], text_length(what[k]), text_length(with[k])};

	bool result = false;
	const uint32_t own = size();
	uint32_t replaced = 0;
	const uint32_t new_length = replace_scan(data_, own, pairs, pair_count, whole_words, nullptr, replaced);
	if (replaced > 0) {
		char *block = static_cast<char *>(std::malloc(new_length + 1));
		if (block) {
			replace_scan(data_, own, pairs, pair_count, whole_words, block, replaced);
			block[new_length] = 0;
			// Deleting the whole text leaves a one-byte block, so c_str() then gives "" and not
			// null.
			adopt(block, new_length + 1);
			cached_hash_ = 0;
			flags_ = new_length < max_cached_length ? (length_valid | (new_length << 2)) : 0;
			result = true;
		}
	}
	if (pairs != local)
		std::free(pairs);
	return result;
}

bool string::replace_all(const char *what, const char *with, bool whole_words) {
	const char *whats[] = {what, nullptr};
	const char *withs[] = {with, nullptr};
	return replace_all(whats, withs, whole_words);
}

string string::printf(const char *pattern, ...) {
	char buffer[4096];
	va_list args;
	va_start(args, pattern);
	// Longer output is cut to fit the buffer and still terminated; written then holds the uncut
	// length, so only its sign is used.
	const int written = std::vsnprintf(buffer, sizeof(buffer), pattern, args);
	va_end(args);
	if (written < 0)
		return string();
	return string(buffer);
}

namespace {

// Numbers fit a small buffer; 64 bytes hold every float in "%.4f" (the largest needs 46).
string number_text(const char *pattern, ...) __attribute__((format(__printf__, 1, 2)));
string number_text(const char *pattern, ...) {
	char buffer[64];
	va_list args;
	va_start(args, pattern);
	const int written = std::vsnprintf(buffer, sizeof(buffer), pattern, args);
	va_end(args);
	return written < 0 ? string() : string(buffer);
}

} // namespace

string to_string(uint8_t value) { return number_text("%i", static_cast<int>(value)); }
string to_string(uint16_t value) { return number_text("%i", static_cast<int>(value)); }
string to_string(int value) { return number_text("%i", value); }
string to_string(unsigned int value) { return number_text("%u", value); }
string to_string(float value) { return number_text("%.4f", static_cast<double>(value)); }
// Zero-padded to 16 digits: 0xABC becomes "#0000000000000ABC".
string to_string(const void *pointer) { return number_text("#%016" PRIXPTR, reinterpret_cast<uintptr_t>(pointer)); }
string to_string(const char *text) { return string(text); }

namespace text {

// Spaces and '+' are not skipped: they end the number at once. "-42x" gives -42 with end at "x";
// text without digits gives 0.
int parse_int(const char *text, const char **end) {
	if (!text) {
		if (end)
			*end = text;
		return 0;
	}
	const char *p = text;
	const bool negative = *p == '-';
	if (negative)
		++p;
	// Unsigned arithmetic makes too many digits wrap instead of being undefined, and lets
	// "-2147483648" come out exactly.
	uint32_t value = 0;
	while (*p >= '0' && *p <= '9')
		value = value * 10u + static_cast<uint32_t>(*p++ - '0');
	if (end)
		*end = p;
	return static_cast<int>(negative ? 0u - value : value);
}

float parse_float(const char *begin, const char *end, bool allow_comma) {
	if (!begin)
		return 0.0f;
	if (!end)
		end = begin + std::strlen(begin);
	if (begin >= end)
		return 0.0f;

	const char *p = begin;
	float sign = 1.0f;
	if (*p == '-') {
		sign = -1.0f;
		if (++p == end)
			return -0.0f;
	}

	auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
	enum class next_part { none, fraction, exponent } next = next_part::none;
	float integer = 0.0f;
	while (p < end) {
		const char c = *p;
		if (c == '.' || (allow_comma && c == ',')) {
			++p;
			next = next_part::fraction;
			break;
		}
		if (c == 'e') {
			++p;
			next = next_part::exponent;
			break;
		}
		if (!is_digit(c))
			return integer * sign;
		integer = integer * 10.0f + static_cast<float>(c - '0');
		++p;
	}
	if (next == next_part::none)
		return integer * sign;

	float fraction = 0.0f;
	float divisor = 1.0f;
	if (next == next_part::fraction) {
		while (p < end) {
			const char c = *p;
			if (c == 'e') {
				++p;
				next = next_part::exponent;
				break;
			}
			if (!is_digit(c))
				break;
			fraction = fraction * 10.0f + static_cast<float>(c - '0');
			divisor *= 10.0f;
			++p;
		}
	}
	// For "-2.25", fraction is 25 and divisor 100, so (0.25 + 2) * -1 = -2.25.
	const float value = (fraction / divisor + integer) * sign;
	if (next != next_part::exponent || p == end)
		return value;

	const bool negative_exponent = *p == '-';
	if (++p == end)
		return value;
	uint32_t count = 0;
	while (p < end && is_digit(*p))
		count = count * 10u + static_cast<uint32_t>(*p++ - '0');
	// Ten to the 39th is beyond the float range, so the loop ends after at most 39 steps, however
	// large count is.
	float power = 1.0f;
	// Stop once the power is infinite: more steps cannot change it.
	for (uint32_t i = 0; i < count && !std::isinf(power); ++i)
		power *= 10.0f;
	return negative_exponent ? value / power : value * power;
}

} // namespace text
} // namespace vx
