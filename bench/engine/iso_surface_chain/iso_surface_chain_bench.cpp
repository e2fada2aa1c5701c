// The task chain that turns a field into a drawable render geometry (polygonise on any worker, fill
// on the renderer's worker, then the future) with 4 task workers, against the same two steps run
// one after the other on the worker that owns the graphics context, in the same run. The chain's
// time is the time until its future is ready. Fields of 32, 64 and 128 cells a side.
#include "bench/engine/geometry/sphere_field.h"
#include "engine/geometry/geometry.h"
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/iso_surface_render_geometry.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace vx;

using bench::SphereField;

// Four workers, the renderer and its render system on worker 0, the default material loaded.
struct Chain {
	io::Filesystem filesystem;
	task_system tasks;
	render::test::CubeScene scene;
	shared_ptr<render::Material> material;

	Chain() {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		RegisterBasicTypes(GetTypeRegistry());
		SetFilesystem(&filesystem);
		if (!MountInternalCoreResources())
			std::abort();
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(4);
		bool opened = false;
		test::RunOnTaskWorker(tasks, 0, [&] { opened = scene.Open(); });
		if (!opened)
			std::abort();
		scene.renderer->SetWorkerAffinity(0);
		material = scene.system->LoadMaterial("@core/materials/default.mat");
		while (!material->IsReady() && !material->IsFailed())
			tasks.WaitAllTasks();
	}
};

Chain &GetChain() {
	static Chain *chain = new Chain;
	return *chain;
}

// Runs step(n, field, geometry, scale) per iteration and reports its triangle count.
template <class Step> void Run(benchmark::State &state, Step step) {
	const uint32_t n = uint32_t(state.range(0));
	const BinaryBlob field = SphereField(n);
	shared_ptr<render::Geometry> geometry(new render::Geometry("iso"));
	const Vector3 scale(1.f / float(n), 1.f / float(n), 1.f / float(n));
	uint32_t triangles = 0;
	for (auto _ : state)
		triangles = step(n, field, *geometry, scale);
	state.counters["cells"] = double(n) * n * n;
	state.counters["triangles"] = triangles;
}

void ChainOnWorkers(benchmark::State &state) {
	Chain &chain = GetChain();
	Run(state, [&](uint32_t n, const BinaryBlob &field, render::Geometry &geometry, const Vector3 &scale) {
		shared_ptr<core::IsoSurface> surface(new core::IsoSurface);
		core::PolygoniseIsoSurfaceToRenderGeometry(*chain.scene.system, geometry, *chain.material, n, n, n, field, 0,
		                                           *surface, scale)
		    .wait();
		return surface->GetTriangleCount();
	});
}

// The yardstick: the same steps called in turn on the worker that owns the context.
void StepsInline(benchmark::State &state) {
	Chain &chain = GetChain();
	Run(state, [&](uint32_t n, const BinaryBlob &field, render::Geometry &geometry, const Vector3 &scale) {
		uint32_t triangles = 0;
		test::RunOnTaskWorker(chain.tasks, 0, [&] {
			core::IsoSurface surface;
			core::PolygoniseIsoSurface(n, n, n, field, 0, surface, scale);
			core::FillRenderGeometryFromIsoSurface(*chain.scene.system, surface, geometry, *chain.material);
			triangles = surface.GetTriangleCount();
		});
		return triangles;
	});
}

BENCHMARK(ChainOnWorkers)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StepsInline)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
