// A movie's pictures from Lua against the same loop in C++, alternated in one run: each picture
// requested from the frame-decoding worker (GetFrameAsync), waited for (get) and its three planes
// uploaded to R8 textures (BlitTexture) of an OpenGL renderer on Mesa's software rasterizer; the
// movie starts again at its end. Counters: time per picture of each loop and the ratio Lua / C++,
// at 100, 1000 and 10000 pictures, of a 64 x 48 movie and of ones with about 10 and 100 times the
// pixels (where decoding dominates and the binding's share shrinks).

#include "../alternating_loops.h"
#include "bench/engine/video/bench_movies.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/video/video_frame.h"
#include "engine/video/webm_movie.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

// 64 x 48, then about 10 and 100 times the pixels.
const uint32_t kSizes[3][2] = {{64, 48}, {208, 148}, {640, 480}};

void PutMovie(int size) {
	static bool made[3] = {false, false, false};
	if (!made[size]) {
		GetFiles().Put("movie_" + std::to_string(size) + ".webm",
		               MakeMovie(kSizes[size][0], kSizes[size][1], 10, false).file);
		made[size] = true;
	}
}

// The C++ twin of the Lua loop, on the renderer the script made: its own movie, frame and textures.
int CppLoop(lua_State *L) {
	const int n = int(lua_tointeger(L, 1));
	const int size = int(lua_tointeger(L, 2));
	auto *renderer = *static_cast<vx::gpu::Renderer **>(lua_touserdata(L, 3));
	const uint32_t width = kSizes[size][0], height = kSizes[size][1];
	vx::WebMMovie movie;
	movie.Open(("movie_" + std::to_string(size) + ".webm").c_str());
	vx::VideoData *video = movie.GetVideoData();
	vx::shared_ptr<vx::VideoFrame> frame = new vx::VideoFrame;
	vx::shared_ptr<vx::gpu::Texture> planes[3];
	for (uint32_t p = 0; p < 3; ++p)
		planes[p] =
		    renderer->NewTexture("plane", p ? (width + 1) / 2 : width, p ? (height + 1) / 2 : height,
		                         vx::gpu::Texture::R8, vx::gpu::Texture::NoAA, vx::gpu::Texture::UsageDefault, false);
	for (int i = 0; i < n; ++i) {
		if (!video->GetFrameAsync(frame.get()).get()) {
			movie.Seek(0);
			video->GetFrameAsync(frame.get()).get();
		}
		for (uint32_t p = 0; p < 3; ++p)
			renderer->BlitTexture(planes[p].get(), *frame->GetPlaneData(p), p ? (width + 1) / 2 : width,
			                      p ? (height + 1) / 2 : height);
	}
	for (auto &plane : planes)
		renderer->FreeTexture(plane.get());
	return 0;
}

const char kLuaLoop[] = R"(
local n, size, renderer, width, height = ...
local movie = vx.WebMMovie()
movie:Open("movie_" .. size .. ".webm")
local video, frame = movie:GetVideoData(), vx.VideoFrame()
local T = vx.GpuTexture
local half_width, half_height = math.floor((width + 1) / 2), math.floor((height + 1) / 2)
local widths, heights = { width, half_width, half_width }, { height, half_height, half_height }
local planes = {}
for p = 1, 3 do planes[p] = renderer:NewTexture("plane", widths[p], heights[p], T.R8, T.NoAA, T.UsageDefault, false) end
for i = 1, n do
	if not video:GetFrameAsync(frame):get() then
		movie:Seek(0)
		video:GetFrameAsync(frame):get()
	end
	for p = 1, 3 do renderer:BlitTexture(planes[p], frame:GetPlaneData(p - 1), widths[p], heights[p]) end
end
for p = 1, 3 do renderer:FreeTexture(planes[p]) end
)";

lua_State *NewState() {
	// A benchmark run needs no display.
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_register(L, "cpp_loop", CppLoop);
	if (luaL_dostring(L, "renderer = vx.EglRenderer() assert(renderer:Open(64, 48), 'the renderer opens')")) {
		lua_close(L);
		return nullptr;
	}
	luaL_dostring(L, std::string("lua_loop = loadstring([==[" + std::string(kLuaLoop) + "]==])").c_str());
	return L;
}

void PicturesFromLua(benchmark::State &state, int size) {
	PutMovie(size);
	lua_State *L = NewState();
	if (!L) {
		state.SkipWithError("no renderer");
		return;
	}
	const std::string arguments = std::to_string(size) + ", renderer, " + std::to_string(kSizes[size][0]) + ", " +
	                              std::to_string(kSizes[size][1]);
	RunAlternating(state, L,
	               {{"lua", "local n = ... lua_loop(n, " + arguments + ")"},
	                {"cpp", "local n = ... cpp_loop(n, " + std::to_string(size) + ", renderer)"}});
	lua_close(L);
}

void BM_MoviePicturesSmall(benchmark::State &state) { PicturesFromLua(state, 0); }
void BM_MoviePicturesMedium(benchmark::State &state) { PicturesFromLua(state, 1); }
void BM_MoviePicturesLarge(benchmark::State &state) { PicturesFromLua(state, 2); }

BENCHMARK(BM_MoviePicturesSmall)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MoviePicturesMedium)->UseManualTime()->Arg(100)->Arg(1000);
BENCHMARK(BM_MoviePicturesLarge)->UseManualTime()->Arg(100)->Arg(1000);

} // namespace
} // namespace bench
