// The task chain that turns a field into a drawable render geometry (polygonise on any worker, fill
// on the renderer's worker, then the future) with 4 task workers, against the same two steps run
// one after the other on the worker that owns the graphics context, in the same run. The chain's
// time is the time until its future is ready. Fields of 32, 64 and 128 cells a side.
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/iso_surface_render_geometry.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

using namespace vx;

BinaryBlob SphereField(uint32_t n) {
	BinaryBlob blob;
	const float c = float(n) / 2, radius = 0.4f * float(n) + 0.3f;
	for (uint32_t y = 0; y < n + 2; ++y)
		for (uint32_t z = 0; z < n + 2; ++z)
			for (uint32_t x = 0; x < n + 2; ++x)
				blob.WriteFloat(radius - std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)));
	return blob;
}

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

void SetCells(benchmark::State &state, uint32_t n, uint32_t triangles) {
	state.counters["cells"] = double(n) * n * n;
	state.counters["triangles"] = triangles;
}

void ChainOnWorkers(benchmark::State &state) {
	Chain &chain = GetChain();
	const uint32_t n = uint32_t(state.range(0));
	const BinaryBlob field = SphereField(n);
	shared_ptr<render::Geometry> geometry(new render::Geometry("iso"));
	const Vector3 scale(1.f / float(n), 1.f / float(n), 1.f / float(n));
	uint32_t triangles = 0;
	for (auto _ : state) {
		shared_ptr<core::IsoSurface> surface(new core::IsoSurface);
		core::PolygoniseIsoSurfaceToRenderGeometry(*chain.scene.system, *geometry, *chain.material, n, n, n, field, 0,
		                                           *surface, scale)
		    .wait();
		triangles = surface->GetTriangleCount();
	}
	SetCells(state, n, triangles);
}

// The yardstick: the same steps called in turn on the worker that owns the context.
void StepsInline(benchmark::State &state) {
	Chain &chain = GetChain();
	const uint32_t n = uint32_t(state.range(0));
	const BinaryBlob field = SphereField(n);
	shared_ptr<render::Geometry> geometry(new render::Geometry("iso"));
	const Vector3 scale(1.f / float(n), 1.f / float(n), 1.f / float(n));
	uint32_t triangles = 0;
	for (auto _ : state) {
		test::RunOnTaskWorker(chain.tasks, 0, [&] {
			core::IsoSurface surface;
			core::PolygoniseIsoSurface(n, n, n, field, 0, surface, scale);
			core::FillRenderGeometryFromIsoSurface(*chain.scene.system, surface, *geometry, *chain.material);
			triangles = surface.GetTriangleCount();
		});
	}
	SetCells(state, n, triangles);
}

BENCHMARK(ChainOnWorkers)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StepsInline)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
