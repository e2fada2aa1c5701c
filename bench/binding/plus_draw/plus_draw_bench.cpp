// 16 x 16 alpha-blended sprites and short texts drawn from Lua through the Plus object, against the
// same work done without it, at 1280 x 720 on SDL's offscreen driver and Mesa's software
// rasterizer (llvmpipe). Every engine frame ends waiting for GL to finish it.
// - Sprites: Texture2D of one held texture per sprite, then Flip, at 1,000, 10,000 and 100,000
//   sprites, against two yardsticks in the same run: the same sprites streamed by a direct SDL2 +
//   GL 3.3 program through a ring buffer (bench/ring_buffer_sprites.h), and LÖVE 11 drawing them
//   through a SpriteBatch refilled every frame (a small game run headless beside the benchmark;
//   left out, with a note, where `love` is not installed). Counters as bench/frame_contest.h says:
//   CPU time per frame of each whole process, rasterizer threads included. Without task workers,
//   then with them (as scripts run, the rendering on worker 0).
// - Sprite2D by path against Texture2D for the same sprites, the texture cached.
// - Text2D of short strings then Commit2D, against RasterFont::Write called directly for the same
//   strings and one draw of the raster-font batch. Per call: "<loop>_ns" (mean), "_min_ns",
//   "_med_ns".

#include "../alternating_loops.h"
#include "engine/task_system/call_task.h"
#include "bench/frame_contest.h"
#include "bench/love_yardstick.h"
#include "bench/ring_buffer_sprites.h"
#include "engine/foundation/stored_call.h"
#include "engine/plus/plus.h"
#include "engine/renderer/texture.h"
#include "engine/task_system/task_system.h"
#include "host/core.h"
#include "tests/engine/renderer/texture_file_fixtures.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

constexpr int kWidth = 1280, kHeight = 720, kSide = 16;

void OnRenderingWorker(std::function<void()> f) {
	vx::Plus *plus = vx::GetPlus();
	const int affinity = int(plus->GetRenderer()->GetWorkerAffinity());
	vx::QueueCall(
	    [f = std::move(f), plus] {
		    plus->GetRenderer()->BindContextHere();
		    f();
	    },
	    affinity)
	    .wait();
}

// The folder of the sprite's picture, a 16 x 16 DDS file the renderer reads without a codec.
std::string PictureFolder() {
	static const std::string folder = [] {
		char pattern[] = "/tmp/plus_draw_bench_XXXXXX";
		const char *made = mkdtemp(pattern);
		if (!made)
			std::abort();
		vx::test::DdsHeader h;
		h.four_cc = 33;
		h.width = h.height = kSide;
		const vx::test::Bytes bytes = vx::test::DdsFile(h, vx::test::Bytes(kSide * kSide * 4, 180));
		std::ofstream(std::string(made) + "/sprite.dds", std::ios::binary)
		    .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
		return std::string(made);
	}();
	return folder;
}

// The engine once per process, with the renderer open; then, once asked, with task workers.
bool Start(bool workers) {
	static bool started = false, with_workers = false;
	vx::Plus *plus = vx::GetPlus();
	if (!started) {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
		vx::core::Init("/bench");
		plus = vx::GetPlus();
		plus->MountFilePath(PictureFolder().c_str());
		started = plus->RenderInit(kWidth, kHeight, 1, vx::Window::Hidden);
	}
	if (workers && !with_workers) {
		plus->RenderUninit();
		plus->CreateWorkers();
		with_workers = true;
		if (!plus->RenderInit(kWidth, kHeight, 1, vx::Window::Hidden))
			return false;
	}
	return started;
}

// Waits until GL has finished what the rendering worker was given.
int FinishFrame(lua_State *) {
	OnRenderingWorker([] { glFinish(); });
	return 0;
}

// The same texts written straight into the render system's raster-font batch, drawn once.
int DirectTextFrame(lua_State *L) {
	const int64_t n = int64_t(lua_tointeger(L, 1));
	vx::Plus *plus = vx::GetPlus();
	vx::render::RasterFont *font = plus->GetRasterFont(nullptr, 16);
	vx::render::RenderSystem *system = plus->GetRenderSystem();
	OnRenderingWorker([n, font, system] {
		char text[16];
		for (int64_t i = 0; i < n; ++i) {
			std::snprintf(text, sizeof text, "score %d", int(i % 1000));
			font->Write(*system, text, vx::Vector3(float((i * 37) % 1200), float((i * 23) % 700), 0),
			            vx::Color(1, 1, 1, 1), 1, true, true);
		}
		system->DrawRasterFontBatch();
		glFinish();
	});
	return 0;
}

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_register(L, "finish_frame", FinishFrame);
	lua_register(L, "direct_text_frame", DirectTextFrame);
	if (luaL_dostring(L, "plus = vx.GetPlus() sprite = plus:GetRenderer():LoadTexture('sprite.dds') "
	                     "plus:SetBlend2D(vx.BlendAlpha) texts = {} for i = 0, 999 do texts[i] = 'score ' .. i end"))
		std::abort();
	vx::gpu::WaitForQueuedLoads();
	return L;
}

// A frame of n sprites through the Plus object: the loop body draws sprite i at (x, y).
std::string PlusSpriteFrame(const char *draw) {
	return std::string("local n = ... local p, t = plus, sprite p:Clear() for i = 0, n - 1 do "
	                   "local x, y = (i * 37) % 1264, (i * 23) % 704 ") +
	       draw + " end p:Flip() return 0";
}

// A contestant drawing its frames by running a Lua chunk of the state once per frame; the block
// ends waiting for GL to draw them, as LÖVE's block ends with its frames presented (its GL work is
// counted in its process either way).
Contestant LuaFrames(const char *name, lua_State *L, const std::string &code) {
	if (luaL_loadstring(L, code.c_str()))
		std::abort();
	const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	return {name, [L, chunk](int64_t n, int frames, FrameCost &cost, std::string &why) {
		        bool failed = false;
		        cost = MeasureInProcess(
		            frames,
		            [&] {
			            lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
			            lua_pushinteger(L, lua_Integer(n));
			            if (lua_pcall(L, 1, 0, 0)) {
				            why = lua_tostring(L, -1);
				            lua_pop(L, 1);
				            failed = true;
			            }
		            },
		            [L] { FinishFrame(L); });
		        return !failed;
	        }};
}

// The ring-buffer program's corners: position in pixels (y up), texture coordinate, opaque white.
void FillRingSprites(uint8_t *out, int64_t n, float side) {
	for (int64_t i = 0; i < n; ++i) {
		const float x = float((i * 37) % (kWidth - kSide)), y = float((i * 23) % (kHeight - kSide));
		const float corners[4][4] = {
		    {x, y, 0, 1}, {x, y + side, 0, 0}, {x + side, y + side, 1, 0}, {x + side, y, 1, 1}};
		for (const auto &c : corners) {
			std::memcpy(out, c, 16);
			std::memset(out + 16, 255, 4);
			out += 20;
		}
	}
}

Contestant RingFrames(float side) {
	static RingBufferSprites ring(kWidth, kHeight, true);
	return {"ring_gl", [side](int64_t n, int frames, FrameCost &cost, std::string &why) {
		        const std::vector<uint8_t> texels(kSide * kSide * 4, 180);
		        if (!ring.Start(texels.data(), kSide)) {
			        why = SDL_GetError();
			        return false;
		        }
		        cost = MeasureInProcess(
		            frames,
		            [&] {
			            ring.Frame(
			                n, [side](uint8_t *out, int64_t count) { FillRingSprites(out, count, side); }, false);
		            },
		            [] { ring.Finish(); });
		        return true;
	        }};
}

// LÖVE's side: a SpriteBatch of the same 16 x 16 picture refilled every frame with the same
// positions, drawn once, then presented. A request "n frames side" draws that many frames, waits
// until they are drawn (a pixel read back) and answers the CPU seconds (os.clock: the whole
// process, rasterizer threads included) and wall seconds they took.
const char *const kLoveConf = R"lua(function love.conf(t)
	t.window.width, t.window.height, t.window.vsync = 1280, 720, 0
	t.modules.audio, t.modules.sound, t.modules.joystick, t.modules.physics = false, false, false, false
end
)lua";
const char *const kLoveMain = R"lua(function love.run()
	love.graphics.setDefaultFilter("linear", "linear")
	local data = love.image.newImageData(16, 16)
	data:mapPixel(function() return 180 / 255, 180 / 255, 180 / 255, 180 / 255 end)
	local image = love.graphics.newImage(data)
	local batch, capacity = nil, 0
	-- Reading a pixel back waits until GL has drawn everything before it: the block's frames are
	-- counted whole, as the engine's blocks end in glFinish.
	local sync = love.graphics.newCanvas(1, 1)
	return function()
		local line = io.read("*l")
		if not line then return 0 end
		local n, frames, side = line:match("(%d+) (%d+) (%d+)")
		n, frames, side = tonumber(n), tonumber(frames), tonumber(side) / 16
		if n > capacity then batch, capacity = love.graphics.newSpriteBatch(image, n, "stream"), n end
		local c0, w0 = os.clock(), love.timer.getTime()
		for f = 1, frames do
			love.event.pump()
			batch:clear()
			for i = 0, n - 1 do batch:add((i * 37) % 1264, (i * 23) % 704, 0, side, side) end
			love.graphics.origin()
			love.graphics.clear(0, 0, 0, 1)
			love.graphics.draw(batch)
			love.graphics.present()
		end
		love.graphics.setCanvas(sync)
		love.graphics.clear(0, 0, 0, 0)
		love.graphics.setCanvas()
		sync:newImageData()
		io.write(string.format("%.9f %.9f\n", os.clock() - c0, love.timer.getTime() - w0))
		io.flush()
	end
end
)lua";

LoveYardstick &Love() {
	static LoveYardstick love(kLoveMain, kLoveConf);
	return love;
}

Contestant LoveFrames(int side) {
	return {"love", [side](int64_t n, int frames, FrameCost &cost, std::string &why) {
		        const std::string answer =
		            Love().Ask(std::to_string(n) + " " + std::to_string(frames) + " " + std::to_string(side));
		        if (std::sscanf(answer.c_str(), "%lf %lf", &cost.cpu, &cost.wall) != 2) {
			        why = "the LÖVE game stopped answering";
			        return false;
		        }
		        return true;
	        }};
}

// Enough frames per round that a round of the smallest size is not all timer and pipe.
int FramesPerRound(int64_t n) { return int(std::max<int64_t>(1, 20000 / n)); }

void Sprites(benchmark::State &state, bool workers) {
	if (!Start(workers)) {
		state.SkipWithError("no renderer");
		return;
	}
	// Sprites of a side other than the texture's scale it.
	const int side = int(state.range(1));
	lua_State *L = NewState();
	std::vector<Contestant> contestants = {
	    LuaFrames("plus", L, PlusSpriteFrame(("p:Texture2D(x, y, " + std::to_string(side) + " / 16, t)").c_str())),
	    RingFrames(float(side))};
	if (Love().Running())
		contestants.push_back(LoveFrames(side));
	else
		state.SetLabel(Love().Why());
	RunContest(state, contestants, FramesPerRound(state.range(0)));
	lua_close(L);
}
void SpritesTexture2D(benchmark::State &state) { Sprites(state, false); }
void SpritesTexture2DOnWorkers(benchmark::State &state) { Sprites(state, true); }

void SpritesByPath(benchmark::State &state) {
	if (!Start(false)) {
		state.SkipWithError("no renderer");
		return;
	}
	lua_State *L = NewState();
	RunContest(state,
	           {LuaFrames("sprite2d_path", L, PlusSpriteFrame("p:Sprite2D(x + 8, y + 8, 16, 'sprite.dds')")),
	            LuaFrames("texture2d", L, PlusSpriteFrame("p:Texture2D(x, y, 1, t)"))},
	           FramesPerRound(state.range(0)));
	lua_close(L);
}

void Texts(benchmark::State &state) {
	if (!Start(false)) {
		state.SkipWithError("no renderer");
		return;
	}
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"text2d", "local n = ... local p, texts = plus, texts for i = 0, n - 1 do "
	                           "p:Text2D((i * 37) % 1200, (i * 23) % 700, texts[i % 1000]) end "
	                           "p:Commit2D() finish_frame() return 0"},
	                {"direct_write", "local n = ... direct_text_frame(n) return 0"}});
	lua_close(L);
}

} // namespace

// Frames without workers first: workers, once made, stay for the process.
BENCHMARK(SpritesTexture2D)
    ->UseManualTime()
    ->Args({1000, 16})
    ->Args({10000, 16})
    ->Args({100000, 16})
    ->Args({10000, 1})
    ->Iterations(9);
BENCHMARK(SpritesByPath)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(9);
BENCHMARK(Texts)->UseManualTime()->Arg(1000)->Iterations(15);
BENCHMARK(SpritesTexture2DOnWorkers)
    ->UseManualTime()
    ->Args({1000, 16})
    ->Args({10000, 16})
    ->Args({100000, 16})
    ->Iterations(9);

} // namespace bench
