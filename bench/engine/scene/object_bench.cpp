/*
 * Measures two things scene objects hand a renderer, their world boxes and their draw records, and
 * sets each beside the same work done straight from arrays. The objects' side and the array side
 * take their positions from one function and share one static geometry, so they differ in the path
 * to the data and not in the data. Scenes, matrices and boxes are built before the timed loops
 * start. The first benchmarks time each side by itself, the next two run both sides in one
 * benchmark through RunAlternatingPasses, and the last two compare two ways of allocating Object.
 */
#include "engine/math/frustum_planes.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/surface_shader.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "bench/engine/scene/alternating_passes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

// Objects' renderables against plain loops over the same data held in arrays: world bounds of
// many objects, and the draw records of many objects sharing one geometry. Sizes grow 1x, 10x,
// 100x: the time per object must stay flat. Then the object pool against the heap.
namespace {

using vx::Matrix4;
using vx::MinMax;
using vx::shared_ptr;
using vx::Vector3;
using vx::core::Node;
using vx::core::Object;
using vx::core::Scene;
using vx::core::Transform;
using vx::render::IRenderable;
using vx::render::PrimitiveLists;

// A ready geometry of two display lists drawn in the opaque pass, made without a renderer: the
// records point at no buffer, which gathering never reads.
vx::render::sGeometry SharedGeometry() {
	// Built once, on the first call, and held by this static for the rest of the process, so a raw
	// pointer taken from a returned handle outlives that handle.
	static vx::render::sGeometry geometry = [] {
		shared_ptr<vx::render::SurfaceShader> surface(new vx::render::SurfaceShader(vx::string("surface")));
		surface->SetReady();
		shared_ptr<vx::render::Material> material(new vx::render::Material(vx::string("material")));
		material->SetSurfaceShader(surface);
		vx::render::sGeometry made(new vx::render::Geometry("shared"));
		made->bounds = MinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1));
		made->materials.resize(1);
		made->materials[0] = material;
		made->display_lists.resize(2);
		for (vx::render::DisplayList &list : made->display_lists) {
			list.index_count = 36;
			list.bounds = made->bounds;
			list.material = material;
		}
		// Marked ready once the bounds, material and lists are filled in. If the geometry still
		// does not report ready, the program stops here rather than timing something else.
		made->SetReady();
		if (!made->IsReady())
			std::abort();
		return made;
	}();
	return geometry;
}

// x runs fastest, then y, then z, so no two indices share a place: i = 12345 gives x 45, y 123 %
// 100 = 23 and z 1 + 5 = 6. A thousand objects fill ten rows at z 5, and 100,000 fill ten layers
// from z 5 to 14.
Vector3 Place(int i) { return Vector3(float(i % 100), float((i / 100) % 100), float(i / 10000) + 5.f); }

// count nodes with a Transform and an Object of the shared geometry, committed in a scene.
struct ObjectScene {
	shared_ptr<Scene> scene;
	// Borrowed pointers into the objects, in the order of their index; they are good only while
	// the scene keeps the nodes.
	std::vector<IRenderable *> renderables;

	explicit ObjectScene(int count) : scene(new Scene) {
		scene->SetupCoreSystemsAndComponents(nullptr);
		for (int i = 0; i < count; ++i) {
			shared_ptr<Node> node(new Node);
			node->AddComponent(new Transform(Place(i), Vector3(0.1f, 0.2f, 0.3f)));
			auto *object = new Object;
			node->AddComponent(object);
			object->SetGeometry(SharedGeometry());
			renderables.push_back(object->GetRenderable());
			scene->AddNode(node.get());
		}
		// Committed once here, outside the timed loops, which then only query the renderables.
		scene->UpdateAndCommitWaitAll();
	}
	// The body runs before the members are destroyed, so the scene handle is still valid for
	// Dispose.
	~ObjectScene() { scene->Dispose(); }
};

// Entry i is built from the same two vectors as the Transform of object i in ObjectScene, which
// keeps the two sides comparable.
std::vector<Matrix4> Worlds(int count) {
	std::vector<Matrix4> worlds;
	for (int i = 0; i < count; ++i)
		worlds.push_back(Matrix4::TransformationMatrix(Place(i), Vector3(0.1f, 0.2f, 0.3f)));
	return worlds;
}

// Yardstick: the boxes transformed by their matrices, from arrays.
void BM_PlainMinMaxTransformed(benchmark::State &state) {
	const int count = int(state.range(0));
	const std::vector<Matrix4> worlds = Worlds(count);
	// One copy of the box per object, so that the loop walks an array as long as the one of
	// matrices.
	const std::vector<MinMax> boxes(size_t(count), SharedGeometry()->GetMinMax());
	for (auto _ : state)
		for (int i = 0; i < count; ++i) {
			MinMax box = boxes[size_t(i)].Transformed(worlds[size_t(i)]);
			// Keeps the compiler from dropping a box nobody reads.
			benchmark::DoNotOptimize(box);
		}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainMinMaxTransformed)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_ObjectRenderableGetMinMax(benchmark::State &state) {
	const ObjectScene objects(int(state.range(0)));
	for (auto _ : state)
		for (IRenderable *renderable : objects.renderables) {
			MinMax box = renderable->GetMinMax();
			benchmark::DoNotOptimize(box);
		}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectRenderableGetMinMax)->Arg(1000)->Arg(10000)->Arg(100000);

// Yardstick: the level of detail chosen and its records appended directly, from an array of worlds.
void BM_DirectSelectLodAndPrimitives(benchmark::State &state) {
	const int count = int(state.range(0));
	const std::vector<Matrix4> worlds = Worlds(count);
	vx::render::Geometry *geometry = SharedGeometry().get();
	// Kept across iterations and cleared at the end of each one, so the records do not pile up and
	// the clearing is part of the measured time.
	PrimitiveLists lists;
	for (auto _ : state) {
		for (int i = 0; i < count; ++i) {
			const Matrix4 &world = worlds[size_t(i)];
			// A null answer means no level was chosen, and the object then adds no records.
			if (vx::render::Geometry *chosen =
			        vx::render::Geometry::SelectLod(geometry, world, Matrix4::Identity, IRenderable::ContextDefault))
				chosen->GetRenderPrimitives(world, uint32_t(i), nullptr, lists, IRenderable::ContextDefault);
		}
		benchmark::DoNotOptimize(lists.primitives[0].data());
		lists.Clear();
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DirectSelectLodAndPrimitives)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_ObjectRenderablePrimitives(benchmark::State &state) {
	const ObjectScene objects(int(state.range(0)));
	// Default planes and identity matrices take the place of a camera; the direct loop likewise
	// passes the identity to SelectLod.
	const vx::FrustumPlanes planes;
	PrimitiveLists lists;
	for (auto _ : state) {
		for (IRenderable *renderable : objects.renderables)
			renderable->GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
			                                IRenderable::ContextDefault);
		benchmark::DoNotOptimize(lists.primitives[0].data());
		lists.Clear();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectRenderablePrimitives)->Arg(1000)->Arg(10000)->Arg(100000);

// Each renderable against its plain loop in turn within each iteration: the fair ratio on a loaded
// machine.
void BM_GetMinMaxAgainstPlainLoop(benchmark::State &state) {
	const int count = int(state.range(0));
	const ObjectScene objects(count);
	const std::vector<Matrix4> worlds = Worlds(count);
	const std::vector<MinMax> boxes(size_t(count), SharedGeometry()->GetMinMax());
	// The last argument shrinks as the count grows, 100, 10 and 1 for the three sizes, so its
	// product with count stays at 100,000. A size above 100,000 would make it 0.
	bench::RunAlternatingPasses(state,
	                            {{"plain",
	                              [&] {
		                              for (int i = 0; i < count; ++i) {
			                              MinMax box = boxes[size_t(i)].Transformed(worlds[size_t(i)]);
			                              benchmark::DoNotOptimize(box);
		                              }
	                              }},
	                             {"renderable",
	                              [&] {
		                              for (IRenderable *renderable : objects.renderables) {
			                              MinMax box = renderable->GetMinMax();
			                              benchmark::DoNotOptimize(box);
		                              }
	                              }}},
	                            count, 100000 / count);
}
BENCHMARK(BM_GetMinMaxAgainstPlainLoop)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMicrosecond);

void BM_PrimitivesAgainstDirectCalls(benchmark::State &state) {
	const int count = int(state.range(0));
	const ObjectScene objects(count);
	const std::vector<Matrix4> worlds = Worlds(count);
	vx::render::Geometry *geometry = SharedGeometry().get();
	const vx::FrustumPlanes planes;
	// Both passes below fill these same lists, so each must clear them before it ends or the other
	// would start with its records.
	PrimitiveLists lists;
	// The last argument comes to 11, 2 and 1 for the three sizes; the added 1 keeps it from being
	// 0 at 100,000, where the division gives 0.
	bench::RunAlternatingPasses(
	    state,
	    {{"direct",
	      [&] {
		      for (int i = 0; i < count; ++i) {
			      const Matrix4 &world = worlds[size_t(i)];
			      if (vx::render::Geometry *chosen = vx::render::Geometry::SelectLod(geometry, world, Matrix4::Identity,
			                                                                         IRenderable::ContextDefault))
				      chosen->GetRenderPrimitives(world, uint32_t(i), nullptr, lists, IRenderable::ContextDefault);
		      }
		      benchmark::DoNotOptimize(lists.primitives[0].data());
		      lists.Clear();
	      }},
	     {"renderable",
	      [&] {
		      for (IRenderable *renderable : objects.renderables)
			      renderable->GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
			                                      IRenderable::ContextDefault);
		      benchmark::DoNotOptimize(lists.primitives[0].data());
		      lists.Clear();
	      }}},
	    count, 10000 / count + 1);
}
BENCHMARK(BM_PrimitivesAgainstDirectCalls)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

void BM_ObjectHeapNewDelete(benchmark::State &state) {
	std::vector<Object *> made(size_t(state.range(0)));
	for (auto _ : state) {
		for (Object *&o : made)
			o = ::new Object;
		// The global new above passes over any operator new of the class, so the memory must go
		// back through the global operator delete after an explicit destructor call. A plain
		// delete would pick the class's own operator delete if it has one.
		for (Object *o : made) {
			o->~Object();
			::operator delete(o);
		}
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectHeapNewDelete)->Arg(100000);

// Same pattern as the heap version, the whole batch alive before the first is freed, but plain new
// and delete use the class's own allocation functions. The vector is sized before the loop and is
// not timed.
void BM_ObjectPoolNewDelete(benchmark::State &state) {
	std::vector<Object *> made(size_t(state.range(0)));
	for (auto _ : state) {
		for (Object *&o : made)
			o = new Object;
		for (Object *o : made)
			delete o;
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ObjectPoolNewDelete)->Arg(100000);

} // namespace
