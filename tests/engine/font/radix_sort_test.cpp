/*
 * Checks the radix sort against hand-written results and against std::stable_sort. Sorted makes
 * one call on a copy of its input with a scratch buffer of equal length; the tests compare whole
 * records, so the order of equal keys counts too.
 */
#include "engine/font/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vx {
namespace {

std::vector<RadixRecord> Sorted(std::vector<RadixRecord> records) {
	std::vector<RadixRecord> scratch(records.size());
	// The result has to end up in the first buffer, whose address is returned.
	EXPECT_EQ(RadixSort32(uint32_t(records.size()), records.data(), scratch.data()), records.data());
	return records;
}

TEST(RadixSort32, SortsByUnsignedKeyAndKeepsEqualKeysInInputOrder) {
	struct Case {
		const char *name;
		std::vector<RadixRecord> input, expected;
	};
	// 0x80000000 would come first if keys were signed. In "every byte counts" each nonzero key has
	// its bit in another byte, and a byte left out would keep that key ahead of 0.
	const Case cases[] = {
	    {"empty", {}, {}},
	    {"sign bit is a large key", {{5, 0}, {0x80000000u, 1}, {5, 2}}, {{5, 0}, {5, 2}, {0x80000000u, 1}}},
	    {"every byte counts",
	     {{0x01000000, 0}, {0x00010000, 1}, {0x00000100, 2}, {0x00000001, 3}, {0, 4}},
	     {{0, 4}, {0x00000001, 3}, {0x00000100, 2}, {0x00010000, 1}, {0x01000000, 0}}},
	    {"all equal", {{9, 3}, {9, 1}, {9, 2}}, {{9, 3}, {9, 1}, {9, 2}}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Sorted(c.input), c.expected);
	}
}

TEST(RadixSort32, CountZeroTouchesNeitherBuffer) {
	RadixRecord a{1, 2}, b{3, 4};
	EXPECT_EQ(RadixSort32(0, &a, &b), &a);
	EXPECT_EQ(a, (RadixRecord{1, 2}));
	EXPECT_EQ(b, (RadixRecord{3, 4}));
}

TEST(RadixSort32, AgreesWithAStableComparisonSort) {
	std::vector<RadixRecord> records;
	uint32_t seed = 1;
	// The key combines the top four and lowest two bits of seed, at most 64 different keys for
	// 5000 records. i in the second field tells equal keys apart.
	for (uint32_t i = 0; i < 5000; ++i) {
		seed = seed * 1664525u + 1013904223u;
		// Few distinct keys in the low bytes and some in the high ones, so that ties occur.
		records.push_back({(seed >> 28) | ((seed & 3u) << 24), i});
	}
	std::vector<RadixRecord> expected = records;
	std::stable_sort(expected.begin(), expected.end(),
	                 [](const RadixRecord &a, const RadixRecord &b) { return a.key < b.key; });
	EXPECT_EQ(Sorted(records), expected);
}

} // namespace
} // namespace vx
