#pragma once

#include "engine/foundation/string.h"

#include <cstdint>

namespace vx {

// A message pattern with numbered placeholders "%1", "%2"...: each arg() replaces the
// lowest-numbered placeholder still in the text (the leftmost on ties) with the argument's text.
//   vx::string text = vx::format("Cannot load texture '%1'").arg(path);
class format {
public:
	format(const char *pattern) : text_(pattern) {}

	format &arg(const string &value);
	format &arg(const char *value);
	// Only the low 32 bits are printed.
	format &arg(uint64_t value);
	format &arg(unsigned int value);
	format &arg(int value);
	format &arg(uint8_t value);
	format &arg(uint16_t value);
	format &arg(float value);
	format &arg(const void *pointer);

	// Any other type with a vx::to_string overload.
	template <typename T> format &arg(const T &value) { return arg(string(to_string(value))); }

	operator string() const { return text_; }
	// Null when the text is empty.
	const char *c_str() const { return text_.c_str(); }

private:
	string text_;
};

} // namespace vx
