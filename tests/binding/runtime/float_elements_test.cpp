// Tables of numbers read into floats in one sweep give, bit for bit, what one lua_rawgeti and one
// lua_tonumber per element give: for every kind of value, tables built in any order (elements in
// the array part, in the hash part or both), holes, metatables and sizes.

#include "binding/runtime/float_elements.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <lua.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

using vx::binding::ReadFloatElements;
using vx::binding::ReadFloatElementsOneByOne;

class FloatElements : public ::testing::Test {
protected:
	void SetUp() override {
		L = luaL_newstate();
		luaL_openlibs(L);
	}
	void TearDown() override { lua_close(L); }

	// Runs the chunk, which returns the table, and compares both reads of its first count
	// elements (its length when count is negative), at a positive and a negative index.
	void ExpectSameReads(const std::string &chunk, int64_t count = -1) {
		SCOPED_TRACE(chunk);
		ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << lua_tostring(L, -1);
		ASSERT_TRUE(lua_istable(L, -1));
		const int top = lua_gettop(L);
		const uint32_t n = count < 0 ? uint32_t(lua_objlen(L, -1)) : uint32_t(count);
		std::vector<float> fast(n + 1, -7.0f), one(n + 1, -7.0f);
		ReadFloatElementsOneByOne(L, top, one.data(), n);
		for (int idx : {top, -1}) {
			ReadFloatElements(L, idx, fast.data(), n);
			EXPECT_EQ(lua_gettop(L), top) << "the stack is left as it was";
			for (uint32_t i = 0; i <= n; ++i)
				ASSERT_EQ(std::bit_cast<uint32_t>(fast[i]), std::bit_cast<uint32_t>(one[i]))
				    << "element " << i + 1 << " read at " << idx << ": " << fast[i] << " against " << one[i];
		}
		lua_settop(L, top - 1);
	}

	lua_State *L = nullptr;
};

TEST_F(FloatElements, EveryKindOfValueReadsAsTheApiReadsIt) {
	const char *const cases[] = {
	    "return {1, 2.5, -3.75, 0, -0.0, 1e300, -1e300, 1e-300, 3.4028235e38, 1/0, -1/0, 0/0, -(0/0)}",
	    "return {'3', ' 0x10 ', '1e2', 'x', '', true, false, {}, print, io.stdout, coroutine.create(print)}",
	    // Holes inside the length, and the length LuaJIT finds for them.
	    "return {1, nil, 3, nil, nil, 6}",
	    "local t = {} for i = 1, 100 do t[i] = i * 0.1 end t[50] = nil return t",
	    // Integers past float precision and past 32 bits.
	    "return {16777217, 2^31, -2^31 - 1, 2^53 + 1, 2^63, 4294967296}",
	    // Built backwards: the first keys land in the hash part.
	    "local t = {} for i = 200, 1, -1 do t[i] = i / 7 end return t",
	    // Filled four at a time as sprite corners are, right to left within each statement.
	    "local t = {} for k = 0, 396, 4 do t[k + 1], t[k + 2], t[k + 3], t[k + 4] = k, -k, 0.5, 'n' end return t",
	    // A metatable is not asked: raw reads.
	    "return setmetatable({1, nil, 3}, {__index = function() return 99 end, __len = function() return 9 end})",
	    // An array part larger than the length, and one shrunk by removals.
	    "local t = {} for i = 1, 1000 do t[i] = i end for i = 1000, 11, -1 do t[i] = nil end return t",
	    "local t = {n = 4, [0] = 5, [-1] = 6, 1.5, 2.5} return t",
	    "return {}",
	};
	for (const char *chunk : cases)
		ExpectSameReads(chunk);
}

TEST_F(FloatElements, CountsPastTheTableReadTheApisAnswers) {
	// Keys past the array part and past the length: nil gives 0, and hash keys are found.
	ExpectSameReads("return {1, 2, 3}", 40);
	ExpectSameReads("local t = {1, 2} t[5] = 5 t[64] = '64' return t", 70);
	ExpectSameReads("return {}", 3);
}

TEST_F(FloatElements, RandomTablesOfMixedValues) {
	std::mt19937 random(49);
	for (int round = 0; round < 40; ++round) {
		const int n = int(random() % 3000);
		std::string chunk = "local t = {} ";
		for (int i = 1; i <= n; ++i) {
			const int key = round % 2 ? n + 1 - i : i;
			std::string value;
			switch (random() % 8) {
			case 0: value = "'" + std::to_string(int(random() % 1000)) + "'"; break;
			case 1: value = "nil"; break;
			case 2: value = "true"; break;
			case 3: value = std::to_string(int(random())) + " * 2^" + std::to_string(int(random() % 200) - 100); break;
			default: value = std::to_string(double(int(random() % 2000001) - 1000000) / 977); break;
			}
			chunk += "t[" + std::to_string(key) + "] = " + value + " ";
		}
		ExpectSameReads(chunk + "return t");
	}
}

} // namespace
