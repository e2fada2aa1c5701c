/*
 * Fills a message pattern one argument at a time. The overloads for strings, numbers and pointers
 * turn their value into text and end in the C string overload, which rebuilds the whole text with
 * one placeholder replaced. Each call works on what the previous one left: "%2 %1" given a, then
 * b, becomes "%2 a", then "b a".
 */
#include "engine/foundation/format.h"

#include <cstring>

namespace vx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

format &format::arg(const string &value) { return arg(value.c_str()); }

format &format::arg(const char *value) {
	const char *text = text_.c_str();
	if (!text || !*text)
		return *this;

	// The lowest-numbered placeholder, the leftmost one on ties.
	const char *chosen = nullptr;
	const char *chosen_end = nullptr;
	int lowest = 0;
	for (const char *p = text; *p;) {
		if (p[0] == '%' && is_digit(p[1])) {
			const char *digits_end = nullptr;
			const int number = text::parse_int(p + 1, &digits_end);
			if (!chosen || number < lowest) {
				chosen = p;
				chosen_end = digits_end;
				lowest = number;
			}
			p = digits_end;
		} else {
			++p;
		}
	}
	if (!chosen)
		return *this;

	const size_t before = static_cast<size_t>(chosen - text);
	const size_t inserted = value ? std::strlen(value) : 0;
	const size_t after = std::strlen(chosen_end);
	const size_t length = before + inserted + after;
	if (length == 0) {
		text_.clear();
		return *this;
	}
	string result;
	// For "a%1b" and "xyz" the parts are 1, 3 and 1 bytes, so 6 are allocated with the terminator.
	// The result needs its own buffer because text and chosen_end still point into text_.
	if (!result.allocate(static_cast<uint32_t>(length + 1)))
		return *this;
	char *out = result.data();
	std::memcpy(out, text, before);
	// A null value has nothing to copy, and memcpy must not be given a null pointer even for zero
	// bytes.
	if (inserted)
		std::memcpy(out + before, value, inserted);
	std::memcpy(out + before + inserted, chosen_end, after + 1);
	text_ = static_cast<string &&>(result);
	return *this;
}

format &format::arg(uint64_t value) { return arg(to_string(static_cast<unsigned int>(value))); }
format &format::arg(unsigned int value) { return arg(to_string(value)); }
format &format::arg(int value) { return arg(to_string(value)); }
format &format::arg(uint8_t value) { return arg(to_string(value)); }
format &format::arg(uint16_t value) { return arg(to_string(value)); }
format &format::arg(float value) { return arg(to_string(value)); }
format &format::arg(const void *pointer) { return arg(to_string(pointer)); }

} // namespace vx
