#pragma once

// Cubes of the default surface before the camera of the benchmark's render system, in two
// materials, and the yardstick that draws them without the render system: the same buffers,
// programs and uniform values, in single draws or one instanced draw in plain OpenGL.

#include "bench/engine/render_system/render_system_rig.h"
#include "engine/foundation/array_list.h"
#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/render_system/light_source.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_state_cache.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/gl/gl_shader_inputs.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

using vx::render::Material;
using vx::render::RenderPass;
using vx::render::RenderPrimitive;
using vx::render::SurfaceShader;

// The size frames are drawn at: the window's 64 x 64, or another internal resolution of the render
// system, whose targets every pass then fills at that size (the window shows their corner).
inline iVector2 &CubeViewSize() {
	static iVector2 size(64, 64);
	return size;
}
inline fRect CubeViewport() { return fRect(0, 0, float(CubeViewSize().x), float(CubeViewSize().y)); }

struct CubeRig {
	CubeRig() : rig(GetRig()) {
		RenderSystem &system = *rig.system;
		if (!system.IsInitialized())
			system.Initialize(rig.renderer.get(), true);
		system.SetRenderTechnique(RenderSystem::TechniqueForward);
		const char *path = "@core/surfaces/default.isl";
		shared_ptr<core::Shader> parsed(new core::Shader);
		parsed->name = path;
		parsed->Parse(rig.filesystem.FileToString(string(path)).text());
		surface = new SurfaceShader(path);
		surface->Create(&system, parsed.get());
		for (int i = 0; i < 2; ++i) {
			materials[i] = new Material(path);
			materials[i]->surface_shader = surface;
			if (gpu::Shader *program = surface->GetProgram(false, RenderPass::FS_Constant))
				materials[i]->values = program->values;
			materials[i]->SetReady();
		}
		const float vertices[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
		const uint16_t indices[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
		                            3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};
		gpu::Renderer &r = *rig.renderer;
		vertex_buffer = r.NewBuffer(vertices, sizeof(vertices), gpu::Buffer::Vertex);
		index_buffer = r.NewBuffer(indices, sizeof(indices), gpu::Buffer::Index);
		layout.AddAttribute(core::VertexAttribute::Position, 3, gpu::ValueFloat);
		layout.End();
	}

	bool Ready() const {
		return surface->GetState() == gpu::Resource::Ready && surface->GetProgram(false, RenderPass::FS_Constant) &&
		       surface->GetProgram(true, RenderPass::FS_Constant);
	}
	// count cubes on a grid 40 wide, each a little farther than the one before; alternate
	// materials or all of the first.
	std::vector<RenderPrimitive> Primitives(uint32_t count, bool alternate) {
		std::vector<RenderPrimitive> primitives(count);
		for (uint32_t i = 0; i < count; ++i) {
			RenderPrimitive &p = primitives[i];
			p.index_count = 36;
			p.index_buffer = index_buffer.get();
			p.vertex_buffer = vertex_buffer.get();
			p.vertex_layout = layout;
			p.material = materials[alternate ? i & 1 : 0].get();
			p.picking_id = i;
			p.world =
			    Matrix4::TransformationMatrix(Vector3(float(i % 40) - 20, float(i / 40) - 12, 30 + float(i) * 0.01f),
			                                  Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0.2f));
		}
		return primitives;
	}
	// The compose target bound and cleared, the camera at the origin.
	void Begin() {
		gpu::Renderer &r = *rig.renderer;
		r.SetRenderTarget(rig.system->GetComposeRenderTarget());
		r.SetViewport(CubeViewport());
		r.SetDefaultStates();
		rig.system->SetView(Matrix4::Identity, ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
		r.Clear(Color(0, 0, 0, 1), 1, gpu::Renderer::ClearAll);
	}
	void End() {
		glFinish();
		rig.renderer->SetRenderTarget(nullptr);
	}

	Rig &rig;
	shared_ptr<SurfaceShader> surface;
	shared_ptr<Material> materials[2];
	shared_ptr<gpu::Buffer> vertex_buffer, index_buffer;
	gpu::VertexLayout layout;
};

inline CubeRig &GetCubeRig() {
	static CubeRig *rig = new CubeRig;
	return *rig;
}

// The rig once its surface compiled; null, the benchmark skipped, otherwise.
inline CubeRig *ReadyCubeRig(benchmark::State &state) {
	CubeRig &rig = GetCubeRig();
	if (rig.Ready())
		return &rig;
	state.SkipWithError("the default surface did not compile");
	return nullptr;
}

// One object of a scene: its cube, in the shadow pass when shadow casters are gathered.
class CubeRenderable : public render::IRenderable {
public:
	explicit CubeRenderable(const RenderPrimitive &primitive) : primitive(primitive) {}
	MinMax GetMinMax() const override { return primitive.bounds; }
	bool IsVisible(const FrustumPlanes &) const override { return true; }
	void GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &, const Matrix4 &,
	                         render::PrimitiveLists &lists, Context context) override {
		lists.primitives[context == ContextShadow ? RenderPass::Shadow : RenderPass::Opaque].push_back(primitive);
	}

	RenderPrimitive primitive;
};

// The cubes, each handed out by a renderable of its own, with their bounds.
struct CubeScene {
	explicit CubeScene(std::vector<RenderPrimitive> cubes) : primitives(std::move(cubes)) {
		for (RenderPrimitive &p : primitives) {
			p.bounds = MinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1)).Transformed(p.world);
			renderables.push_back(new CubeRenderable(p));
		}
	}
	std::vector<RenderPrimitive> primitives;
	shared_array_list<render::IRenderable *> renderables;
};

// Frames of one benchmark case drawn at 64 x 64 (the window) or, for a height of 720, at 1280 x 720;
// the window's size again afterwards.
class CubeViewSizeScope {
public:
	CubeViewSizeScope(CubeRig &rig, int64_t height) : rig(rig) {
		Set(height == 720 ? iVector2(1280, 720) : iVector2(64, 64));
	}
	~CubeViewSizeScope() { Set(iVector2(64, 64)); }
	CubeViewSizeScope(const CubeViewSizeScope &) = delete;
	CubeViewSizeScope &operator=(const CubeViewSizeScope &) = delete;

private:
	void Set(const iVector2 &size) {
		if (CubeViewSize().x == size.x && CubeViewSize().y == size.y)
			return;
		CubeViewSize() = size;
		rig.rig.system->SetInternalResolution(size);
	}
	CubeRig &rig;
};

// The window bound with the viewport over the frame and the camera at the origin, as a frame begins.
inline void PrepareCubeView(CubeRig &rig) {
	gpu::Renderer &r = *rig.rig.renderer;
	r.SetRenderTarget(nullptr);
	r.SetViewport(CubeViewport());
	r.SetDefaultStates();
	rig.rig.system->SetView(Matrix4::Identity, ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
}

// The compose texture presented to the window as a frame's end does, by hand; then glFinish.
inline void PresentComposeByHand(CubeRig &rig) {
	gpu::Renderer &r = *rig.rig.renderer;
	RenderSystem &system = *rig.rig.system;
	r.SetRenderTarget(nullptr);
	r.EnableDepthTest(false);
	r.EnableDepthWrite(false);
	if (r.SetShader(system.GetCoreShader(render::ShaderSingleTexture2D))) {
		r.SetShaderTexture(r.GetShaderVariable("u_tex"), system.GetComposeTexture(0));
		system.DrawScreenQuad(fRect(0, 0, 1, 1), fRect(0, 0, 1, 1));
	}
	r.EnableDepthWrite(true);
	r.EnableDepthTest(true);
	glFinish();
}

// The compose texture's bytes, read back after a frame; empty when it cannot be read.
inline std::vector<uint8_t> ComposePixels(CubeRig &rig) {
	Picture picture;
	if (!rig.rig.renderer->CaptureTexture(rig.rig.system->GetComposeTexture(0), picture) || !picture.GetData())
		return {};
	return std::vector<uint8_t>(picture.GetData(),
	                            picture.GetData() + size_t(picture.GetStride()) * picture.GetHeight());
}

// The cubes drawn by hand with one pass program (and the light's values in a light pass): with one
// material, the records filled here and drawn as one instanced draw in plain OpenGL from a buffer
// of its own; otherwise the loop of single draws with the uploads a commit makes.
class DirectCubeDraws {
public:
	DirectCubeDraws(CubeRig &rig, uint32_t capacity) : rig(rig), staging(size_t(capacity) * 20) {
		glGenBuffers(1, &records);
		glBindBuffer(GL_ARRAY_BUFFER, records);
		glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging.size() * sizeof(float)), nullptr, GL_DYNAMIC_DRAW);
	}
	~DirectCubeDraws() { glDeleteBuffers(1, &records); }

	// False when the instanced program has no model matrix input.
	bool Draw(const std::vector<RenderPrimitive> &primitives, bool alternate,
	          RenderPass::Shader slot = RenderPass::FS_Constant, const render::LightSource *light = nullptr) {
		gpu::Renderer &r = *rig.rig.renderer;
		RenderSystem &system = *rig.rig.system;
		const uint32_t count = uint32_t(primitives.size());
		vx::render::ApplyDrawState(&r, 0, RenderPass::Opaque, light != nullptr);
		// The vertex source feeds the inputs of the program bound when it is set: program first.
		auto sources = [&] {
			r.SetIndexSource(rig.index_buffer.get());
			r.SetVertexSource(rig.vertex_buffer.get(), rig.layout);
		};
		auto upload = [&](gpu::Shader *program, const Material &material, uint32_t id) {
			vx::render::SetShaderEngineValues(system);
			r.SetShaderPickingIdBuiltin(id);
			if (light)
				vx::render::SetShaderLightValues(system, *light);
			r.SetShaderVariables(program->values.data(), uint32_t(program->values.size()));
			r.SetShaderVariables(material.values.data(), uint32_t(material.values.size()));
		};
		if (!alternate) {
			gpu::Shader *program = rig.surface->GetProgram(true, slot);
			const auto *inputs = dynamic_cast<const egl::ShaderInputs *>(program);
			const int location = inputs ? inputs->input_locations[egl::ShaderInputs::instance_model_matrix] : -1;
			if (location < 0)
				return false;
			const GLuint matrix = GLuint(location);
			r.SetShader(program);
			sources();
			r.SetWorldMatrix(Matrix4::Identity);
			upload(program, *rig.materials[0], 0);
			for (uint32_t i = 0; i < count; ++i) {
				const float *m = primitives[i].world.e;
				const float record[20] = {m[0],  m[4], m[8], 0,    m[1],  m[5], m[9], 0, m[2], m[6],
				                          m[10], 0,    m[3], m[7], m[11], 1,    0,    0, 0,    0};
				std::memcpy(staging.data() + size_t(i) * 20, record, sizeof(record));
			}
			glBindBuffer(GL_ARRAY_BUFFER, records);
			glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(count) * 80), staging.data());
			for (GLuint c = 0; c < 4; ++c) {
				glEnableVertexAttribArray(matrix + c);
				glVertexAttribPointer(matrix + c, 4, GL_FLOAT, GL_FALSE, 80, reinterpret_cast<const void *>(16 * c));
				glVertexAttribDivisor(matrix + c, 1);
			}
			glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, GLsizei(count));
			for (GLuint c = 0; c < 4; ++c) {
				glVertexAttribDivisor(matrix + c, 0);
				glDisableVertexAttribArray(matrix + c);
			}
			return true;
		}
		gpu::Shader *program = rig.surface->GetProgram(false, slot);
		r.SetShader(program);
		sources();
		for (uint32_t i = 0; i < count; ++i) {
			r.SetWorldMatrix(primitives[i].world);
			upload(program, *rig.materials[i & 1], i);
			r.DrawIndexed(gpu::PrimitiveTriangle, 36, gpu::ValueUShort, 0);
		}
		return true;
	}

private:
	CubeRig &rig;
	std::vector<float> staging;
	GLuint records = 0;
};

// Null when the frame drawn by hand (by_hand answering false when it cannot draw) leaves the
// compose texture as a frame of DrawRenderables over the same cubes and lights leaves it, both
// under white ambient light so that the cubes show; otherwise why the yardstick cannot be used.
template <class F>
const char *CompareWithDrawRenderables(CubeRig &rig, uint32_t count, bool alternate, render::LightSystem *lights,
                                       F by_hand) {
	RenderSystem &system = *rig.rig.system;
	const Color ambient = system.GetAmbientColor();
	system.SetAmbientColor(Color(1, 1, 1, 1));
	CubeScene scene(rig.Primitives(count, alternate));
	system.SetAA(1);
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
	PrepareCubeView(rig);
	system.BeginDrawFrame();
	system.DrawRenderables(scene.renderables, lights);
	system.EndDrawFrame();
	const std::vector<uint8_t> drawn = ComposePixels(rig);
	PrepareCubeView(rig);
	const bool drawn_by_hand = by_hand();
	const std::vector<uint8_t> yardstick = ComposePixels(rig);
	system.SetAmbientColor(ambient);
	if (!drawn_by_hand)
		return "the instanced program has no model matrix input";
	if (drawn.empty() || drawn != yardstick)
		return "the hand-written frame draws other pixels than DrawRenderables";
	return nullptr;
}

// The median of the values; 0 for none.
inline double MedianOf(std::vector<double> values) {
	if (values.empty())
		return 0.0;
	std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
	return values[values.size() / 2];
}

// Each iteration runs one round of each contender, which answers its own time in milliseconds, the
// order swapped every round, so that both meet the same load on this shared machine. The counters
// give each one's median and minimum under its name and the median of the per-round ratios of the
// first to the second ("ratio_med"), which one slow round cannot move.
template <class A, class B>
void AlternateRounds(benchmark::State &state, A first, B second, const char *first_name, const char *second_name) {
	std::vector<double> a, b, ratios;
	for (auto _ : state) {
		double x, y;
		if (a.size() & 1) {
			y = second();
			x = first();
		} else {
			x = first();
			y = second();
		}
		a.push_back(x);
		b.push_back(y);
		ratios.push_back(x / y);
	}
	state.counters[first_name] = MedianOf(a);
	state.counters[second_name] = MedianOf(b);
	state.counters["ratio_med"] = MedianOf(ratios);
	state.counters[std::string(first_name) + "_min"] = *std::min_element(a.begin(), a.end());
	state.counters[std::string(second_name) + "_min"] = *std::min_element(b.begin(), b.end());
}

// The CPU time of the whole process (every thread: the driver's rasterizer threads too), in
// milliseconds.
inline double ProcessCpuMilliseconds() {
	timespec t{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
	return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The time of one call, in milliseconds.
template <class F> double MillisecondsOf(F &&call) {
	const auto start = std::chrono::steady_clock::now();
	call();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration draws one engine frame and one yardstick frame in turns (engine_ms, yardstick_ms,
// ratio_med); the iteration time is the pair's.
template <class E, class Y> void AlternateFrames(benchmark::State &state, E engine_frame, Y yardstick_frame) {
	AlternateRounds(
	    state, [&] { return MillisecondsOf(engine_frame); }, [&] { return MillisecondsOf(yardstick_frame); },
	    "engine_ms", "yardstick_ms");
}

} // namespace vx::test
