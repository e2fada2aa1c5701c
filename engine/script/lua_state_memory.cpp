#include "engine/script/lua_state_memory.h"

#include <lua.hpp>

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx::script {

namespace {

constexpr size_t kAlignment = 16;

constexpr size_t Rounded(size_t size) { return (size + kAlignment - 1) & ~(kAlignment - 1); }

// As luaL_newstate's: an error outside any protected call ends the process after saying why.
int Panic(lua_State *L) {
	const char *text = lua_tostring(L, -1);
	std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", text ? text : "?");
	std::fflush(stderr);
	return 0;
}

} // namespace

LuaStateMemory::~LuaStateMemory() { Release(); }

namespace {

// The mapping lies on a boundary of its own size, so that where the system backs memory with
// huge pages on request it is one page: one fault instead of one for every 4 KiB the module fills.
char *MapArena(size_t size) {
	// Kernels that back anonymous memory with huge pages place a mapping of that size on its
	// boundary themselves: then one mapping of the size is enough.
	void *exact = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
	if (exact != MAP_FAILED) {
		if ((reinterpret_cast<uintptr_t>(exact) & (uintptr_t{size} - 1)) == 0) {
			madvise(exact, size, MADV_HUGEPAGE);
			return static_cast<char *>(exact);
		}
		munmap(exact, size);
	}
	void *mapping = mmap(nullptr, size * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
	if (mapping == MAP_FAILED)
		return nullptr;
	char *start = static_cast<char *>(mapping);
	char *aligned = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(start) + size - 1) & ~(uintptr_t{size} - 1));
	if (aligned > start)
		munmap(start, static_cast<size_t>(aligned - start));
	if (aligned + size < start + size * 2)
		munmap(aligned + size, static_cast<size_t>(start + size * 2 - (aligned + size)));
	madvise(aligned, size, MADV_HUGEPAGE);
	return aligned;
}

} // namespace

lua_State *LuaStateMemory::NewState() {
	Release();
	arena = next = MapArena(kArenaBytes);
	end = arena ? arena + kArenaBytes : nullptr;
	lua_State *L = lua_newstate(Allocate, this);
	if (L) {
		lua_atpanic(L, Panic);
		return L;
	}
	// A LuaJIT that takes no outside allocator (x64 builds with 32-bit references) makes the state
	// its own way.
	Release();
	return luaL_newstate();
}

void LuaStateMemory::Close(lua_State *L) {
	void *data = nullptr;
	// A state LuaJIT made its own way (see NewState) keeps its allocator.
	if (lua_getallocf(L, &data) == Allocate && data == this)
		lua_setallocf(L, AllocateWhileClosing, this);
	lua_close(L);
}

void LuaStateMemory::Release() {
	if (arena)
		munmap(arena, kArenaBytes);
	arena = next = end = last = nullptr;
	if (lender)
		lua_close(lender);
	lender = nullptr;
	lent = nullptr;
	lent_data = nullptr;
	lender_asked = false;
}

void *LuaStateMemory::Beyond(void *block, size_t old_size, size_t new_size) {
	// Made when the mapping first runs short, not with the state: most states never need it. Asked
	// once, so that every block outside the mapping comes from one allocator.
	if (!lender_asked) {
		lender_asked = true;
		lender = luaL_newstate();
		if (lender)
			lent = lua_getallocf(lender, &lent_data);
	}
	if (lent)
		return lent(lent_data, block, old_size, new_size);
	if (new_size == 0) {
		std::free(block);
		return nullptr;
	}
	return std::realloc(block, new_size);
}

void *LuaStateMemory::Take(size_t size) {
	const size_t rounded = Rounded(size);
	if (rounded >= size && static_cast<size_t>(end - next) >= rounded) {
		last = next;
		next += rounded;
		return last;
	}
	return Beyond(nullptr, 0, size);
}

void *LuaStateMemory::Resize(void *block, size_t old_size, size_t new_size) {
	char *bytes = static_cast<char *>(block);
	if (new_size <= old_size)
		return block;
	// The last block grows in place while the mapping has room.
	const size_t rounded = Rounded(new_size);
	if (bytes == last && rounded >= new_size && static_cast<size_t>(end - bytes) >= rounded) {
		next = bytes + rounded;
		return block;
	}
	void *moved = Take(new_size);
	if (moved)
		std::memcpy(moved, block, old_size);
	return moved;
}

void *LuaStateMemory::Allocate(void *memory, void *block, size_t old_size, size_t new_size) {
	auto *self = static_cast<LuaStateMemory *>(memory);
	if (!block) {
		// The common case first, written out: a new block from the mapping.
		const size_t rounded = Rounded(new_size);
		if (new_size != 0 && rounded >= new_size && rounded <= static_cast<size_t>(self->end - self->next)) {
			self->last = self->next;
			self->next += rounded;
			return self->last;
		}
		return new_size ? self->Beyond(nullptr, 0, new_size) : nullptr;
	}
	if (self->Holds(block)) {
		if (new_size == 0) {
			// The block taken last gives its room back (a buffer freed as soon as used).
			if (block == self->last) {
				self->next = self->last;
				self->last = nullptr;
			}
			return nullptr;
		}
		return self->Resize(block, old_size, new_size);
	}
	return self->Beyond(block, old_size, new_size);
}

void *LuaStateMemory::AllocateWhileClosing(void *memory, void *block, size_t old_size, size_t new_size) {
	// Closing frees every object: those in the mapping go with it. Finalizers may still allocate,
	// and blocks from beyond the mapping are given back to their allocator.
	if (new_size == 0 && static_cast<LuaStateMemory *>(memory)->Holds(block))
		return nullptr;
	return Allocate(memory, block, old_size, new_size);
}

} // namespace vx::script
