#pragma once

// The memory of a LuaJIT state. A state's first allocations (the standard libraries and the engine
// module's thousands of tables, closures and strings) come one after another from one mapping, at
// a few instructions each, and cost nothing to free when the state closes: the mapping goes at
// once. A block freed there is not reused (at most the mapping's size is given up that way); once
// the mapping is full the state allocates through LuaJIT's own allocator, borrowed from a bare
// state made beside it: a script's steady churn of small objects costs what it costs in a state
// LuaJIT made itself, where the C heap, shared by every thread of the engine, took twice as long.

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace vx::script {

class LuaStateMemory {
public:
	LuaStateMemory() = default;
	~LuaStateMemory();
	LuaStateMemory(const LuaStateMemory &) = delete;
	LuaStateMemory &operator=(const LuaStateMemory &) = delete;

	// A new state allocating through this memory, with the panic handler luaL_newstate sets (a state
	// of LuaJIT's own making where LuaJIT takes no outside allocator); null
	// when it cannot be made. The state must be closed before Release.
	lua_State *NewState();
	// Closes a state made by NewState. Its finalizers run as lua_close runs them; the frees of
	// blocks in the mapping that follow cost no bookkeeping, since Release gives the mapping back
	// whole.
	void Close(lua_State *L);
	// Gives back the mapping, once the state allocating from it is closed.
	void Release();

	// The state's allocator (lua_Alloc).
	static void *Allocate(void *memory, void *block, size_t old_size, size_t new_size);
	// The state's allocator while it closes: as Allocate, but a block of the mapping is freed
	// without a look at it.
	static void *AllocateWhileClosing(void *memory, void *block, size_t old_size, size_t new_size);

	// Bytes of the mapping.
	static constexpr size_t kArenaBytes = size_t{2} << 20;

private:
	bool Holds(const void *block) const {
		auto address = reinterpret_cast<uintptr_t>(block);
		return address >= reinterpret_cast<uintptr_t>(arena) && address < reinterpret_cast<uintptr_t>(end);
	}
	void *Take(size_t size);
	void *Resize(void *block, size_t old_size, size_t new_size);

	// Allocates what the mapping cannot hold: LuaJIT's allocator of `lender`, a bare state kept
	// until Release, which frees that allocator's memory with it; the C heap when none was made.
	void *Beyond(void *block, size_t old_size, size_t new_size);

	lua_State *lender = nullptr;
	void *(*lent)(void *, void *, size_t, size_t) = nullptr; // a lua_Alloc
	void *lent_data = nullptr;
	bool lender_asked = false;
	char *arena = nullptr;
	char *next = nullptr;
	char *end = nullptr;
	// The block taken last, which may grow in place.
	char *last = nullptr;
};

} // namespace vx::script
