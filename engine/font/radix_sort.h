#pragma once

#include <cstdint>

namespace vx {

// One record of RadixSort32: sorted by key, the value travels with it.
struct RadixRecord {
	uint32_t key;
	uint32_t value;

	bool operator==(const RadixRecord &) const = default;
};

// Sorts count records of a by their unsigned key, stably, using b (at least count records) as
// scratch: four byte passes, so the result is back in a, which is returned.
RadixRecord *RadixSort32(uint32_t count, RadixRecord *a, RadixRecord *b);

} // namespace vx
