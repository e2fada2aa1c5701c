// Vector3 from a float array: scripts cannot fill one, so the engine hands the array over here as
// it would from a member returning one.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/results.h"
#include "engine/foundation/array.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace {

struct Case {
	int size;
	const char *expected; // the vector's components, or the error without its position
};

TEST(Vector3FromFloats, ReadsTheFirstThreeFloatsOfAnArrayHoldingThem) {
	const Case cases[] = {
	    {3, "1 2 3"},
	    {5, "1 2 3"},
	    {2, "Error in vx::Vector3::Vector3 (arg 1), expected 'float const *' got 'vx::array< float > *'"},
	    {0, "Error in vx::Vector3::Vector3 (arg 1), expected 'float const *' got 'vx::array< float > *'"},
	};
	for (const Case &c : cases) {
		lua_State *L = luaL_newstate();
		luaL_openlibs(L);
		luaopen_vx(L);
		lua_settop(L, 0);
		auto *values = new vx::array<float>;
		ASSERT_TRUE(values->resize(static_cast<uint32_t>(c.size)));
		for (int i = 0; i < c.size; ++i)
			(*values)[static_cast<uint32_t>(i)] = static_cast<float>(i + 1);
		vx::binding::PushObject(L, values, vx::binding::Ownership::Owned);
		lua_setglobal(L, "values");
		ASSERT_EQ(luaL_dostring(L, R"(
			local ok, v = pcall(vx.Vector3, values)
			if not ok then return (tostring(v):gsub("^[^\n]-:%d+: ", "")) end
			return string.format("%g %g %g", v.x, v.y, v.z)
		)"),
		          0)
		    << lua_tostring(L, -1);
		EXPECT_EQ(std::string(lua_tostring(L, -1)), c.expected) << c.size << " floats";
		lua_close(L);
	}
}

} // namespace
