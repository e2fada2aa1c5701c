// Lit frames on Mesa's software rasterizer against yardsticks in the same run. N cubes (100, 1,000
// and 10,000), each handed out by a renderable of its own, lit by one linear light through
// BeginDrawFrame, DrawRenderables and EndDrawFrame, against the hand-written frame that draws the
// same buffers with the same constant and light programs, uniforms and blend states, and presents
// the same way. Then what the light count costs: 16 and 64 point lights each reaching about a
// quarter of 1,000 cubes against one, forward and deferred, at 64 x 64 (what the CPU spends) and at
// 1280 x 720 (what filling costs as well), each technique against the other in turns; the cull
// tasks alone; 1, 8 and 65 linear lights; and a spot light's 2048 x 2048 shadow pass against the
// same frame unshadowed. Every frame ends with glFinish.
#include "bench/engine/render_system/cube_rig.h"
#include "engine/render_system/light_pass.h"
#include "engine/render_system/render_system.h"
#include "tests/engine/render_system/light_scene.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using vx::shared_array_list;
using vx::shared_ptr;
using vx::render::IRenderable;
using vx::render::LightValues;
using vx::render::PrimitiveLists;
using vx::render::RenderPass;
using vx::render::RenderPrimitive;
using vx::render::RenderSystem;
using vx::render::test::TestLight;
using vx::render::test::TestLightSystem;
using vx::test::CubeRig;
using vx::test::GetCubeRig;

constexpr float kDegree = 0.017453292f;

using Scene = vx::test::CubeScene;
using vx::test::PrepareCubeView;
using vx::test::ReadyCubeRig;

// Lights placed once for the whole program.
TestLight Linear() { return vx::render::test::LinearLight(vx::Vector3(0.3f, -0.2f, 1)); }

// Four places over the cube grid, four lights each, range 8: each reaches about a quarter.
std::vector<TestLight> QuarterPointLights(uint32_t count) {
	std::vector<TestLight> lights;
	for (uint32_t i = 0; i < count; ++i) {
		const float x = (i & 1) ? 10.0f : -10.0f, y = (i & 2) ? 6.0f : -6.0f;
		lights.push_back(vx::render::test::PointLight(vx::Vector3(x, y, 30), 8));
	}
	return lights;
}

// A light system of the lights, which outlive it.
void AddLights(TestLightSystem &system, const std::vector<TestLight> &lights) {
	for (const TestLight &light : lights)
		system.lights.push_back(&light);
}

void Frame(RenderSystem &system, const Scene &scene, vx::render::LightSystem *lights) {
	system.BeginDrawFrame();
	system.DrawRenderables(scene.renderables, lights);
	system.EndDrawFrame();
	glFinish();
}

void PerCube(benchmark::State &state, uint32_t count) {
	state.counters["ns_per_cube"] =
	    benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_LitFrame(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	const uint32_t count = uint32_t(state.range(0));
	Scene scene(ready->Primitives(count, state.range(1) != 0));
	RenderSystem &system = *ready->rig.system;
	system.SetAA(1);
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
	TestLight light = Linear();
	TestLightSystem lights{&light};
	PrepareCubeView(*ready);
	// One frame untimed, as the yardstick draws one: Mesa compiles its shader variants on first use.
	Frame(system, scene, &lights);
	for (auto _ : state)
		Frame(system, scene, &lights);
	PerCube(state, count);
}

// The same lit frame by hand: the compose target bound and cleared, the constant pass, the light
// pass added with its blend and depth states, the compose texture presented.
bool LitFrameByHand(CubeRig &rig, vx::test::DirectCubeDraws &direct, const std::vector<RenderPrimitive> &primitives,
                    bool alternate, TestLight &light) {
	using R = vx::gpu::Renderer;
	R &r = *rig.rig.renderer;
	r.SetRenderTarget(rig.rig.system->GetComposeRenderTarget());
	r.Clear(vx::Color(0, 0, 0, 1), 1, R::ClearAll);
	const bool drawn = direct.Draw(primitives, alternate);
	r.SetDepthFunc(R::DepthLessEqual);
	direct.Draw(primitives, alternate, RenderPass::FS_LinearLight, &light);
	r.SetDepthFunc(R::DepthLess);
	r.EnableDepthWrite(true);
	r.EnableBlending(false);
	r.SetBlendFunc(R::BlendSrcAlpha, R::BlendOneMinusSrcAlpha);
	vx::test::PresentComposeByHand(rig);
	return drawn;
}

// The lit frame by hand, timed.
void BM_YardstickLitFrame(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	CubeRig &rig = *ready;
	const uint32_t count = uint32_t(state.range(0));
	const bool alternate = state.range(1) != 0;
	const std::vector<RenderPrimitive> primitives = rig.Primitives(count, alternate);
	RenderSystem &system = *rig.rig.system;
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
	vx::test::DirectCubeDraws direct(rig, count);
	TestLight light = Linear();
	auto frame = [&] { return LitFrameByHand(rig, direct, primitives, alternate, light); };
	TestLightSystem lights{&light};
	if (const char *fault = vx::test::CompareWithDrawRenderables(rig, count, alternate, &lights, frame)) {
		state.SkipWithError(fault);
		return;
	}
	PrepareCubeView(rig);
	for (auto _ : state)
		frame();
	PerCube(state, count);
}

// The instanced lit frame and its yardstick in turn, within each iteration.
void BM_LitFrameAgainstYardstick(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	CubeRig &rig = *ready;
	const uint32_t count = uint32_t(state.range(0));
	const vx::test::CubeViewSizeScope size(rig, state.range(1));
	const std::vector<RenderPrimitive> primitives = rig.Primitives(count, false);
	Scene scene(rig.Primitives(count, false));
	RenderSystem &system = *rig.rig.system;
	vx::test::DirectCubeDraws direct(rig, count);
	TestLight light = Linear();
	TestLightSystem lights{&light};
	auto by_hand = [&] { return LitFrameByHand(rig, direct, primitives, false, light); };
	if (const char *fault = vx::test::CompareWithDrawRenderables(rig, count, false, &lights, by_hand)) {
		state.SkipWithError(fault);
		return;
	}
	PrepareCubeView(rig);
	Frame(system, scene, &lights);
	vx::test::AlternateFrames(
	    state, [&] { Frame(system, scene, &lights); }, by_hand);
}
BENCHMARK(BM_LitFrameAgainstYardstick)
    ->ArgNames({"cubes", "height"})
    ->ArgsProduct({{100, 1000, 10000}, {64, 720}})
    ->Unit(benchmark::kMillisecond);

void CubeSizes(benchmark::internal::Benchmark *b) {
	b->ArgNames({"cubes", "two_materials"});
	for (int64_t materials : {0, 1})
		for (int64_t count : {100, 1000, 10000})
			b->Args({count, materials});
	b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_LitFrame)->Apply(CubeSizes);
BENCHMARK(BM_YardstickLitFrame)->Apply(CubeSizes);

// 1,000 cubes of one material under 1 or 16 point lights, forward or deferred.
class Techniques {
public:
	explicit Techniques(CubeRig &rig) : rig(rig) {
		RenderSystem &system = *rig.rig.system;
		system.SetRenderTechnique(RenderSystem::TechniqueDeferred);
		const char *path = "@core/surfaces/default.isl";
		shared_ptr<vx::core::Shader> parsed(new vx::core::Shader);
		parsed->name = path;
		parsed->Parse(rig.rig.filesystem.FileToString(vx::string(path)).text());
		deferred_surface = new vx::render::SurfaceShader(path);
		deferred_surface->Create(&system, parsed.get());
		deferred_material = new vx::render::Material(path);
		deferred_material->surface_shader = deferred_surface;
		if (vx::gpu::Shader *program = deferred_surface->GetProgram(false, RenderPass::DS_GBufferMRT4))
			deferred_material->values = program->values;
		deferred_material->SetReady();
		system.SetRenderTechnique(RenderSystem::TechniqueForward);
	}
	// The cubes in the technique's material.
	std::vector<RenderPrimitive> Cubes(uint32_t count, bool deferred) {
		std::vector<RenderPrimitive> cubes = rig.Primitives(count, false);
		if (deferred)
			for (RenderPrimitive &p : cubes)
				p.material = deferred_material.get();
		return cubes;
	}
	bool Ready() const { return deferred_surface->GetProgram(false, RenderPass::DS_GBufferMRT4) != nullptr; }

	CubeRig &rig;
	shared_ptr<vx::render::SurfaceShader> deferred_surface;
	shared_ptr<vx::render::Material> deferred_material;
};

Techniques &GetTechniques() {
	static Techniques *techniques = new Techniques(GetCubeRig());
	return *techniques;
}

void BM_PointLights(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	Techniques &techniques = GetTechniques();
	const bool deferred = state.range(1) != 0;
	if (deferred && !techniques.Ready()) {
		state.SkipWithError("the deferred surface did not compile");
		return;
	}
	const vx::test::CubeViewSizeScope size(*ready, state.range(2));
	Scene scene(techniques.Cubes(1000, deferred));
	RenderSystem &system = *ready->rig.system;
	system.SetRenderTechnique(deferred ? RenderSystem::TechniqueDeferred : RenderSystem::TechniqueForward);
	std::vector<TestLight> lights = QuarterPointLights(uint32_t(state.range(0)));
	TestLightSystem light_system;
	AddLights(light_system, lights);
	PrepareCubeView(*ready);
	// One frame untimed: the new targets' pages are touched and Mesa compiles its variants.
	Frame(system, scene, &light_system);
	for (auto _ : state)
		Frame(system, scene, &light_system);
	// Forward: the constant draws, then one draw per primitive a light reaches.
	state.counters["primitives_drawn"] = system.GetFrameStatistics().primitives;
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
}
void PointLightCases(benchmark::internal::Benchmark *b) {
	b->ArgNames({"lights", "deferred", "height"});
	for (int64_t height : {64, 720})
		for (int64_t lights : {1, 16, 64})
			for (int64_t deferred : {0, 1})
				b->Args({lights, deferred, height});
	b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PointLights)->Apply(PointLightCases);

// The same scene in both techniques in turns: each round draws a few frames of one technique
// after one untimed frame (a technique makes new targets), then of the other, the order swapped
// every round, so that both meet the same load on this shared machine. The counters give each
// technique's median frame in milliseconds and the median of the per-round ratios of deferred to
// forward ("ratio_med").
void BM_PointLightsDeferredAgainstForward(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	Techniques &techniques = GetTechniques();
	if (!techniques.Ready()) {
		state.SkipWithError("the deferred surface did not compile");
		return;
	}
	const vx::test::CubeViewSizeScope size(*ready, state.range(1));
	Scene scenes[2] = {Scene(techniques.Cubes(1000, false)), Scene(techniques.Cubes(1000, true))};
	RenderSystem &system = *ready->rig.system;
	std::vector<TestLight> lights = QuarterPointLights(uint32_t(state.range(0)));
	TestLightSystem light_system;
	AddLights(light_system, lights);
	constexpr int kFramesPerRound = 3;
	// Each round's CPU time of the whole process per frame, by technique: on a loaded machine the
	// rasterizer threads wait for cores, which the wall time counts and this does not.
	std::vector<double> cpu[2], cpu_ratios;
	// The median frame of a round of one technique.
	auto round = [&](bool deferred) {
		system.SetRenderTechnique(deferred ? RenderSystem::TechniqueDeferred : RenderSystem::TechniqueForward);
		PrepareCubeView(*ready);
		Frame(system, scenes[deferred], &light_system);
		std::vector<double> frames;
		const double cpu_start = vx::test::ProcessCpuMilliseconds();
		for (int i = 0; i < kFramesPerRound; ++i)
			frames.push_back(vx::test::MillisecondsOf([&] { Frame(system, scenes[deferred], &light_system); }));
		cpu[deferred].push_back((vx::test::ProcessCpuMilliseconds() - cpu_start) / kFramesPerRound);
		return vx::test::MedianOf(frames);
	};
	vx::test::AlternateRounds(
	    state, [&] { return round(true); }, [&] { return round(false); }, "deferred_ms", "forward_ms");
	for (size_t i = 0; i < cpu[0].size() && i < cpu[1].size(); ++i)
		cpu_ratios.push_back(cpu[1][i] / cpu[0][i]);
	state.counters["deferred_cpu_ms"] = vx::test::MedianOf(cpu[1]);
	state.counters["forward_cpu_ms"] = vx::test::MedianOf(cpu[0]);
	state.counters["cpu_ratio_med"] = vx::test::MedianOf(cpu_ratios);
	double load[1] = {0};
	if (getloadavg(load, 1) == 1)
		state.counters["load"] = load[0];
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
}
BENCHMARK(BM_PointLightsDeferredAgainstForward)
    ->ArgNames({"lights", "height"})
    ->Args({16, 64})
    ->Args({64, 64})
    ->Args({16, 720})
    ->Args({64, 720})
    ->Iterations(12)
    ->Unit(benchmark::kMillisecond);

// The cull tasks of 16 point lights over the frame's 1,000 primitives, run one after the other on
// this thread: what the constant pass hides when workers run them.
void BM_PointLightCulls(benchmark::State &state) {
	CubeRig &rig = GetCubeRig();
	Scene scene(rig.Primitives(1000, false));
	PrimitiveLists frame;
	for (const RenderPrimitive &p : scene.primitives)
		frame.primitives[RenderPass::Opaque].push_back(p);
	std::vector<TestLight> lights = QuarterPointLights(uint32_t(state.range(0)));
	PrimitiveLists reached;
	size_t kept = 0;
	for (auto _ : state) {
		for (const TestLight &light : lights)
			vx::render::CullPrimitivesForLight(light.values, light.world, frame, RenderPass::Opaque, reached);
		kept = reached.primitives[RenderPass::Opaque].size();
		reached.primitives[RenderPass::Opaque].clear();
	}
	state.counters["reached_per_light"] = double(kept) / double(lights.size());
}
BENCHMARK(BM_PointLightCulls)->ArgNames({"lights"})->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

// 100 cubes under 1, 8 and 65 linear lights: the cost grows by one light pass per light.
void BM_LinearLights(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	Scene scene(ready->Primitives(100, false));
	RenderSystem &system = *ready->rig.system;
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
	std::vector<TestLight> lights(size_t(state.range(0)), Linear());
	TestLightSystem light_system;
	AddLights(light_system, lights);
	PrepareCubeView(*ready);
	for (auto _ : state)
		Frame(system, scene, &light_system);
	state.counters["ns_per_light"] = benchmark::Counter(
	    double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinearLights)->ArgNames({"lights"})->Arg(1)->Arg(8)->Arg(65)->Unit(benchmark::kMillisecond);

// 1,000 cubes under a spot light, with and without its 2048 x 2048 shadow map.
void BM_SpotShadow(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	Scene scene(ready->Primitives(1000, false));
	RenderSystem &system = *ready->rig.system;
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
	TestLight spot = vx::render::test::SpotLight(vx::Matrix4::Identity, 30 * kDegree, 10 * kDegree, 60);
	if (state.range(0))
		spot = vx::render::test::Shadowed(spot);
	TestLightSystem lights{&spot};
	PrepareCubeView(*ready);
	for (auto _ : state)
		Frame(system, scene, &lights);
}
BENCHMARK(BM_SpotShadow)->ArgNames({"shadow"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
