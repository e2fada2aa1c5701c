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

// 1,000 cubes of the default surface before the camera, drawn into the compose target.
struct CubeRig {
	static constexpr uint32_t cubes = 1000;

	CubeRig() : rig(vx::test::GetRig()) {
		RenderSystem &system = *rig.system;
		if (!system.IsInitialized())
			system.Initialize(rig.renderer.get(), true);
		system.SetRenderTechnique(RenderSystem::TechniqueForward);
		const char *path = "@core/surfaces/default.isl";
		shared_ptr<vx::core::Shader> parsed(new vx::core::Shader);
		parsed->name = path;
		parsed->Parse(rig.filesystem.FileToString(vx::string(path)).text());
		surface = new SurfaceShader(path);
		surface->Create(&system, parsed.get());
		for (int i = 0; i < 2; ++i) {
			materials[i] = new Material(path);
			materials[i]->surface_shader = surface;
			if (vx::gpu::Shader *program = surface->GetProgram(false, RenderPass::FS_Constant))
				materials[i]->values = program->values;
			materials[i]->SetReady();
		}
		const float vertices[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
		const uint16_t indices[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
		                            3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
		vx::gpu::Renderer &r = *rig.renderer;
		vertex_buffer = r.NewBuffer(vertices, sizeof(vertices), vx::gpu::Buffer::Vertex);
		index_buffer = r.NewBuffer(indices, sizeof(indices), vx::gpu::Buffer::Index);
		records = r.NewBuffer(nullptr, cubes * vx::render::kInstanceRecordSize, vx::gpu::Buffer::Vertex,
		                      vx::gpu::Buffer::Dynamic);
		layout.AddAttribute(vx::core::VertexAttribute::Position, 3, vx::gpu::ValueFloat);
		layout.End();
	}

	bool Ready() const {
		return surface->GetState() == vx::gpu::Resource::Ready && surface->GetProgram(false, RenderPass::FS_Constant) &&
		       surface->GetProgram(true, RenderPass::FS_Constant);
	}
	std::vector<RenderPrimitive> Primitives(bool alternate) {
		std::vector<RenderPrimitive> primitives(cubes);
		for (uint32_t i = 0; i < cubes; ++i) {
			RenderPrimitive &p = primitives[i];
			p.index_count = 36;
			p.index_buffer = index_buffer.get();
			p.vertex_buffer = vertex_buffer.get();
			p.vertex_layout = layout;
			p.material = materials[alternate ? i & 1 : 0].get();
			p.picking_id = i;
			p.world = vx::Matrix4::TransformationMatrix(
			    vx::Vector3(float(i % 40) - 20, float(i / 40) - 12, 30 + float(i) * 0.01f), vx::Vector3(0, 0, 0),
			    vx::Vector3(0.2f, 0.2f, 0.2f));
		}
		return primitives;
	}
	void Begin() {
		vx::gpu::Renderer &r = *rig.renderer;
		r.SetRenderTarget(rig.system->GetComposeRenderTarget());
		r.SetViewport(vx::fRect(0, 0, 64, 64));
		r.SetDefaultStates();
		rig.system->SetView(vx::Matrix4::Identity,
		                    vx::ComputePerspectiveProjectionMatrix(0.1f, 100, 1, vx::Vector2(1, 1)));
		r.Clear(vx::Color(0, 0, 0, 1), 1, vx::gpu::Renderer::ClearAll);
	}
	void End() {
		glFinish();
		rig.renderer->SetRenderTarget(nullptr);
	}

	vx::test::Rig &rig;
	shared_ptr<SurfaceShader> surface;
	shared_ptr<Material> materials[2];
	shared_ptr<vx::gpu::Buffer> vertex_buffer, index_buffer, records;
	vx::gpu::VertexLayout layout;
};

CubeRig &GetCubeRig() {
	static CubeRig *rig = new CubeRig;
	return *rig;
}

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
	const std::vector<RenderPrimitive> primitives = rig.Primitives(state.range(0) != 0);
	const RenderPass pass = ConstantPass();
	for (auto _ : state) {
		rig.Begin();
		vx::render::DrawRenderPrimitives(rig.rig.system.get(), primitives.data(), CubeRig::cubes, pass);
		rig.End();
	}
	state.SetItemsProcessed(state.iterations() * CubeRig::cubes);
}
BENCHMARK(BM_DrawRenderPrimitives)->ArgName("alternate_materials")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same draws without the render system: one instanced draw of records filled by hand and drawn
// in plain OpenGL, or the loop of single draws with the uploads a commit makes.
void BM_YardstickDirectDraws(benchmark::State &state) {
	CubeRig &rig = GetCubeRig();
	if (!rig.Ready()) {
		state.SkipWithError("the default surface did not compile");
		return;
	}
	const bool alternate = state.range(0) != 0;
	const std::vector<RenderPrimitive> primitives = rig.Primitives(alternate);
	vx::gpu::Renderer &r = *rig.rig.renderer;
	RenderSystem &system = *rig.rig.system;
	std::vector<float> staging(CubeRig::cubes * 20);
	const auto *inputs =
	    dynamic_cast<const vx::egl::ShaderInputs *>(rig.surface->GetProgram(true, RenderPass::FS_Constant));
	const int matrix_location = inputs ? inputs->input_locations[vx::egl::ShaderInputs::instance_model_matrix] : -1;
	if (!alternate && matrix_location < 0) {
		state.SkipWithError("the instanced program has no model matrix input");
		return;
	}
	const GLuint matrix = GLuint(matrix_location);
	GLuint raw_records = 0;
	glGenBuffers(1, &raw_records);
	glBindBuffer(GL_ARRAY_BUFFER, raw_records);
	glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging.size() * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
	for (auto _ : state) {
		rig.Begin();
		vx::render::ApplyDrawState(&r, 0, RenderPass::Opaque, false);
		r.SetIndexSource(rig.index_buffer.get());
		r.SetVertexSource(rig.vertex_buffer.get(), rig.layout);
		if (!alternate) {
			vx::gpu::Shader *program = rig.surface->GetProgram(true, RenderPass::FS_Constant);
			r.SetShader(program);
			r.SetWorldMatrix(vx::Matrix4::Identity);
			vx::render::SetShaderEngineValues(system);
			r.SetShaderPickingIdBuiltin(0);
			r.SetShaderVariables(program->values.data(), uint32_t(program->values.size()));
			r.SetShaderVariables(rig.materials[0]->values.data(), uint32_t(rig.materials[0]->values.size()));
			for (uint32_t i = 0; i < CubeRig::cubes; ++i) {
				const float *m = primitives[i].world.e;
				float *o = staging.data() + i * 20;
				const float record[20] = {m[0],  m[4], m[8], 0,    m[1],  m[5], m[9], 0, m[2], m[6],
				                          m[10], 0,    m[3], m[7], m[11], 1,    0,    0, 0,    0};
				std::memcpy(o, record, sizeof(record));
			}
			// The instanced draw itself in plain OpenGL: the records uploaded to a buffer of the
			// bench's own and fed as four per-instance columns of the model matrix.
			glBindBuffer(GL_ARRAY_BUFFER, raw_records);
			glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(staging.size() * sizeof(float)), staging.data());
			for (GLuint c = 0; c < 4; ++c) {
				glEnableVertexAttribArray(matrix + c);
				glVertexAttribPointer(matrix + c, 4, GL_FLOAT, GL_FALSE, 80, reinterpret_cast<const void *>(16 * c));
				glVertexAttribDivisor(matrix + c, 1);
			}
			glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, GLsizei(CubeRig::cubes));
			for (GLuint c = 0; c < 4; ++c) {
				glVertexAttribDivisor(matrix + c, 0);
				glDisableVertexAttribArray(matrix + c);
			}
		} else {
			vx::gpu::Shader *program = rig.surface->GetProgram(false, RenderPass::FS_Constant);
			r.SetShader(program);
			for (uint32_t i = 0; i < CubeRig::cubes; ++i) {
				r.SetWorldMatrix(primitives[i].world);
				vx::render::SetShaderEngineValues(system);
				r.SetShaderPickingIdBuiltin(i);
				r.SetShaderVariables(program->values.data(), uint32_t(program->values.size()));
				const Material &material = *rig.materials[i & 1];
				r.SetShaderVariables(material.values.data(), uint32_t(material.values.size()));
				r.DrawIndexed(vx::gpu::PrimitiveTriangle, 36, vx::gpu::ValueUShort, 0);
			}
		}
		rig.End();
	}
	glDeleteBuffers(1, &raw_records);
	state.SetItemsProcessed(state.iterations() * CubeRig::cubes);
}
BENCHMARK(BM_YardstickDirectDraws)->ArgName("alternate_materials")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
