// The render system's set-up against the same work done by direct renderer calls in the same run,
// on Mesa's software rasterizer through SDL's offscreen driver:
// - a full Initialize with all thirteen core shaders present, until every one is compiled, against
//   loading the same thirteen files with the renderer's own LoadShader, and the part of it that is
//   no shader: the 2048 x 2048 shadow map alone. Mesa's on-disk shader cache is off unless the
//   environment sets it, so that every load compiles;
// - SetInternalResolution at 640x360, 1280x720 and 2560x1440, forward with 4 samples and deferred,
//   against the same textures and attachments made by hand.
#include "bench/engine/render_system/render_system_rig.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/gl/gl_renderer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace {

using vx::iVector2;
using vx::shared_ptr;
using vx::gpu::Texture;
using vx::render::RenderSystem;
using vx::test::GetRig;
using vx::test::Rig;

const auto kTarget = Texture::Usage(Texture::IsRenderTarget | Texture::IsShaderResource);

// Compiled programs leave the renderer's cache, so that the next load compiles again.
void DropShaders(Rig &rig) {
	rig.renderer->PurgeCache();
	glFinish();
}

void BM_InitializeFull(benchmark::State &state) {
	Rig &rig = GetRig();
	for (auto _ : state) {
		rig.system->Initialize(rig.renderer.get(), true);
		for (uint32_t i = 0; i < vx::render::CoreShaderCount; ++i)
			if (!rig.system->GetCoreShader(vx::render::CoreShader(i))->IsReady())
				state.SkipWithError("a core shader is not ready");
		glFinish();
		state.PauseTiming();
		rig.system->Free();
		DropShaders(rig);
		state.ResumeTiming();
	}
}
BENCHMARK(BM_InitializeFull)->Unit(benchmark::kMillisecond);

void BM_YardstickLoadCoreShaders(benchmark::State &state) {
	Rig &rig = GetRig();
	shared_ptr<vx::gpu::Shader> shaders[vx::render::CoreShaderCount];
	for (auto _ : state) {
		for (uint32_t i = 0; i < vx::render::CoreShaderCount; ++i)
			shaders[i] = rig.renderer->LoadShader(vx::render::kCoreShaderFiles[i].path, true);
		for (const auto &shader : shaders)
			if (!shader->IsReady())
				state.SkipWithError("a shader is not ready");
		glFinish();
		state.PauseTiming();
		for (auto &shader : shaders)
			shader = nullptr;
		DropShaders(rig);
		state.ResumeTiming();
	}
}
BENCHMARK(BM_YardstickLoadCoreShaders)->Unit(benchmark::kMillisecond);

void BM_YardstickShadowMap(benchmark::State &state) {
	Rig &rig = GetRig();
	vx::gpu::Renderer &r = *rig.renderer;
	for (auto _ : state) {
		shared_ptr<Texture> map(r.NewTexture("shadow_map"));
		r.CreateTexture(map.get(), nullptr, 0, 2048, 2048, Texture::Depth, Texture::NoAA, kTarget, true);
		r.ConfigureTextureAsShadowMap(map.get());
		glFinish();
		state.PauseTiming();
		map = nullptr;
		glFinish();
		state.ResumeTiming();
	}
}
BENCHMARK(BM_YardstickShadowMap)->Unit(benchmark::kMillisecond);

iVector2 SizeOf(const benchmark::State &state) { return iVector2(int(state.range(0)), int(state.range(0) * 9 / 16)); }

// Technique 0 forward with 4 samples, 1 deferred.
void BM_SetInternalResolution(benchmark::State &state) {
	Rig &rig = GetRig();
	rig.system->Initialize(rig.renderer.get(), true);
	rig.system->SetAA(4);
	rig.system->SetRenderTechnique(RenderSystem::RenderTechnique(state.range(1)));
	const iVector2 size = SizeOf(state);
	for (auto _ : state) {
		rig.system->SetInternalResolution(size);
		glFinish();
	}
	rig.system->Free();
}
BENCHMARK(BM_SetInternalResolution)
    ->ArgsProduct({{640, 1280, 2560}, {0, 1}})
    ->ArgNames({"width", "deferred"})
    ->Unit(benchmark::kMillisecond);

// The same textures and attachments, each replaced as the render system replaces it.
struct DirectTargets {
	shared_ptr<vx::gpu::RenderTarget> main, compose;
	shared_ptr<Texture> compose_textures[2], depth, color_aa, depth_aa, gbuffer[4], frame_copy;

	shared_ptr<Texture> Make(vx::gpu::Renderer &r, const char *name, iVector2 size, Texture::Format format,
	                         Texture::AA aa) {
		shared_ptr<Texture> texture(r.NewTexture(name));
		r.CreateTexture(texture.get(), nullptr, 0, size.x, size.y, format, aa, kTarget, true);
		return texture;
	}
	void Set(vx::gpu::Renderer &r, iVector2 size, bool deferred) {
		for (auto &t : gbuffer)
			t = nullptr;
		depth = color_aa = depth_aa = nullptr;
		compose_textures[0] = Make(r, "t_compose0", size, Texture::RGBA8, Texture::NoAA);
		compose_textures[1] = Make(r, "t_compose1", size, Texture::RGBA8, Texture::NoAA);
		if (deferred) {
			const char *names[4] = {"t_gbuffer0", "t_gbuffer1", "t_gbuffer2", "t_gbuffer3"};
			for (int i = 0; i < 4; ++i)
				gbuffer[i] = Make(r, names[i], size, Texture::RGBAF, Texture::NoAA);
			depth = Make(r, "t_depth", size, Texture::Depth, Texture::NoAA);
			Texture *const colors[4] = {gbuffer[0].get(), gbuffer[1].get(), gbuffer[2].get(), gbuffer[3].get()};
			r.SetRenderTargetColorTexture(main.get(), colors, 4);
			r.SetRenderTargetDepthTexture(main.get(), depth.get());
		} else {
			color_aa = Make(r, "t_color_aa", size, Texture::RGBA8, Texture::MSAA4x);
			depth_aa = Make(r, "t_depth_aa", size, Texture::Depth, Texture::MSAA4x);
			r.SetRenderTargetColorTexture(main.get(), color_aa.get());
			r.SetRenderTargetDepthTexture(main.get(), depth_aa.get());
			depth = Make(r, "t_depth", size, Texture::Depth, Texture::NoAA);
		}
		r.SetRenderTargetColorTexture(compose.get(), compose_textures[0].get());
		r.SetRenderTargetDepthTexture(compose.get(), depth.get());
		frame_copy = Make(r, "t_framebuffer", iVector2(size.x / 2, size.y / 2), Texture::RGBAF, Texture::NoAA);
	}
};

void BM_YardstickDirectTargets(benchmark::State &state) {
	Rig &rig = GetRig();
	vx::gpu::Renderer &r = *rig.renderer;
	// The process holds what an initialised render system holds, as in the measured case, so that
	// both allocate from the same state (large textures are mostly the allocator's work here).
	rig.system->Initialize(rig.renderer.get(), true);
	DirectTargets targets;
	targets.main = r.NewRenderTarget();
	r.CreateRenderTarget(targets.main.get());
	targets.compose = r.NewRenderTarget();
	r.CreateRenderTarget(targets.compose.get());
	const iVector2 size = SizeOf(state);
	const bool deferred = state.range(1) != 0;
	targets.Set(r, size, deferred);
	for (auto _ : state) {
		targets.Set(r, size, deferred);
		glFinish();
	}
	rig.system->Free();
}
BENCHMARK(BM_YardstickDirectTargets)
    ->ArgsProduct({{640, 1280, 2560}, {0, 1}})
    ->ArgNames({"width", "deferred"})
    ->Unit(benchmark::kMillisecond);

} // namespace
