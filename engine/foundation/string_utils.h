#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"

#include <cstddef>
#include <cstdint>

namespace vx {

// One entry of a "key:value,key:value" list.
struct string_pair {
	string first;
	string second;
};

// A copy with its line endings converted (see string::normalize_line_endings).
string normalize_line_endings(const string &text, int mode);

// "999B", "1.5KB", "2.5MB" (decimal units, one decimal).
string FormatMemorySize(uint64_t bytes);
inline uint64_t MBToBytes(uint64_t megabytes) { return megabytes << 20; }

uint32_t count_bits(uint32_t value);

int mem_compare(const void *a, const void *b, size_t count);
void *mem_copy(void *destination, const void *source, size_t count);
void *mem_set(void *destination, int value, size_t count);

} // namespace vx
