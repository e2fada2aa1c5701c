#include "engine/scene/nodes/fixed_block_pool.h"

#include "engine/scene/nodes/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace vx {
namespace {

TEST(FixedBlockPoolTest, OversizedRequestsAndStrangePointers) {
	fixed_block_pool pool(48);
	EXPECT_EQ(pool.Allocate(49), nullptr);
	void *chunk = pool.Allocate(48);
	ASSERT_NE(chunk, nullptr);
	int outside = 0;
	pool.Free(&outside); // ignored
	pool.Free(nullptr);
	pool.Free(chunk);
	EXPECT_EQ(pool.Allocate(1), chunk); // the freed chunk comes first
	pool.Free(chunk);
}

// The allocation that fills a block makes the next one at once; a block emptied while not current
// goes back to the heap.
TEST(FixedBlockPoolTest, BlocksComeAndGo) {
	fixed_block_pool pool(16);
	std::vector<void *> first;
	for (uint32_t i = 0; i < fixed_block_pool::chunks_per_block - 1; ++i)
		first.push_back(pool.Allocate(16));
	EXPECT_EQ(pool.GetBlockCount(), 1u);
	first.push_back(pool.Allocate(16));
	EXPECT_EQ(pool.GetBlockCount(), 2u);
	void *next = pool.Allocate(16);
	const std::set<void *> distinct(first.begin(), first.end());
	EXPECT_EQ(distinct.size(), first.size());
	EXPECT_EQ(distinct.count(next), 0u);
	for (void *chunk : first)
		pool.Free(chunk);
	EXPECT_EQ(pool.GetBlockCount(), 1u);
	pool.Free(next);
	EXPECT_EQ(pool.GetBlockCount(), 1u); // the current block stays
}

// Random allocations and frees within one block hand out chunks in the order of the plain free
// list (every chunk linked to the next at the start, a freed chunk put first), and no chunk in use
// is handed out again: each keeps the bytes written into it until it is freed.
TEST(FixedBlockPoolTest, ChunksComeInTheOrderOfTheFreeList) {
	constexpr size_t size = 24;
	fixed_block_pool pool(size);
	std::deque<uint32_t> free_list;
	for (uint32_t i = 0; i < fixed_block_pool::chunks_per_block; ++i)
		free_list.push_back(i);
	std::vector<char *> live;
	std::mt19937 random(7);
	char *base = nullptr;
	auto stamp = [](char *chunk, uintptr_t mark) {
		for (size_t i = 0; i < size; ++i)
			chunk[i] = char(mark * 31 + i);
	};
	auto stamped = [](const char *chunk, uintptr_t mark) {
		for (size_t i = 0; i < size; ++i)
			if (chunk[i] != char(mark * 31 + i))
				return false;
		return true;
	};
	for (int step = 0; step < 60000; ++step) {
		// Mostly allocations while few chunks are live, mostly frees near the block's end.
		const bool allocate =
		    live.empty() || (live.size() + 1 < fixed_block_pool::chunks_per_block && random() % 4096 >= live.size());
		if (allocate) {
			char *chunk = static_cast<char *>(pool.Allocate(size));
			ASSERT_NE(chunk, nullptr);
			if (!base)
				base = chunk;
			const uint32_t expected = free_list.front();
			free_list.pop_front();
			ASSERT_EQ(chunk, base + expected * size) << "step " << step;
			stamp(chunk, reinterpret_cast<uintptr_t>(chunk));
			live.push_back(chunk);
		} else {
			const size_t at = random() % live.size();
			char *chunk = live[at];
			ASSERT_TRUE(stamped(chunk, reinterpret_cast<uintptr_t>(chunk))) << "step " << step;
			live[at] = live.back();
			live.pop_back();
			pool.Free(chunk);
			free_list.push_front(uint32_t((chunk - base) / size));
		}
	}
	EXPECT_EQ(pool.GetBlockCount(), 1u);
	for (char *chunk : live)
		EXPECT_TRUE(stamped(chunk, reinterpret_cast<uintptr_t>(chunk)));
	for (char *chunk : live)
		pool.Free(chunk);
}

TEST(FixedBlockPoolTest, FourThreadsAtOnce) {
	fixed_block_pool pool(32);
	std::vector<std::thread> threads;
	std::vector<std::vector<void *>> taken(4);
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&, t] {
			for (int round = 0; round < 3; ++round) {
				for (int i = 0; i < 5000; ++i)
					taken[t].push_back(pool.Allocate(32));
				for (size_t i = 0; i < taken[t].size(); i += 2)
					pool.Free(taken[t][i]);
				std::vector<void *> kept;
				for (size_t i = 1; i < taken[t].size(); i += 2)
					kept.push_back(taken[t][i]);
				taken[t] = kept;
			}
		});
	for (std::thread &thread : threads)
		thread.join();
	std::set<void *> all;
	for (auto &list : taken)
		for (void *chunk : list) {
			ASSERT_NE(chunk, nullptr);
			EXPECT_TRUE(all.insert(chunk).second);
		}
	for (void *chunk : all)
		pool.Free(chunk);
	EXPECT_EQ(pool.GetBlockCount(), 1u);
}

// A class larger than a node cannot come from the node pool: new answers null and constructs
// nothing.
TEST(FixedBlockPoolTest, NodePoolRefusesLargerClasses) {
	static int constructed = 0;
	struct LargerNode : core::Node {
		LargerNode() { ++constructed; }
		char extra[64];
	};
	EXPECT_EQ(core::Node::GetPoolChunkSize(), sizeof(core::Node));
	EXPECT_EQ(new LargerNode, nullptr);
	EXPECT_EQ(constructed, 0);
	shared_ptr<core::Node> node(new core::Node("pooled"));
	EXPECT_NE(node.get(), nullptr);
}

// The rule a block's chunks are handed out by: each block keeps a stack of its free chunks, at
// first every chunk in address order; a free pushes, an allocation pops; a full current block gives
// way to the first listed block with room, else to a new one; an empty block that is not the
// current one goes back to the heap. The pool must give exactly these chunks.
class ChunkOrderModel {
public:
	explicit ChunkOrderModel(size_t chunk_size) : chunk_size(chunk_size) { current = NewBlock(); }

	// `answer` places a block made since the last call, which starts at its first chunk.
	void *Allocate(void *answer) {
		if (!current->chunks)
			current->chunks = static_cast<char *>(answer);
		char *chunk = current->chunks + size_t(current->free.back()) * chunk_size;
		current->free.pop_back();
		if (current->free.empty()) {
			auto room = std::find_if(blocks.begin(), blocks.end(), [](const auto &b) { return !b->free.empty(); });
			current = room != blocks.end() ? room->get() : NewBlock();
		}
		return chunk;
	}

	void Free(void *pointer) {
		char *p = static_cast<char *>(pointer);
		for (size_t i = 0; i < blocks.size(); ++i) {
			block &b = *blocks[i];
			if (!b.chunks || p < b.chunks || p >= b.chunks + chunk_size * fixed_block_pool::chunks_per_block)
				continue;
			b.free.push_back(uint16_t((p - b.chunks) / chunk_size));
			if (b.free.size() == fixed_block_pool::chunks_per_block && &b != current)
				blocks.erase(blocks.begin() + ptrdiff_t(i));
			return;
		}
	}

private:
	struct block {
		char *chunks = nullptr;
		std::vector<uint16_t> free;
	};

	block *NewBlock() {
		auto b = std::make_unique<block>();
		for (uint32_t i = fixed_block_pool::chunks_per_block; i-- > 0;)
			b->free.push_back(uint16_t(i));
		blocks.push_back(std::move(b));
		return blocks.back().get();
	}

	size_t chunk_size;
	std::vector<std::unique_ptr<block>> blocks;
	block *current;
};

// Random runs of allocations and frees that fill several blocks, drain them and fill them again.
TEST(FixedBlockPoolTest, ChunksComeInTheOrderOfAStackOfFreeChunksPerBlock) {
	for (const unsigned seed : {1u, 2u, 3u, 4u}) {
		SCOPED_TRACE(seed);
		std::mt19937 random(seed);
		const size_t chunk_size = 8 + 8 * (seed % 3);
		fixed_block_pool pool(chunk_size);
		ChunkOrderModel model(chunk_size);
		std::vector<void *> live;
		// Phases leaning towards growth and towards draining, in turn.
		for (const int grow_percent : {80, 30, 70, 10, 60}) {
			for (int step = 0; step < 6000; ++step) {
				if (live.empty() || int(random() % 100) < grow_percent) {
					void *chunk = pool.Allocate(chunk_size);
					ASSERT_EQ(chunk, model.Allocate(chunk));
					live.push_back(chunk);
				} else {
					const size_t at = random() % live.size();
					pool.Free(live[at]);
					model.Free(live[at]);
					live[at] = live.back();
					live.pop_back();
				}
			}
		}
		for (void *chunk : live)
			pool.Free(chunk);
	}
}

} // namespace
} // namespace vx
