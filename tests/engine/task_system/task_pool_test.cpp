#include "engine/task_system/task_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

// Every block handed out and not yet given back is apart from every other, and each keeps what
// is written into it: blocks allocated in waves of many magazines, released in a shuffled order
// and on another thread, come back into use without overlapping.
TEST(TaskPool, BlocksInUseNeverOverlapAcrossWavesAndThreads) {
	struct request {
		size_t size;
		void *block;
	};
	const size_t sizes[] = {8, 48, 64, 65, 100, 128, 129, 4096};
	uint32_t seed = 12345;
	auto next = [&seed] {
		seed = seed * 1664525u + 1013904223u;
		return seed >> 8;
	};
	for (int wave = 0; wave < 6; ++wave) {
		std::vector<request> live;
		const int count = 500 + 700 * wave;
		for (int i = 0; i < count; ++i) {
			const size_t size = sizes[next() % std::size(sizes)];
			void *block = vx::task_pool_alloc(size);
			ASSERT_NE(block, nullptr);
			std::memset(block, i & 0xff, size);
			live.push_back({size, block});
		}
		// No two blocks in use share a byte.
		std::vector<std::pair<uintptr_t, uintptr_t>> spans;
		for (const request &r : live)
			spans.push_back({reinterpret_cast<uintptr_t>(r.block), reinterpret_cast<uintptr_t>(r.block) + r.size});
		std::sort(spans.begin(), spans.end());
		for (size_t i = 1; i < spans.size(); ++i)
			ASSERT_LE(spans[i - 1].second, spans[i].first) << "wave " << wave;
		for (size_t i = 0; i < live.size(); ++i) {
			const auto *bytes = static_cast<const unsigned char *>(live[i].block);
			ASSERT_EQ(bytes[0], i & 0xff);
			ASSERT_EQ(bytes[live[i].size - 1], i & 0xff);
		}
		for (size_t i = live.size(); i > 1; --i)
			std::swap(live[i - 1], live[next() % i]);
		// Odd waves are released on a thread of their own, which ends and hands its blocks back.
		auto release = [&live] {
			for (const request &r : live)
				vx::task_pool_free(r.block, r.size);
		};
		if (wave % 2)
			std::thread(release).join();
		else
			release();
	}
}

// One thread allocates, another releases, as a queuing thread and a worker do; then the roles
// swap. Every block is unique while in use and the pool keeps serving after both threads end.
TEST(TaskPool, ProducerAndReleaserThreadsTradeBlocks) {
	constexpr int rounds = 40;
	constexpr int per_round = 300;
	for (int turn = 0; turn < 2; ++turn) {
		std::vector<std::vector<void *>> handed(rounds);
		std::thread releaser;
		std::thread producer([&] {
			for (int r = 0; r < rounds; ++r)
				for (int i = 0; i < per_round; ++i) {
					void *block = vx::task_pool_alloc(turn ? 100 : 40);
					std::memset(block, r, turn ? 100 : 40);
					handed[r].push_back(block);
				}
		});
		producer.join();
		std::set<void *> distinct;
		for (const auto &round : handed)
			for (void *block : round)
				ASSERT_TRUE(distinct.insert(block).second);
		releaser = std::thread([&] {
			for (int r = 0; r < rounds; ++r)
				for (void *block : handed[r]) {
					ASSERT_EQ(*static_cast<unsigned char *>(block), r);
					vx::task_pool_free(block, turn ? 100 : 40);
				}
		});
		releaser.join();
	}
	void *after = vx::task_pool_alloc(64);
	ASSERT_NE(after, nullptr);
	vx::task_pool_free(after, 64);
	vx::task_pool_free(nullptr, 64);
}

} // namespace
