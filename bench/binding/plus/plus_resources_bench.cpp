// Plus resources from Lua and in C++, over the engine as the program starts it (no task workers,
// so every conversion runs before its call returns):
// - CreateCube followed by CreateGeometry from Lua against the same two calls from C++, alternated
//   in one state: the binding's cost per pair (the boxes, their references, the collection of the
//   core geometries) over the same generation and conversion;
// - LoadMaterial of a cached path with 1, 10 and 100 materials in the cache: the cache is searched
//   one entry after another, so the time per call may grow with the count.

#include "../alternating_loops.h"
#include "engine/foundation/format.h"
#include "engine/geometry/core_material.h"
#include "engine/geometry/geometry.h"
#include "engine/plus/plus.h"
#include "engine/render_system/render_material.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <vector>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {

bool StartEngine();

namespace {

int CppCubes(lua_State *L) {
	const lua_Integer n = lua_tointeger(L, 1);
	vx::Plus *plus = vx::GetPlus();
	lua_Integer made = 0;
	for (lua_Integer i = 0; i < n; ++i) {
		vx::shared_ptr<vx::core::Geometry> cube(plus->CreateCube());
		made += plus->CreateGeometry(cube.get()) != nullptr;
	}
	lua_pushinteger(L, made);
	return 1;
}

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_register(L, "cpp_cubes", CppCubes);
	luaL_dostring(L, "plus = vx.GetPlus()");
	return L;
}

void CubeToRenderGeometry(benchmark::State &state) {
	if (!StartEngine()) {
		state.SkipWithError("no renderer");
		return;
	}
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"lua", CountedLoop("local p = plus", "if p:CreateGeometry(p:CreateCube()) then s = s + 1 end")},
	                {"cpp", "local n = ... return cpp_cubes(n)"}});
	lua_close(L);
}
BENCHMARK(CubeToRenderGeometry)->UseManualTime()->Arg(10)->Arg(100)->Arg(1000);

// The cache holds the default material and count - 1 others made from core materials.
void LoadCachedMaterial(benchmark::State &state) {
	if (!StartEngine()) {
		state.SkipWithError("no renderer");
		return;
	}
	vx::Plus *plus = vx::GetPlus();
	vx::render::RenderSystem *system = plus->GetRenderSystem();
	const char *path = "@core/materials/default.mat";
	if (!plus->LoadMaterial(path)) {
		state.SkipWithError("no default material");
		return;
	}
	std::vector<vx::shared_ptr<vx::render::Material>> others;
	for (int64_t i = 1; i < state.range(0); ++i) {
		vx::shared_ptr<vx::core::Material> core(new vx::core::Material);
		core->SetName(vx::format("bench/material_%1").arg(int(i)).c_str());
		others.push_back(system->CreateMaterial(core.get(), true));
	}
	for (auto _ : state)
		benchmark::DoNotOptimize(plus->LoadMaterial(path));
	state.counters["cached"] = double(system->GetMaterialCacheContent().size());
	// The next count starts from a cache of its own.
	others.clear();
	system->PurgeCache();
}
BENCHMARK(LoadCachedMaterial)->Arg(1)->Arg(10)->Arg(100);

} // namespace
} // namespace bench
