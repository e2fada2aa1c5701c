// Render geometry against yardsticks measured in the same run:
// - converting generated spheres of about 1,000, 10,000 and 100,000 triangles with normals and one
//   UV channel into display lists (without a renderer: the buffers' bytes are made, not uploaded)
//   against a plain loop that writes the same interleaved vertex bytes and 16-bit fan indices, one
//   vertex per corner, without sharing;
// - LoadGeometry of a cached name against the cache's own Find (HasGeometry) of the same name,
//   with 100, 1,000 and 10,000 names cached, and filling a cache with that many names;
// - the main road's frame on Mesa's software rasterizer (convert the cube outside the cache, wait
//   until it is ready, draw it in the constant pass and read the pixels back), with every task run
//   inline against the renderer on a task worker with the loads on this thread.
#include "engine/foundation/future.h"
#include "engine/geometry/geometry.h"
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/plus/plus.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_system.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vx::shared_ptr;
using vx::Vector3;

// Generated spheres of about 1,000, 10,000 and 100,000 triangles (a quad counts as two), with
// normals and one UV channel; the tangent frames the generator adds are dropped.
shared_ptr<vx::core::Geometry> Sphere(int64_t triangles) {
	vx::Plus plus;
	vx::core::Geometry *g = triangles == 1000    ? plus.CreateSphere(1, 15, 32)
	                        : triangles == 10000 ? plus.CreateSphere(1, 49, 100)
	                                             : plus.CreateSphere(1, 157, 316);
	g->VertexTangentFrame.resize(0);
	return g;
}

int64_t CountTriangles(const vx::core::Geometry &g) {
	int64_t triangles = 0;
	for (const vx::core::Polygon &p : g.Primitive)
		triangles += p.Size >= 3 ? p.Size - 2 : 0;
	return triangles;
}

void ConvertToDisplayLists(benchmark::State &state) {
	const shared_ptr<vx::core::Geometry> sphere = Sphere(state.range(0));
	shared_ptr<vx::render::Geometry> render(new vx::render::Geometry("sphere"));
	for (auto _ : state) {
		vx::render::CoreGeometryToRenderGeometry(nullptr, sphere.get(), render.get());
		benchmark::DoNotOptimize(render->display_lists.data());
	}
	state.counters["triangles"] = double(CountTriangles(*sphere));
	state.counters["lists"] = double(render->display_lists.count());
	state.SetItemsProcessed(int64_t(state.iterations()) * CountTriangles(*sphere));
}

int8_t Pack(float v) { return int8_t(std::clamp(v, -1.f, 1.f) * 127.f); }

// The yardstick: every corner written as its own vertex, every polygon as a fan.
void PlainVertexLoop(benchmark::State &state) {
	const shared_ptr<vx::core::Geometry> sphere = Sphere(state.range(0));
	const vx::core::Geometry &g = *sphere;
	constexpr uint32_t stride = 24;
	for (auto _ : state) {
		std::vector<uint8_t> vertices(size_t(g.PrimitiveBinding.count()) * stride);
		std::vector<uint16_t> indices;
		indices.reserve(size_t(CountTriangles(g)) * 3);
		uint32_t binding = 0;
		for (const vx::core::Polygon &polygon : g.Primitive) {
			for (uint32_t c = 0; c < polygon.Size; ++c) {
				uint8_t *out = vertices.data() + size_t(binding + c) * stride;
				std::memcpy(out, &g.Vertex[g.PrimitiveBinding[binding + c]], 12);
				const Vector3 &n = g.VertexNormal[binding + c];
				const int8_t packed[4] = {Pack(n.x), Pack(n.y), Pack(n.z), 0};
				std::memcpy(out + 12, packed, 4);
				std::memcpy(out + 16, &g.VertexUVSet[0][binding + c], 8);
			}
			for (uint32_t c = 1; c + 1 < polygon.Size; ++c) {
				indices.push_back(uint16_t(binding));
				indices.push_back(uint16_t(binding + c));
				indices.push_back(uint16_t(binding + c + 1));
			}
			binding += polygon.Size;
		}
		benchmark::DoNotOptimize(vertices.data());
		benchmark::DoNotOptimize(indices.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * CountTriangles(g));
}

BENCHMARK(ConvertToDisplayLists)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainVertexLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A render system without a renderer (nothing here draws) over an empty filesystem, whose geometry
// cache holds count names of empty geometries loaded from text.
struct CacheRig {
	vx::io::Filesystem filesystem;
	shared_ptr<vx::render::RenderSystem> system;
	std::vector<std::string> names;

	explicit CacheRig(int64_t count) {
		vx::SetFilesystem(&filesystem);
		system = new vx::render::RenderSystem;
		for (int64_t i = 0; i < count; ++i) {
			names.push_back("@gen/geometry_" + std::to_string(i));
			system->LoadGeometry(names.back().c_str(), kEmptyGeometry, vx::DocumentFormatJSON);
		}
	}
	~CacheRig() {
		system->PurgeCache();
		system.reset();
		vx::SetFilesystem(nullptr);
	}
	static constexpr const char *kEmptyGeometry = "{}";
};

void CachedLoadGeometry(benchmark::State &state) {
	CacheRig rig(state.range(0));
	const char *name = rig.names[rig.names.size() / 2].c_str();
	for (auto _ : state)
		benchmark::DoNotOptimize(rig.system->LoadGeometry(name, CacheRig::kEmptyGeometry, vx::DocumentFormatJSON));
}

void CacheFind(benchmark::State &state) {
	CacheRig rig(state.range(0));
	const char *name = rig.names[rig.names.size() / 2].c_str();
	for (auto _ : state)
		benchmark::DoNotOptimize(rig.system->HasGeometry(name));
}

// Filling an empty cache with that many names, each load starting its (failing) load task.
void FillGeometryCache(benchmark::State &state) {
	for (auto _ : state) {
		state.PauseTiming();
		{
			state.ResumeTiming();
			CacheRig rig(state.range(0));
			state.PauseTiming();
		}
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

BENCHMARK(CachedLoadGeometry)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(CacheFind)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(FillGeometryCache)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One main-road frame: the cube converted outside the cache, waited for, drawn and read back.
void MainRoadFrame(benchmark::State &state) {
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	vx::test::RegisterCoreDocumentTypesOnce();
	vx::io::Filesystem filesystem;
	vx::SetFilesystem(&filesystem);
	const bool workers = state.range(0) != 0;
	vx::task_system tasks;
	if (workers) {
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
	}
	// Everything that touches the graphics context runs where the renderer lives.
	const auto on_renderer = [&](auto f) {
		if (workers)
			vx::test::RunOnTaskWorker(tasks, 0, f);
		else
			f();
	};
	vx::render::test::CubeScene scene;
	bool opened = false;
	on_renderer([&] { opened = scene.Open(); });
	if (!opened) {
		state.SkipWithError("the renderer did not open");
		return;
	}
	const vx::Matrix4 world = vx::Matrix4::TranslationMatrix(Vector3(0, 0, 5));
	int centre = 0;
	for (auto _ : state) {
		vx::render::sGeometry cube = scene.LoadCube(false);
		while (!cube->IsReady())
			vx::future<void>().wait_for(1);
		on_renderer([&] {
			const vx::Picture picture = scene.Draw(cube.get(), world, vx::Color(1, 1, 1, 1), vx::Color(0, 0, 0, 1));
			centre = picture.GetPixelAddress(32, 31)[0];
		});
	}
	state.counters["centre"] = centre;
	on_renderer([&] { scene.Close(); });
	if (workers) {
		tasks.WaitAllTasks();
		tasks.DeleteWorkers();
		vx::SetTaskSystem(nullptr);
	}
	filesystem.UnmountAll();
	vx::SetFilesystem(nullptr);
}

BENCHMARK(MainRoadFrame)->ArgName("workers")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
