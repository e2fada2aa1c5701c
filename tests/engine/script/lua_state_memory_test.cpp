#include "engine/script/lua_state_memory.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace vx::script {
namespace {

// Runs a chunk that must succeed and answer one number.
double RunNumber(lua_State *L, const char *code) {
	EXPECT_EQ(luaL_loadstring(L, code), 0) << code;
	if (lua_pcall(L, 0, 1, 0) != 0) {
		ADD_FAILURE() << lua_tostring(L, -1);
		lua_pop(L, 1);
		return -1;
	}
	double value = lua_tonumber(L, -1);
	lua_pop(L, 1);
	return value;
}

// A state's objects keep their contents while the state fills its mapping and goes on in the
// heap, while tables made early grow (and so move) out of it, and across full collections that
// free blocks on both sides.
TEST(LuaStateMemory, ObjectsKeepTheirContentsAcrossTheMappingsEnd) {
	struct Case {
		const char *name;
		const char *code;
		double expected;
	};
	const Case cases[] = {
	    {"early table grows into the heap",
	     "early = {} for i = 1, 200000 do early[i] = i * 3 end "
	     "local s = 0 for i = 1, #early do s = s + early[i] end return s",
	     3.0 * 200000.0 * 200001.0 / 2.0},
	    {"strings past the mapping",
	     "local t = {} for i = 1, 50000 do t[i] = ('name%d'):format(i) .. string.rep('x', i % 40) end "
	     "local n = 0 for i = 1, #t do if t[i]:sub(1, 4 + #tostring(i)) == 'name' .. i then n = n + 1 end end "
	     "return n",
	     50000},
	    {"hash parts rehashed many times",
	     "h = {} for i = 1, 100000 do h['k' .. i] = i end collectgarbage() "
	     "local s = 0 for k, v in pairs(h) do s = s + v end return s",
	     100000.0 * 100001.0 / 2.0},
	    {"early objects still intact after collections",
	     "collectgarbage() collectgarbage() return early[199999] + h.k77 + #early", 599997 + 77 + 200000},
	    {"closures and upvalues",
	     "local fs = {} for i = 1, 30000 do local x = i fs[i] = function() return x end end collectgarbage() "
	     "local s = 0 for i = 1, #fs do s = s + fs[i]() end return s",
	     30000.0 * 30001.0 / 2.0},
	};
	LuaStateMemory memory;
	lua_State *L = memory.NewState();
	ASSERT_NE(L, nullptr);
	luaL_openlibs(L);
	for (const Case &c : cases)
		EXPECT_EQ(RunNumber(L, c.code), c.expected) << c.name;
	EXPECT_GT(RunNumber(L, "return collectgarbage('count')"), LuaStateMemory::kArenaBytes / 1024.0)
	    << "the cases went past the mapping";
	lua_close(L);
	memory.Release();
}

// The allocator on its own: blocks taken, grown in place or moved, freed, in and out of the mapping.
TEST(LuaStateMemory, BlocksKeepTheirBytesWhenGrownOrMoved) {
	LuaStateMemory memory;
	lua_State *L = memory.NewState();
	ASSERT_NE(L, nullptr);
	void *ud = nullptr;
	lua_Alloc allocate = lua_getallocf(L, &ud);
	ASSERT_EQ(allocate, &LuaStateMemory::Allocate);

	auto fill = [](void *block, size_t size, int seed) {
		for (size_t i = 0; i < size; ++i)
			static_cast<unsigned char *>(block)[i] = static_cast<unsigned char>(seed + i * 7);
	};
	auto same = [](const void *block, size_t size, int seed) {
		for (size_t i = 0; i < size; ++i)
			if (static_cast<const unsigned char *>(block)[i] != static_cast<unsigned char>(seed + i * 7))
				return false;
		return true;
	};
	// The last block grows in place; an earlier one moves; both keep their bytes.
	void *a = allocate(ud, nullptr, 0, 40);
	fill(a, 40, 1);
	void *b = allocate(ud, nullptr, 0, 24);
	fill(b, 24, 2);
	void *b2 = allocate(ud, b, 24, 1000);
	EXPECT_EQ(b2, b) << "the last block grows in place";
	EXPECT_TRUE(same(b2, 24, 2));
	void *a2 = allocate(ud, a, 40, 300);
	EXPECT_NE(a2, a);
	EXPECT_TRUE(same(a2, 40, 1));
	EXPECT_EQ(reinterpret_cast<uintptr_t>(a2) % 16, 0u);
	// Shrinking keeps the block.
	EXPECT_EQ(allocate(ud, a2, 300, 10), a2);
	EXPECT_TRUE(same(a2, 10, 1));
	// The block taken last gives its room back when freed.
	void *c = allocate(ud, nullptr, 0, 64);
	EXPECT_EQ(allocate(ud, c, 64, 0), nullptr);
	void *d = allocate(ud, nullptr, 0, 64);
	EXPECT_EQ(d, c);
	// Blocks larger than the mapping come from the heap and move back and forth intact.
	void *big = allocate(ud, nullptr, 0, LuaStateMemory::kArenaBytes + 1);
	ASSERT_NE(big, nullptr);
	fill(big, 4096, 3);
	void *bigger = allocate(ud, big, LuaStateMemory::kArenaBytes + 1, LuaStateMemory::kArenaBytes * 2);
	ASSERT_NE(bigger, nullptr);
	EXPECT_TRUE(same(bigger, 4096, 3));
	EXPECT_EQ(allocate(ud, bigger, LuaStateMemory::kArenaBytes * 2, 0), nullptr);
	// A block of the mapping grown past what is left of it moves to the heap intact.
	void *e = allocate(ud, nullptr, 0, 128);
	fill(e, 128, 4);
	void *filler = allocate(ud, nullptr, 0, 16);
	void *moved = allocate(ud, e, 128, LuaStateMemory::kArenaBytes);
	ASSERT_NE(moved, nullptr);
	EXPECT_TRUE(same(moved, 128, 4));
	for (void *block : {a2, b2, d, filler, moved})
		allocate(ud, block, 1, 0);
	lua_close(L);
	memory.Release();
}

// A machine opened again starts afresh, whether or not it went past its mapping; closing twice is
// harmless.
TEST(LuaStateMemory, StatesOpenAgainAfterRelease) {
	LuaStateMemory memory;
	for (int round = 0; round < 3; ++round) {
		lua_State *L = memory.NewState();
		ASSERT_NE(L, nullptr);
		luaL_openlibs(L);
		EXPECT_EQ(RunNumber(L, "local t = {} for i = 1, 1000 do t[i] = {i} end return #t"), 1000);
		// Past the mapping on odd rounds: the allocator lent for that is made and let go each time.
		if (round % 2)
			EXPECT_EQ(RunNumber(L, "local t = {} for i = 1, 100000 do t[i] = {i} end return #t"), 100000);
		lua_close(L);
		memory.Release();
		memory.Release();
	}
}

// Closing a state runs every finalizer as lua_close does, whatever the finalizers do: they write
// and flush files, allocate (past the mapping too) and see the objects they reach intact, and a
// file a script left open is flushed. Blocks beyond the mapping are given back (the leak checker
// sees the rest).
TEST(LuaStateMemory, ClosingRunsEveryFinalizerWithItsEffects) {
	struct Case {
		const char *name;
		// Run with the output file's name in `out`; its finalizers write there when the state closes.
		const char *code;
		std::string expected;
	};
	std::string left_open;
	for (int i = 0; i < 3000; ++i)
		left_open += "ab";
	left_open += "end";
	const Case cases[] = {
	    {"userdata finalizers write a file",
	     "local f = io.open(out, 'w') for i = 1, 3 do local p = newproxy(true) "
	     "getmetatable(p).__gc = function() f:write('gc', i, ';') f:flush() end keep = keep or {} keep[i] = p end",
	     "gc3;gc2;gc1;"},
	    {"a file left open is flushed", "left = io.open(out, 'w') left:write(string.rep('ab', 3000), 'end')",
	     left_open},
	    {"finalizers allocate and read what they reach",
	     "local f = io.open(out, 'w') local data = {} for i = 1, 1000 do data[i] = {v = i, s = 'item' .. i} end "
	     "local p = newproxy(true) getmetatable(p).__gc = function() "
	     "local t = {} for i = 1, 20000 do t[i] = {data[(i % 1000) + 1].v} end local s = 0 "
	     "for i = 1, #t do s = s + t[i][1] end f:write(s, ' ', data[1000].s) f:close() end keep = p",
	     "10010000 item1000"},
	    {"past the mapping before the close",
	     "big = {} for i = 1, 100000 do big[i] = {i} end local f = io.open(out, 'w') "
	     "local p = newproxy(true) getmetatable(p).__gc = function() f:write(#big, ' ', big[100000][1]) f:close() end "
	     "keep = p",
	     "100000 100000"},
	    {"a finalizer's error leaves the others to run",
	     "local f = io.open(out, 'w') local a, b = newproxy(true), newproxy(true) "
	     "getmetatable(a).__gc = function() f:write('a') f:flush() end "
	     "getmetatable(b).__gc = function() error('in b') end keep = {a, b}",
	     "a"},
	    {"an object made by a finalizer is finalized too",
	     "local p = newproxy(true) getmetatable(p).__gc = function() "
	     "local f = io.open(out, 'w') f:write('first;') f:close() local q = newproxy(true) "
	     "getmetatable(q).__gc = function() local g = io.open(out, 'a') g:write('second') g:close() end "
	     "again = q end keep = p",
	     "first;second"},
	    {"cdata finalizers",
	     "local ffi = require('ffi') local f = io.open(out, 'w') "
	     "keep = ffi.gc(ffi.new('int[4]', 7), function(c) f:write('cdata ', c[0]) f:close() end)",
	     "cdata 7"},
	};
	for (const Case &c : cases) {
		char path[] = "/tmp/lua-state-close-XXXXXX";
		const int fd = mkstemp(path);
		ASSERT_GE(fd, 0);
		close(fd);
		LuaStateMemory memory;
		lua_State *L = memory.NewState();
		ASSERT_NE(L, nullptr);
		luaL_openlibs(L);
		lua_pushstring(L, path);
		lua_setglobal(L, "out");
		ASSERT_EQ(luaL_dostring(L, c.code), 0) << c.name << ": " << lua_tostring(L, -1);
		memory.Close(L);
		memory.Release();
		std::ifstream file(path);
		std::stringstream text;
		text << file.rdbuf();
		EXPECT_EQ(text.str(), c.expected) << c.name;
		std::remove(path);
	}
}

} // namespace
} // namespace vx::script
