// A frame of a terrain against the same patches drawn by hand, in the same run, on Mesa's software
// rasterizer: a terrain of (1024, 128, 1024) over a 256 x 256 heightmap of hills, seen at a slant
// from 60 above its -Z edge, forward, no lights. The terrain's frame chooses its patches again on
// every draw; the yardstick draws, through the same render system frame, a primitive that replays
// the patch list of the first frame with the same buffers, program and uniform values. Both end
// with glFinish.
#include "bench/engine/render_system/cube_rig.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/terrain/terrain.h"
#include "engine/scene/terrain/terrain_primitive.h"
#include "engine/scene/terrain/terrain_renderable.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/renderer/shader_language/glsl_builtins.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vx;
using core::TerrainPrimitive;
using core::TerrainRenderable;

constexpr float kPi = 3.14159265358979f;
// With diffuse at zero and no lights in the frame, the colour comes from the constant term, which
// varies with the pixel's UV.
const char *const kSurface = "surface { terrain: true } variant { pixel { source %{ %diffuse% = vec3(0.0);"
                             " %constant% = vec3(vPixelUV0, 1.0); %} } }";

// Owns the scene both benchmarks draw. The scene serves to load the terrain and hold the eye; the
// timed frames go straight to the render system.
struct TerrainRig {
	test::CubeRig &cubes;
	shared_ptr<core::Scene> scene;
	shared_ptr<core::Node> eye, ground;
	shared_ptr<core::Terrain> terrain;
	// Given to SetView in place of the scene camera's own projection. The aspect of (1, 1) fits
	// the square 64 x 64 viewport.
	Matrix44 projection = ComputePerspectiveProjectionMatrix(0.5f, 5000, 1, Vector2(1, 1));

	explicit TerrainRig(test::CubeRig &cubes) : cubes(cubes), scene(new core::Scene) {
		io::Filesystem &fs = cubes.rig.filesystem;
		// Both files are written before the terrain is given their paths further down, so they
		// exist by the time it loads them.
		fs.FileSave(string("@core/bench/terrain.isl"), kSurface, std::strlen(kSurface));
		std::vector<uint16_t> samples(256 * 256);
		// Samples stay between 32768 - 16000 = 16768 and 32768 + 16000 = 48768, so the conversion
		// to 16 bits cannot wrap.
		for (uint32_t z = 0; z < 256; ++z)
			for (uint32_t x = 0; x < 256; ++x)
				samples[z * 256 + x] =
				    uint16_t(32768 + 16000 * std::sin(float(x) * 0.05f) * std::cos(float(z) * 0.07f));
		fs.FileSave(string("@core/bench/terrain.raw"), samples.data(), samples.size() * 2);

		scene->AddSystem(shared_ptr<core::SceneSystem>(new core::TransformSystem));
		scene->AddSystem(shared_ptr<core::SceneSystem>(new core::CameraSystem));
		scene->AddSystem(shared_ptr<core::SceneSystem>(new core::RenderableSystem(cubes.rig.system.get(), false)));
		eye = new core::Node("eye");
		// A turn of pi / 8, or 22.5 degrees, about X gives the slanted view.
		eye->AddComponent(new core::Transform(Vector3(0, 60, -560), Vector3(kPi / 8, 0, 0)));
		eye->AddComponent(new core::Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		ground = new core::Node("ground");
		ground->AddComponent(new core::Transform);
		terrain = new core::Terrain;
		ground->AddComponent(terrain.get());
		terrain->SetHeightmapResolution(iVector2(256, 256));
		terrain->SetHeightmap("@core/bench/terrain.raw");
		terrain->SetSurfaceShader("@core/bench/terrain.isl");
		scene->AddNode(ground.get());
		scene->UpdateAndCommitWaitAll();
	}
	~TerrainRig() { scene->Dispose(); }

	// True once the patches can be drawn by hand as well: the shader is ready and has not failed,
	// the terrain is loaded, and the full patch mesh has indices.
	bool Ready() const {
		const TerrainRenderable &r = *terrain->GetTerrainRenderable();
		return r.surface_shader && r.surface_shader->IsReady() && !r.surface_shader->IsFailed() &&
		       terrain->GetState() == core::Ready && r.full_patch.index_count;
	}
	Matrix4 View() const { return eye->GetTransform()->GetWorld(); }
};

// Replays the patches of the first frame it drew with the state the terrain's primitive sets.
class ReplayedPatches : public render::CustomPrimitive {
public:
	ReplayedPatches(TerrainRenderable *renderable, std::vector<TerrainPrimitive::Patch> *patches)
	    : renderable(renderable), patches(patches) {}
	// Binds program and state through the cache, then textures, uniforms and meshes directly on
	// the renderer. The patch choice is made only while the shared list is empty, so later frames
	// pay for drawing alone.
	void Draw(render::RenderSystem &system, render::RenderStateCache &cache, const render::RenderPass &pass) override {
		gpu::Renderer &r = *system.GetRenderer();
		const core::Terrain &terrain = *renderable->GetTerrain();
		if (patches->empty()) {
			// The choice uses the view, projection and viewport current in this draw. The replay
			// stays equal to the terrain's frame only because the rig's eye never moves.
			TerrainPrimitive::Settings settings;
			settings.size = terrain.GetSize();
			TerrainPrimitive chooser(renderable, settings);
			chooser.Refine(r.GetInverseViewMatrix(), r.GetProjectionMatrix(), r.GetViewport());
			// The list is sized to the full capacity for CollectPatches to fill, then cut to the
			// count it returns.
			patches->resize(TerrainPrimitive::capacity);
			patches->resize(chooser.CollectPatches(patches->data(), uint32_t(patches->size())));
		}
		gpu::Shader *program = renderable->surface_shader->GetProgram(false, pass.shader);
		cache.SetShader(program);
		cache.SetMaterial(nullptr);
		cache.SetSkin(nullptr);
		// No buffers go through the cache, since every patch mesh sets its own below.
		cache.SetIndexBuffer(nullptr);
		cache.SetVertexBuffer(nullptr);
		cache.SetDrawState(renderable->surface_shader->GetSurfaceDrawState());
		cache.SetPass(pass.pass);
		cache.SetLight(pass.light);
		cache.SetWorld(Matrix4::Identity);
		// Without a committed program there is nothing to set uniforms on, so the pass draws
		// nothing.
		if (!cache.Commit(system))
			return;
		gpu::Texture *heightmap = renderable->heightmap_texture.get();
		r.SetShaderTexture(r.GetShaderBuiltin(egl::BuiltinTerrainHeightmap), heightmap);
		const Vector3 size = terrain.GetSize();
		const float s[3] = {size.x, size.y, size.z};
		r.SetShaderFloat3(r.GetShaderBuiltin(egl::BuiltinTerrainSize), s, 1);
		const float hs[2] = {float(heightmap->GetWidth()), float(heightmap->GetHeight())};
		r.SetShaderFloat2(r.GetShaderBuiltin(egl::BuiltinTerrainHeightmapSize), hs, 1);
		const gpu::ShaderVariable origin = r.GetShaderBuiltin(egl::BuiltinTerrainPatchOrigin);
		const gpu::ShaderVariable extent = r.GetShaderBuiltin(egl::BuiltinTerrainPatchSize);
		for (const TerrainPrimitive::Patch &p : *patches) {
			// The box becomes an origin and an extent: from (0, 10, 256) to (128, 30, 384) gives
			// (0, 10, 256) and (128, 20, 128).
			const float o[3] = {p.box.mn.x, p.box.mn.y, p.box.mn.z};
			const float e[3] = {p.box.mx.x - p.box.mn.x, p.box.mx.y - p.box.mn.y, p.box.mx.z - p.box.mn.z};
			// The OR is zero only when all four differences are zero; {0, 0, 2, 0} gives 2, so
			// that patch is drawn in pieces.
			const bool full = !(p.differences[0] | p.differences[1] | p.differences[2] | p.differences[3]);
			// Origin and extent are set with a patch's first mesh only, because its other pieces
			// share the same box.
			auto draw = [&](const core::TerrainPatch &mesh, bool first) {
				r.SetIndexSource(mesh.index_buffer.get());
				r.SetVertexSource(mesh.vertex_buffer.get(), renderable->vertex_layout);
				if (first) {
					r.SetShaderFloat3(origin, o, 1);
					r.SetShaderFloat3(extent, e, 1);
				}
				r.DrawIndexed(gpu::PrimitiveTriangle, mesh.index_count, gpu::ValueUShort, 0);
			};
			if (full) {
				draw(renderable->full_patch, true);
				continue;
			}
			draw(renderable->inner_patch, true);
			// Each side picks the strip for its own difference, zero included: {0, 0, 2, 0} draws
			// strips[0][0], strips[1][0], strips[2][2] and strips[3][0] after the inner patch,
			// five draws in all. A difference above 5 draws no strip.
			for (uint32_t side = 0; side < 4; ++side)
				if (p.differences[side] <= 5)
					draw(renderable->strips[side][p.differences[side]], false);
		}
	}
	MinMax GetMinMax() const override { return renderable->local_box; }

private:
	TerrainRenderable *renderable;
	std::vector<TerrainPrimitive::Patch> *patches;
};

// Keeps the patch list across frames, while the primitive that fills and reads it is made anew for
// each one. It holds a plain pointer, so the terrain's renderable must outlive it.
class ReplayRenderable : public render::IRenderable {
public:
	explicit ReplayRenderable(TerrainRenderable *renderable) : renderable(renderable) {}
	MinMax GetMinMax() const override { return renderable->local_box; }
	bool IsVisible(const FrustumPlanes &) const override { return true; }
	void GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &, const Matrix4 &,
	                         render::PrimitiveLists &lists, Context context) override {
		// Contexts other than the default one get no primitive.
		if (context == ContextDefault)
			lists.custom[render::RenderPass::Opaque].push_back(new ReplayedPatches(renderable, &patches));
	}

	TerrainRenderable *renderable;
	std::vector<TerrainPrimitive::Patch> patches;
};

// Returns the one rig shared by both benchmarks, or null after marking the run as skipped.
TerrainRig *ReadyTerrainRig(benchmark::State &state) {
	test::CubeRig *cubes = test::ReadyCubeRig(state);
	if (!cubes)
		return nullptr;
	// Built on the first call and never deleted, so pointers into its terrain stay valid between
	// runs.
	static TerrainRig *rig = new TerrainRig(*cubes);
	// Loading may take several updates, so the scene is stepped until ready, at most 1,000 times
	// per call; a later call tries again.
	for (int i = 0; i < 1000 && !rig->Ready(); ++i)
		rig->scene->UpdateAndCommitWaitAll();
	if (rig->Ready())
		return rig;
	state.SkipWithError("the terrain did not become ready");
	return nullptr;
}

// Both benchmarks run this same loop and differ only in the list from renderables_of, which is
// built once, before timing starts.
template <class F> void MeasureFrames(benchmark::State &state, F renderables_of) {
	TerrainRig *rig = ReadyTerrainRig(state);
	if (!rig)
		return;
	render::RenderSystem &system = *rig->cubes.rig.system;
	system.SetRenderTechnique(render::RenderSystem::TechniqueForward);
	const shared_array_list<render::IRenderable *> renderables = renderables_of(*rig);
	for (auto _ : state) {
		gpu::Renderer &r = *rig->cubes.rig.renderer;
		r.SetRenderTarget(nullptr);
		r.SetViewport(fRect(0, 0, 64, 64));
		r.SetDefaultStates();
		system.SetView(rig->View(), rig->projection);
		system.BeginDrawFrame();
		system.DrawRenderables(renderables, nullptr);
		system.EndDrawFrame();
		r.DrawFrame();
		// Waits for the rasterizer, so that each iteration's time includes the drawing and not
		// just the issuing of commands.
		glFinish();
	}
}

void BM_TerrainFrame(benchmark::State &state) {
	MeasureFrames(state, [](TerrainRig &rig) {
		shared_array_list<render::IRenderable *> list;
		list.push_back(rig.terrain->GetTerrainRenderable());
		return list;
	});
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);

void BM_YardstickReplayedPatches(benchmark::State &state) {
	// Static, because the library may call this function several times with growing iteration
	// counts: the patches chosen in the first call's first frame serve the later calls too.
	static shared_ptr<ReplayRenderable> replay;
	MeasureFrames(state, [](TerrainRig &rig) {
		if (!replay)
			replay = new ReplayRenderable(rig.terrain->GetTerrainRenderable());
		shared_array_list<render::IRenderable *> list;
		list.push_back(replay.get());
		return list;
	});
	// Still null if the rig never became ready, as the lambda was then not called.
	if (replay)
		state.counters["patches"] = double(replay->patches.size());
}
BENCHMARK(BM_YardstickReplayedPatches)->Unit(benchmark::kMillisecond);

} // namespace
