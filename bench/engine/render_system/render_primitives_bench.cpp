// Sorting, the draw-state cache and drawing of render primitives, against yardsticks in the same run:
// - the radix sort of 1,000, 10,000 and 100,000 sort records (random depths, 16 materials, 16
//   vertex buffers) against std::stable_sort of the same records; both copy the input first;
// - 10,000 single draws through Commit against a renderer that only counts the calls, with the
//   same material throughout and with a material change between draws (the world matrix changes
//   every time), against the loop of the same renderer calls without the cache;
// - on Mesa's software rasterizer, 1,000 cubes of one material (one instanced run) through
//   DrawRenderPrimitives against the same instanced draw of the same buffers, records and program
//   in plain OpenGL (glDrawElementsInstanced on a buffer of the bench's own, uniforms set through the
//   renderer), and 1,000 cubes of alternating materials (single draws) against
//   the direct loop of 1,000 draws with the same uploads. Each iteration ends with glFinish.
#include "bench/engine/render_system/cube_rig.h"
#include "bench/engine/render_system/render_system_rig.h"
#include "engine/math/projection.h"
#include "engine/render_system/render_material.h"
#include "engine/renderer/gl/gl_shader_inputs.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_state_cache.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/surface_shader.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace vx::render {
// The bench sets the renderer of a render system that was never initialised.
struct RenderSystemTestAccess {
	static void SetRenderer(RenderSystem &system, gpu::Renderer *renderer) { system.renderer = renderer; }
};
} // namespace vx::render

namespace {

using vx::shared_ptr;
using vx::render::Material;
using vx::render::RenderPass;
using vx::render::RenderPrimitive;
using vx::render::RenderPrimitiveSortRecord;
using vx::render::RenderStateCache;
using vx::render::RenderSystem;
using vx::render::SurfaceShader;

std::vector<RenderPrimitiveSortRecord> RandomRecords(uint32_t count) {
	std::mt19937_64 random(11);
	std::uniform_real_distribution<float> depth(-100, 100);
	std::vector<RenderPrimitiveSortRecord> records(count);
	for (RenderPrimitiveSortRecord &r : records) {
		r.key[0] = vx::render::DepthSortKey(depth(random));
		r.key[1] = 0x7f0012340000ull + (random() % 16) * 0x140;
		r.key[2] = 0x7f0056780000ull + (random() % 16) * 0x60;
		r.primitive = nullptr;
	}
	return records;
}

void BM_SortRenderPrimitives(benchmark::State &state) {
	const uint32_t count = uint32_t(state.range(0));
	const std::vector<RenderPrimitiveSortRecord> input = RandomRecords(count);
	std::vector<RenderPrimitiveSortRecord> a(count), b(count);
	for (auto _ : state) {
		std::memcpy(a.data(), input.data(), count * sizeof(RenderPrimitiveSortRecord));
		benchmark::DoNotOptimize(vx::render::SortRenderPrimitives(count, a.data(), b.data()));
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SortRenderPrimitives)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_YardstickStableSort(benchmark::State &state) {
	const uint32_t count = uint32_t(state.range(0));
	const std::vector<RenderPrimitiveSortRecord> input = RandomRecords(count);
	std::vector<RenderPrimitiveSortRecord> a(count);
	for (auto _ : state) {
		std::memcpy(a.data(), input.data(), count * sizeof(RenderPrimitiveSortRecord));
		std::stable_sort(a.begin(), a.end(),
		                 [](const RenderPrimitiveSortRecord &x, const RenderPrimitiveSortRecord &y) {
			                 return std::lexicographical_compare(x.key, x.key + 3, y.key, y.key + 3);
		                 });
		benchmark::DoNotOptimize(a.data());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_YardstickStableSort)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A back end that only counts: every program can be made current.
class CountingRenderer : public vx::gpu::Renderer {
public:
	bool SetShader(vx::gpu::Shader *) override {
		++calls;
		return true;
	}
	void SetShaderVariables(const vx::gpu::ShaderValue *, uint32_t) override { ++calls; }
	void SetShaderTransformBuiltins(const vx::Matrix44 &, const vx::Matrix4 &, const vx::Matrix4 &, const vx::Matrix4 *,
	                                const vx::Matrix4 *, const void *, const void *, const vx::Matrix4 *,
	                                uint32_t) override {
		++calls;
	}
	void DrawIndexed(vx::gpu::PrimitiveType, uint32_t, vx::gpu::ValueType, uint32_t) override { ++calls; }
	uint64_t calls = 0;
};

struct CommitRig {
	static constexpr uint32_t draws = 10000;

	CommitRig() {
		renderer = new CountingRenderer;
		system = new RenderSystem;
		vx::render::RenderSystemTestAccess::SetRenderer(*system, renderer.get());
		program = new vx::gpu::Shader("program");
		program->values.resize(4);
		for (int i = 0; i < 2; ++i) {
			materials[i] = new Material("material");
			materials[i]->values.resize(4);
		}
		layout.AddAttribute(vx::core::VertexAttribute::Position, 3, vx::gpu::ValueFloat);
		layout.End();
		for (uint32_t i = 0; i < draws; ++i)
			worlds.push_back(vx::Matrix4::TranslationMatrix(vx::Vector3(float(i), 0, 5)));
	}
	~CommitRig() { vx::render::RenderSystemTestAccess::SetRenderer(*system, nullptr); }

	shared_ptr<CountingRenderer> renderer;
	shared_ptr<RenderSystem> system;
	shared_ptr<vx::gpu::Shader> program;
	shared_ptr<Material> materials[2];
	vx::gpu::Buffer index_buffer, vertex_buffer;
	vx::gpu::VertexLayout layout;
	std::vector<vx::Matrix4> worlds;
};

void BM_CommitSingleDraws(benchmark::State &state) {
	CommitRig rig;
	const bool alternate = state.range(0) != 0;
	RenderStateCache &cache = rig.system->GetRenderStateCache();
	for (auto _ : state) {
		cache.Reset();
		for (uint32_t i = 0; i < CommitRig::draws; ++i) {
			cache.SetShader(rig.program.get());
			cache.SetMaterial(rig.materials[alternate ? i & 1 : 0].get());
			cache.SetDrawState(0);
			cache.SetIndexBuffer(&rig.index_buffer);
			cache.SetVertexBuffer(&rig.vertex_buffer);
			cache.SetVertexLayout(rig.layout);
			cache.SetSkin(nullptr);
			cache.SetPass(RenderPass::Opaque);
			cache.SetLight(nullptr);
			cache.SetWorld(rig.worlds[i]);
			cache.SetPickingId(i);
			if (cache.Commit(*rig.system))
				rig.renderer->DrawIndexed(vx::gpu::PrimitiveTriangle, 36, vx::gpu::ValueUShort, 0);
		}
	}
	state.SetItemsProcessed(state.iterations() * CommitRig::draws);
}
BENCHMARK(BM_CommitSingleDraws)->ArgName("material_change")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The calls a commit makes for a changed world (and material), sent without the cache.
void BM_YardstickDirectSingleDraws(benchmark::State &state) {
	CommitRig rig;
	const bool alternate = state.range(0) != 0;
	CountingRenderer &r = *rig.renderer;
	for (auto _ : state) {
		r.SetShader(rig.program.get());
		for (uint32_t i = 0; i < CommitRig::draws; ++i) {
			r.SetWorldMatrix(rig.worlds[i]);
			vx::render::SetShaderEngineValues(*rig.system);
			r.SetShaderPickingIdBuiltin(i);
			if (alternate) {
				r.SetShaderVariables(rig.program->values.data(), 4);
				r.SetShaderVariables(rig.materials[i & 1]->values.data(), 4);
			}
			r.DrawIndexed(vx::gpu::PrimitiveTriangle, 36, vx::gpu::ValueUShort, 0);
		}
	}
	state.SetItemsProcessed(state.iterations() * CommitRig::draws);
}
BENCHMARK(BM_YardstickDirectSingleDraws)->ArgName("material_change")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

using vx::test::CubeRig;
using vx::test::GetCubeRig;

constexpr uint32_t kCubes = 1000;

RenderPass ConstantPass() {
	RenderPass pass;
	pass.pass = RenderPass::Opaque;
	pass.shader = RenderPass::FS_Constant;
	return pass;
}

void BM_DrawRenderPrimitives(benchmark::State &state) {
	CubeRig &rig = GetCubeRig();
	if (!rig.Ready()) {
		state.SkipWithError("the default surface did not compile");
		return;
	}
	const std::vector<RenderPrimitive> primitives = rig.Primitives(kCubes, state.range(0) != 0);
	const RenderPass pass = ConstantPass();
	for (auto _ : state) {
		rig.Begin();
		vx::render::DrawRenderPrimitives(rig.rig.system.get(), primitives.data(), kCubes, pass);
		rig.End();
	}
	state.SetItemsProcessed(state.iterations() * kCubes);
}
BENCHMARK(BM_DrawRenderPrimitives)->ArgName("alternate_materials")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same draws without the render system.
void BM_YardstickDirectDraws(benchmark::State &state) {
	CubeRig &rig = GetCubeRig();
	if (!rig.Ready()) {
		state.SkipWithError("the default surface did not compile");
		return;
	}
	const bool alternate = state.range(0) != 0;
	const std::vector<RenderPrimitive> primitives = rig.Primitives(kCubes, alternate);
	vx::test::DirectCubeDraws direct(rig, kCubes);
	for (auto _ : state) {
		rig.Begin();
		const bool drawn = direct.Draw(primitives, alternate);
		rig.End();
		if (!drawn) {
			state.SkipWithError("the instanced program has no model matrix input");
			return;
		}
	}
	state.SetItemsProcessed(state.iterations() * kCubes);
}
BENCHMARK(BM_YardstickDirectDraws)->ArgName("alternate_materials")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
