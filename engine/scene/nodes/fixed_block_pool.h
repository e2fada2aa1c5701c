#pragma once

#include "engine/foundation/critical_section.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace vx {

// A locked allocator of equal-sized chunks, 4096 to a block. Allocation never touches the heap
// while the current block has room; a block goes back to the heap once it is empty and not the
// current one. A request larger than the chunk size answers null.
class fixed_block_pool {
public:
	static constexpr uint32_t chunks_per_block = 4096;

	explicit fixed_block_pool(size_t chunk_size);
	// Frees every block; objects still alive are not destroyed.
	~fixed_block_pool();
	fixed_block_pool(const fixed_block_pool &) = delete;
	fixed_block_pool &operator=(const fixed_block_pool &) = delete;

	void *Allocate(size_t size);
	// A pointer outside every block is ignored.
	void Free(void *pointer);

	size_t GetChunkSize() const { return chunk_size; }
	uint32_t GetBlockCount();

private:
	struct block {
		char *chunks;
		uint16_t head;  // the first free chunk; chunks_per_block when full
		uint16_t count; // chunks in use
		// Chunks from here on were never handed out: each stands linked to the next without being
		// written, so that a new block touches its memory only as its chunks are used.
		uint16_t fresh;
	};

	block *NewBlock();
	void DeleteBlock(block *b);
	bool Contains(const block *b, const void *pointer) const;
	block *Find(const void *pointer) const;

	const size_t chunk_size;
	critical_section lock;
	std::vector<block *> blocks;
	// The blocks by the address of their chunks, so that a free finds its block without a walk.
	std::map<const char *, block *> by_address;
	block *current = nullptr;
};

} // namespace vx
