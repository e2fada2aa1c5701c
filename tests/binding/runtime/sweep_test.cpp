// The sweep of every wrapper (tests/lua/binding/sweep.lua) over the test module, whose classes
// cover what the engine module does not bind yet.

#include "test_module.h"

#include <cstdlib>
#include <string>

namespace fixture {
namespace {

using Sweep = LuaTest;

TEST_F(Sweep, EveryWrapperAnswersEveryArgumentList) {
	const char *data = std::getenv("MORVANE_TEST_DATA");
	ASSERT_NE(data, nullptr);
	std::string path = std::string(data) + "/../../lua/binding/sweep.lua";
	Collect();
	int shapes = shapes_alive, resources = resources_alive;
	float origin_x = origin.x, origin_y = origin.y, scale_before = scale;
	if (luaL_dofile(L, path.c_str()))
		ADD_FAILURE() << lua_tostring(L, -1);
	// Every object the walk made is gone with its state.
	lua_close(L);
	L = luaL_newstate();
	EXPECT_EQ(shapes_alive, shapes);
	EXPECT_EQ(resources_alive, resources);
	EXPECT_EQ(unit.x, 1.0f); // the constants are untouched
	EXPECT_EQ(unit_segment.to.x, 1.0f);
	origin.x = origin_x;
	origin.y = origin_y;
	scale = scale_before;
}

} // namespace
} // namespace fixture
