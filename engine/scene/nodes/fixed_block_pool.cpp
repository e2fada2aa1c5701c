/*
 * Hands out fixed-size chunks from large blocks and takes them back in any order. Each block
 * combines a linked list of returned chunks with a boundary beyond which chunks are still
 * untouched. Allocation draws from the current block and picks or makes another as soon as that
 * one fills; freeing finds the block by address. One lock covers both operations, and the private
 * helpers rely on the caller holding it.
 */
#include "engine/scene/nodes/fixed_block_pool.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

namespace vx {

namespace {

// A free chunk keeps the index of the next free one in its first two bytes.
uint16_t ReadLink(const char *chunk) {
	uint16_t link;
	// Copying bytes avoids any alignment demand on the chunk, whose size may be odd.
	std::memcpy(&link, chunk, sizeof link);
	return link;
}
void WriteLink(char *chunk, uint16_t link) { std::memcpy(chunk, &link, sizeof link); }

} // namespace

// Two bytes is the least that can hold the link of a free chunk.
fixed_block_pool::fixed_block_pool(size_t chunk_size) : chunk_size(chunk_size < 2 ? 2 : chunk_size) {
	blocks.reserve(8);
	current = NewBlock();
	blocks.push_back(current);
}

fixed_block_pool::~fixed_block_pool() {
	for (block *b : blocks)
		DeleteBlock(b);
}

fixed_block_pool::block *fixed_block_pool::NewBlock() {
	auto *b = new block;
	b->chunks = static_cast<char *>(std::malloc(chunk_size * chunks_per_block));
	b->head = 0;
	b->count = 0;
	b->fresh = 0;
	// The block enters only the address map here; the caller must also add it to blocks.
	by_address.emplace(b->chunks, b);
	return b;
}

void fixed_block_pool::DeleteBlock(block *b) {
	by_address.erase(b->chunks);
	std::free(b->chunks);
	delete b;
}

bool fixed_block_pool::Contains(const block *b, const void *pointer) const {
	const char *p = static_cast<const char *>(pointer);
	return p >= b->chunks && p < b->chunks + chunk_size * chunks_per_block;
}

void *fixed_block_pool::Allocate(size_t size) {
	if (size > chunk_size)
		return nullptr;
	std::lock_guard<critical_section> guard(lock);
	char *chunk = current->chunks + size_t(current->head) * chunk_size;
	// When head equals fresh, the chunk was never used and holds no link to read. In a new block,
	// the first call returns chunk 0 and moves both to 1. If chunk 0 is freed, it stores link 1
	// and head becomes 0; the next call reads that link and head is 1 again.
	if (current->head == current->fresh)
		current->head = ++current->fresh;
	else
		current->head = ReadLink(chunk);
	++current->count;
	// The current block keeps a free chunk between calls.
	if (current->count == chunks_per_block) {
		current = nullptr;
		for (block *b : blocks) {
			if (b->count != chunks_per_block) {
				current = b;
				break;
			}
		}
		if (!current) {
			current = NewBlock();
			blocks.push_back(current);
		}
	}
	return chunk;
}

void fixed_block_pool::Free(void *pointer) {
	if (!pointer)
		return;
	std::lock_guard<critical_section> guard(lock);
	block *b = Find(pointer);
	if (!b)
		return;
	char *chunk = static_cast<char *>(pointer);
	WriteLink(chunk, b->head);
	// The pointer must be the start of a chunk: with 48-byte chunks, an offset of 96 gives index
	// 2.
	b->head = uint16_t((chunk - b->chunks) / chunk_size);
	--b->count;
	// The current block is kept even when empty, because Allocate uses it without checking for
	// null.
	if (b->count == 0 && b != current) {
		for (size_t i = 0; i < blocks.size(); ++i)
			if (blocks[i] == b) {
				blocks.erase(blocks.begin() + ptrdiff_t(i));
				break;
			}
		DeleteBlock(b);
		// With the initial capacity of 8, one remaining block triggers the shrink (3 < 4), while
		// two do not (4 < 4 is false).
		if (blocks.size() + 2 < blocks.capacity() / 2)
			blocks.shrink_to_fit();
	}
}

fixed_block_pool::block *fixed_block_pool::Find(const void *pointer) const {
	const char *p = static_cast<const char *>(pointer);
	auto after = by_address.upper_bound(p);
	if (after == by_address.begin())
		return nullptr;
	// Blocks do not overlap, so only the last one starting at or before the pointer can hold it.
	// The range check then rejects addresses in the gaps between blocks.
	block *b = std::prev(after)->second;
	return Contains(b, pointer) ? b : nullptr;
}

uint32_t fixed_block_pool::GetBlockCount() {
	std::lock_guard<critical_section> guard(lock);
	return uint32_t(blocks.size());
}

} // namespace vx
