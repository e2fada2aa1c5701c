// The HSL effect's Apply against the same pass set up and drawn by hand (the shader made current
// with its declared values, the uniforms looked up and set, the render system's full-screen quad),
// alternated within one run on Mesa's software rasterizer, at 1x, 10x and 100x the pixels (100,
// 316 and 1000 pixels a side); each pass ends with glFinish. Then the skip path of neutral
// settings against a plain comparison of the same floats, for 1, 10 and 100 effects.
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/scene/post_process/hsl_post_process.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using vx::shared_ptr;
using Clock = std::chrono::steady_clock;

struct Rig {
	vx::io::Filesystem filesystem;
	shared_ptr<vx::egl::Renderer> renderer;
	shared_ptr<vx::render::RenderSystem> system;

	Rig() {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		vx::SetFilesystem(&filesystem);
		if (!vx::MountInternalCoreResources())
			std::abort();
		renderer = new vx::egl::Renderer;
		if (!renderer->Open(64, 64, 32, vx::Window::Hidden))
			std::abort();
		system = new vx::render::RenderSystem;
		if (!system->Initialize(renderer.get(), false))
			std::abort();
	}
};

Rig &GetRig() {
	static Rig *rig = new Rig;
	return *rig;
}

// An input and an output texture of side x side, a target, the viewport and internal resolution
// over them.
struct Pass {
	Rig &rig = GetRig();
	shared_ptr<vx::gpu::Texture> input, output;
	shared_ptr<vx::gpu::RenderTarget> target;
	vx::render::PrimitiveLists lists;

	explicit Pass(int side) {
		vx::gpu::Renderer &r = *rig.renderer;
		const auto usage =
		    vx::gpu::Texture::Usage(vx::gpu::Texture::IsRenderTarget | vx::gpu::Texture::IsShaderResource);
		input = r.NewTexture("input", side, side, vx::gpu::Texture::RGBA8, vx::gpu::Texture::NoAA, usage, false);
		output = r.NewTexture("output", side, side, vx::gpu::Texture::RGBA8, vx::gpu::Texture::NoAA, usage, false);
		target = r.NewRenderTarget();
		r.CreateRenderTarget(target.get());
		rig.system->SetInternalResolution(vx::iVector2(side, side));
		r.SetViewport(vx::fRect(0, 0, float(side), float(side)));
		r.SetDefaultStates();
		r.EnableDepthTest(false);
	}
};

// The same pass written out against the renderer, as a frame renderer of its own would.
void DrawByHand(Pass &pass, vx::gpu::Shader *shader, float h, float s, float l) {
	vx::gpu::Renderer &r = *pass.rig.renderer;
	r.SetRenderTargetColorTexture(pass.target.get(), pass.output.get());
	r.SetRenderTarget(pass.target.get());
	r.SetShader(shader);
	r.SetShaderVariables(shader->values.data(), uint32_t(shader->values.size()));
	r.SetShaderFloat(r.GetShaderVariable("u_H"), &h, 1);
	r.SetShaderFloat(r.GetShaderVariable("u_S"), &s, 1);
	r.SetShaderFloat(r.GetShaderVariable("u_L"), &l, 1);
	r.SetShaderTexture(r.GetShaderVariable("u_tex"), pass.input.get());
	pass.rig.system->DrawFullscreenQuad(pass.rig.system->GetViewportToInternalResolutionRatio());
}

void BM_HslApplyAgainstHand(benchmark::State &state) {
	Pass pass(int(state.range(0)));
	shared_ptr<vx::core::HSLPostProcess> hsl(new vx::core::HSLPostProcess);
	hsl->SetS(0.5f);
	// The first Apply loads the shader (inline without task workers); one untimed pass each.
	hsl->Apply(*pass.rig.system, pass.lists, pass.target.get(), pass.input.get(), pass.output.get());
	if (!hsl->Apply(*pass.rig.system, pass.lists, pass.target.get(), pass.input.get(), pass.output.get())) {
		state.SkipWithError("the effect does not draw");
		return;
	}
	DrawByHand(pass, hsl->GetShader(), 1, 0.5f, 1);
	glFinish();
	double apply_total = 0, hand_total = 0, apply_min = 1e30, hand_min = 1e30;
	std::vector<double> ratios;
	int round = 0;
	for (auto _ : state) {
		double times[2];
		// The order alternates, so that neither side always follows the other.
		for (int k = 0; k < 2; ++k) {
			const bool apply = (k + round) % 2 == 0;
			const auto start = Clock::now();
			if (apply)
				hsl->Apply(*pass.rig.system, pass.lists, pass.target.get(), pass.input.get(), pass.output.get());
			else
				DrawByHand(pass, hsl->GetShader(), 1, 0.5f, 1);
			glFinish();
			times[apply ? 0 : 1] = std::chrono::duration<double>(Clock::now() - start).count();
		}
		apply_total += times[0];
		hand_total += times[1];
		apply_min = std::min(apply_min, times[0]);
		hand_min = std::min(hand_min, times[1]);
		ratios.push_back(times[1] / times[0]);
		state.SetIterationTime(times[0]);
		++round;
	}
	std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
	const double n = double(round);
	state.counters["apply_us"] = apply_total / n * 1e6;
	state.counters["hand_us"] = hand_total / n * 1e6;
	state.counters["apply_min_us"] = apply_min * 1e6;
	state.counters["hand_min_us"] = hand_min * 1e6;
	// Above 1 when Apply is the faster: the hand-written pass's time over Apply's.
	state.counters["speed_vs_hand"] = hand_total / apply_total;
	state.counters["speed_vs_hand_med"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
	pass.rig.renderer->SetShader(nullptr);
	pass.rig.renderer->SetRenderTarget(nullptr);
}
BENCHMARK(BM_HslApplyAgainstHand)->Arg(100)->Arg(316)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Neutral settings: Apply answers false before any renderer call (its shader already loaded).
void BM_HslSkip(benchmark::State &state) {
	Pass pass(64);
	std::vector<shared_ptr<vx::core::HSLPostProcess>> effects;
	for (int64_t i = 0; i < state.range(0); ++i) {
		effects.emplace_back(new vx::core::HSLPostProcess);
		effects.back()->Apply(*pass.rig.system, pass.lists, pass.target.get(), pass.input.get(), pass.output.get());
	}
	for (auto _ : state)
		for (const auto &effect : effects)
			benchmark::DoNotOptimize(
			    effect->Apply(*pass.rig.system, pass.lists, pass.target.get(), pass.input.get(), pass.output.get()));
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HslSkip)->Arg(1)->Arg(10)->Arg(100);

// The yardstick: the same three floats compared with 1.
void BM_NeutralComparison(benchmark::State &state) {
	std::vector<shared_ptr<vx::core::HSLPostProcess>> effects;
	for (int64_t i = 0; i < state.range(0); ++i)
		effects.emplace_back(new vx::core::HSLPostProcess);
	for (auto _ : state)
		for (const auto &effect : effects) {
			const float h = effect->GetH(), s = effect->GetS(), l = effect->GetL();
			benchmark::DoNotOptimize(h == 1 && s == 1 && l == 1);
		}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NeutralComparison)->Arg(1)->Arg(10)->Arg(100);

} // namespace
