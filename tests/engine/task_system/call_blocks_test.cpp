// The memory of queued calls: blocks of every size are usable and aligned, freed blocks are kept
// for reuse up to the limit, and blocks made on one thread and freed on another travel intact.

#include "engine/task_system/call_blocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

namespace blocks = vx::call_blocks;

// Sizes around the edges of the kept classes and past the largest one.
constexpr size_t sizes[] = {0, 1, 8, 127, 128, 129, 700, 1024, 4095, 4096, 4097, 100000};

TEST(CallBlocks, EveryBlockIsAlignedAndHoldsItsBytes) {
	std::vector<void *> made;
	for (size_t bytes : sizes) {
		auto *block = static_cast<unsigned char *>(blocks::Allocate(bytes));
		ASSERT_NE(block, nullptr) << bytes;
		EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u) << bytes;
		std::memset(block, int(bytes & 0xFF), bytes);
		made.push_back(block);
	}
	// No block overlaps another: each still holds its own pattern.
	for (size_t i = 0; i < made.size(); ++i) {
		const auto *block = static_cast<const unsigned char *>(made[i]);
		for (size_t at = 0; at < sizes[i]; ++at)
			ASSERT_EQ(block[at], sizes[i] & 0xFF) << sizes[i] << " at " << at;
	}
	for (void *block : made)
		blocks::Free(block);
	blocks::Free(nullptr);
}

TEST(CallBlocks, AFreedBlockIsReusedForTheSameSizeAndLargeOnesAreNotKept) {
	void *first = blocks::Allocate(700);
	const size_t kept = blocks::GetKeptBytes();
	blocks::Free(first);
	EXPECT_GT(blocks::GetKeptBytes(), kept);
	void *second = blocks::Allocate(650); // the same class of size
	EXPECT_EQ(second, first);
	EXPECT_EQ(blocks::GetKeptBytes(), kept);
	blocks::Free(second);

	const size_t before_large = blocks::GetKeptBytes();
	blocks::Free(blocks::Allocate(blocks::block_limit + 1));
	EXPECT_EQ(blocks::GetKeptBytes(), before_large);
}

TEST(CallBlocks, WhatIsKeptStaysUnderTheLimit) {
	const size_t kept_before = blocks::GetKeptBytes(); // of other sizes, by the tests before
	std::vector<void *> made;
	const size_t count = blocks::kept_limit / 4096 + 100;
	for (size_t i = 0; i < count; ++i)
		made.push_back(blocks::Allocate(4000));
	for (void *block : made)
		blocks::Free(block);
	const size_t kept = blocks::GetKeptBytes();
	EXPECT_LE(kept, blocks::kept_limit);
	EXPECT_GT(kept, blocks::kept_limit / 2);
	// Taken again, all of them: the kept ones first.
	made.clear();
	for (size_t i = 0; i < count; ++i)
		made.push_back(blocks::Allocate(4000));
	EXPECT_LE(blocks::GetKeptBytes(), kept_before);
	for (void *block : made)
		blocks::Free(block);
}

// A producer fills blocks that a consumer checks and frees, as a worker frees the calls it ran,
// while the producer reuses what the consumer gave back.
TEST(CallBlocks, BlocksMadeOnOneThreadAndFreedOnAnotherTravelIntact) {
	constexpr int rounds = 20000;
	std::vector<std::atomic<unsigned char *>> slots(64);
	for (auto &slot : slots)
		slot = nullptr;
	std::atomic<int> bad{0};
	std::thread consumer([&] {
		int taken = 0;
		for (size_t at = 0; taken < rounds; at = (at + 1) % slots.size()) {
			unsigned char *block = slots[at].exchange(nullptr);
			if (!block)
				continue;
			const size_t bytes = size_t(block[0]) * 40 + 1;
			for (size_t i = 1; i < bytes; ++i)
				if (block[i] != block[0])
					++bad;
			blocks::Free(block);
			++taken;
		}
	});
	for (int made = 0, at = 0; made < rounds; at = (at + 1) % int(slots.size())) {
		if (slots[at].load())
			continue;
		const auto seed = static_cast<unsigned char>(made % 200 + 1);
		const size_t bytes = size_t(seed) * 40 + 1; // 41 bytes to 8,001: every class and past them
		auto *block = static_cast<unsigned char *>(blocks::Allocate(bytes));
		if (!block)
			std::abort();
		std::memset(block, seed, bytes);
		slots[at] = block;
		++made;
	}
	consumer.join();
	EXPECT_EQ(bad.load(), 0);
	EXPECT_LE(blocks::GetKeptBytes(), blocks::kept_limit);
}

} // namespace
