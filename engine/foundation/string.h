#pragma once

#include <cstdint>

namespace vx {

struct DefaultHeapAllocator;
template <class T, class A> class vector;
template <class T> class array;
struct string_pair;

// UTF-8 text in one owned heap block, NUL-terminated, with a cached hash and a cached length.
// Name comparisons usually decide on the two cached words without touching the bytes.
// An empty string owns no block: its C text is then null, not "".
// The string holds no pointer into itself, so containers may move it bytewise.
class string {
public:
	string() = default;
	string(const char *text);
	string(const string &other);
	string(string &&other) noexcept;
	~string();

	string &operator=(const string &other);
	string &operator=(string &&other) noexcept;

	// The text becomes the bytes from begin up to end, or up to the NUL when end is null.
	void assign(const char *begin, const char *end = nullptr);
	// Makes sure a block of at least size bytes is owned; the contents are not kept.
	bool allocate(uint32_t size);
	void clear();

	string &operator+=(const string &other);
	string &append(const string &other);

	bool operator==(const string &other) const;
	bool operator!=(const string &other) const { return !(*this == other); }
	bool operator==(const char *text) const;
	bool operator!=(const char *text) const { return !(*this == text); }

	// Hash of the text (hash * 37 + signed byte); hash() caches it, get_hash() does not.
	uint32_t hash();
	uint32_t get_hash() const;
	// Byte length; length() caches it, size() does not.
	uint32_t length();
	uint32_t size() const;
	bool empty() const { return data_ == nullptr || data_[0] == 0; }

	// The C text: null when the string owns no block.
	const char *c_str() const { return data_; }
	// The C text, never null: "" when the string owns no block.
	const char *text() const { return data_ ? data_ : ""; }
	char *data() { return data_; }
	uint32_t capacity() const { return capacity_; }

	// Mode 0 compares bytes exactly, mode 1 ignores ASCII case.
	const char *find(const char *text, uint32_t start = 0, int mode = 0) const;
	bool starts_with(const char *prefix, bool ignore_case = false) const;
	bool ends_with(const char *suffix, bool ignore_case = false) const;

	string left(uint32_t count) const;
	// A negative count, or one past the end, means up to the end.
	string slice(uint32_t start, int count = -1) const;
	// ASCII case change in [start, end); end -1 means the length.
	string to_lower(int start = 0, int end = -1) const;
	string to_upper(int start = 0, int end = -1) const;
	string trim_left(char c) const;
	string trim_right(char c) const;
	string remove_char(char c) const;

	bool replace_first(const char *what, const char *with, int mode = 0);
	// The lists run in parallel and end at the first null entry of either; what texts are non-empty.
	bool replace_all(const char *const *what, const char *const *with, bool whole_words);
	bool replace_all(const char *what, const char *with, bool whole_words = false);

	// Splitting, joining and clean-up (engine/foundation/string_utils.h).
	// Appends the pieces between separators to out and returns its new size; with a quote
	// character, a separator inside quotes does not split and the quotes are removed.
	uint32_t split(const char *separator, vector<string, DefaultHeapAllocator> &out, char quote = 0) const;
	static string join(const vector<string, DefaultHeapAllocator> &items, const char *separator);
	// Removes every tab, CR and LF, then the leading and trailing spaces.
	void trim();
	// Parses "key:value,key:value"; both members of every pair are trimmed.
	void split_key_values(array<string_pair> &out) const;
	// Mode 0: CR LF becomes LF; mode 1: a lone LF becomes CR LF.
	void normalize_line_endings(int mode);

	// At most 4095 bytes of output.
	static string printf(const char *pattern, ...) __attribute__((format(__printf__, 1, 2)));

private:
	static constexpr uint32_t hash_valid = 1;
	static constexpr uint32_t length_valid = 2;

	void clear_caches() {
		cached_hash_ = 0;
		flags_ = 0;
	}
	void adopt(char *block, uint32_t capacity);
	uint32_t other_length(const string &other) const;

	uint32_t capacity_ = 0;
	char *data_ = nullptr;
	uint32_t cached_hash_ = 0;
	uint32_t flags_ = 0;
};

string operator+(const string &a, const string &b);

// A C text that may be null, as string::text() gives its own: "" for null.
inline const char *text_or_empty(const char *text) { return text ? text : ""; }

// The text of a number, pointer or C text; other areas add overloads for their own types.
string to_string(uint8_t value);
string to_string(uint16_t value);
string to_string(int value);
string to_string(unsigned int value);
string to_string(float value);
string to_string(const void *pointer);
string to_string(const char *text);

namespace text {

// Optional '-' and decimal digits, no overflow check; end receives the position after the digits.
int parse_int(const char *text, const char **end = nullptr);
// Decimal number with optional fraction and signed exponent ("1.5e+2"), in float arithmetic.
float parse_float(const char *begin, const char *end = nullptr, bool allow_comma = false);

} // namespace text
} // namespace vx
