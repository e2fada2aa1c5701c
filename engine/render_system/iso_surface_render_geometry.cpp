// Iso-surfaces into render geometries, and the task chain from a field to a drawable geometry.
#include "engine/render_system/iso_surface_render_geometry.h"

#include "engine/foundation/log.h"
#include "engine/geometry/points_min_max.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/call_task.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace vx::core {
namespace {

// 12 bytes of float position, then three signed normal bytes and one zero byte, which keeps the
// next vertex on a 4-byte boundary.
constexpr uint32_t kVertexStride = 16;

// NaN is tested first because clamp lets it through and converting it to an integer is undefined.
// The result truncates toward zero: 0.5 gives 63, -1 gives -127, and -128 never occurs.
int8_t PackNormal(float v) { return std::isnan(v) ? 0 : int8_t(std::clamp(v, -1.f, 1.f) * 127.f); }

// A buffer already present is filled again rather than replaced, so refilling a geometry keeps its
// buffer objects.
void Upload(gpu::Renderer &renderer, shared_ptr<gpu::Buffer> &buffer, const void *data, size_t size,
            gpu::Buffer::Type type) {
	if (!buffer)
		buffer = renderer.NewBuffer();
	if (buffer)
		renderer.CreateBuffer(buffer.get(), data, size, type, gpu::Buffer::Static);
}

// Without a renderer there is no thread to be bound to, so any worker may run the fill.
int RenderAffinity(render::RenderSystem &system) {
	const gpu::Renderer *renderer = system.GetRenderer();
	return renderer ? renderer->GetTaskAffinity() : any_task_worker;
}

// The fill of the geometry from the surface, holding what it reads and writes until it has run.
auto Fill(render::RenderSystem &system, IsoSurface &surface, render::Geometry &geometry, render::Material &material) {
	return [system = shared_ptr<render::RenderSystem>(&system), surface = shared_ptr<IsoSurface>(&surface),
	        geometry = shared_ptr<render::Geometry>(&geometry), material = shared_ptr<render::Material>(&material)] {
		FillRenderGeometryFromIsoSurface(*system, *surface, *geometry, *material);
	};
}

// Builds three tasks, polygonise, fill and signal, and queues them one after the other. field is
// what gets checked and read; owned is either empty, when the caller keeps the field alive, or the
// same blob as field, in which case it moves into the first task.
future<void> QueueChain(render::RenderSystem &system, render::Geometry &geometry, render::Material &material,
                        uint32_t width, uint32_t height, uint32_t depth, const BinaryBlob &field, float isolevel,
                        IsoSurface &surface, const Vector3 &scale, BinaryBlob &&owned) {
	promise<void> done;
	future<void> result = done.get_future();
	// A short field polygonises nothing: the chain still fills and completes.
	const float *samples =
	    IsoSurfaceFieldFits(field, width, height, depth) ? reinterpret_cast<const float *>(field.GetData()) : nullptr;
	// Only logged: samples stays null and the steps below still run, so a caller waiting on the
	// future is not left hanging.
	if (!samples)
		error("Invalid BinaryBlob size: the field holds fewer floats than its sizes need");
	task_system *tasks = GetTaskSystem();
	if (!tasks) {
		// Without a task system the steps run here, in order.
		if (samples)
			PolygoniseIsoSurface(width, height, depth, samples, isolevel, surface, scale);
		FillRenderGeometryFromIsoSurface(system, surface, geometry, material);
		done.set_value();
		return result;
	}
	// samples is null for a field too short to read; owned, when not empty, is the field itself.
	auto step = [width, height, depth, samples, isolevel, scale, surface = shared_ptr<IsoSurface>(&surface),
	             owned = std::move(owned)] {
		// An owned blob is asked for its data again when the step runs, because it has moved into
		// the lambda since samples was taken. A null samples wins even over an owned blob, so a
		// field that is too short is never read.
		const float *field = samples && owned.GetData() ? reinterpret_cast<const float *>(owned.GetData()) : samples;
		PolygoniseIsoSurface(width, height, depth, field, isolevel, *surface, scale);
	};
	shared_ptr<task> polygonise(MakeTask(std::move(step)));
	shared_ptr<task> fill(MakeTask(Fill(system, surface, geometry, material)));
	shared_ptr<task> signal(MakeTask([done] { done.set_value(); }));
	// All three tasks are made before the first is queued, so running out of memory cannot leave
	// half a chain in the task system.
	if (!polygonise || !fill || !signal) {
		// Task memory ran out: the steps run here, in order (the field may live in the first step).
		if (polygonise)
			polygonise->Run();
		else
			step();
		FillRenderGeometryFromIsoSurface(system, surface, geometry, material);
		done.set_value();
		return result;
	}
	tasks->queue(polygonise.get(), nullptr, any_task_worker, default_task_priority);
	// The fill reads the vertex, normal and index arrays that polygonising writes, so it must wait
	// for that task; it alone is bound to the renderer's worker, because it uploads buffers.
	tasks->queue_after(fill.get(), polygonise.get(), RenderAffinity(system), default_task_priority);
	// Runs after the fill whether that ended in Ready or Failed: a ready future means the chain is
	// over, and the geometry's state tells how it went.
	tasks->queue_after(signal.get(), fill.get(), any_task_worker, default_task_priority);
	return result;
}

} // namespace

void FillRenderGeometryFromIsoSurface(render::RenderSystem &system, const IsoSurface &surface,
                                      render::Geometry &geometry, render::Material &material) {
	// Set before any list is touched. Each way out below must then end in SetFailed or SetReady,
	// or the geometry would stay not ready.
	geometry.SetNotReady();
	array<render::DisplayList> &lists = geometry.display_lists;
	if (lists.count() != 1) {
		// Keeps the first list, and so its buffers.
		render::DisplayList first;
		if (!lists.empty())
			first = std::move(lists[0]);
		// With three lists, the first has been moved aside, all three entries go and a single new
		// one takes the first back; the other two are dropped with what they held.
		lists.resize(0);
		if (!lists.resize(1)) {
			error("Iso-surface to render geometry: out of memory");
			geometry.SetFailed();
			return;
		}
		lists[0] = std::move(first);
	}
	render::DisplayList &list = lists[0];
	list.material = shared_ptr<render::Material>(&material);

	const uint32_t index_count = surface.indices.size(), vertex_count = surface.vertices.size();
	// Must agree with the 4 bytes per index used in the upload below.
	list.index_type = gpu::ValueUInt;
	list.index_count = index_count;
	// A list that is being refilled still has its old attributes, so the layout is emptied before
	// adding. The attributes follow the byte order written below: position at offset 0, normal at
	// 12, normalised so that 127 reads as 1.
	list.vertex_layout.Clear();
	list.vertex_layout.AddAttribute(VertexAttribute::Position, 3, gpu::ValueFloat, false);
	list.vertex_layout.AddAttribute(VertexAttribute::Normal, 3, gpu::ValueByte, true);
	list.vertex_layout.End();

	// Without a renderer only the uploads are skipped; counts, layout and bounds are still
	// written.
	if (gpu::Renderer *renderer = system.GetRenderer()) {
		Upload(*renderer, list.index_buffer, surface.indices.data(), size_t(index_count) * 4, gpu::Buffer::Index);
		// The count is widened before multiplying: in 32 bits, 268435456 vertices of 16 bytes
		// would wrap to 0. The extra byte keeps the request above zero for an empty surface, and
		// nothrow turns a failed allocation into the null tested next.
		std::unique_ptr<uint8_t[]> vertices(new (std::nothrow) uint8_t[size_t(vertex_count) * kVertexStride + 1]);
		if (!vertices) {
			error("Iso-surface to render geometry: out of memory");
			geometry.SetFailed();
			return;
		}
		// The surface may have fewer normals than vertices; the vertices past the end get a zero
		// normal instead of reading outside the array.
		const uint32_t normals = surface.normals.size();
		for (uint32_t i = 0; i < vertex_count; ++i) {
			uint8_t *out = vertices.get() + size_t(i) * kVertexStride;
			const Vector3 &p = surface.vertices[i];
			const Vector3 n = i < normals ? surface.normals[i] : Vector3(0, 0, 0);
			const float position[3] = {p.x, p.y, p.z};
			const int8_t normal[4] = {PackNormal(n.x), PackNormal(n.y), PackNormal(n.z), 0};
			std::memcpy(out, position, 12);
			std::memcpy(out + 12, normal, 4);
		}
		Upload(*renderer, list.vertex_buffer, vertices.get(), size_t(vertex_count) * kVertexStride,
		       gpu::Buffer::Vertex);
	}
	MinMax bounds;
	// list.bounds changes only when a box was computed; otherwise the list keeps the one it had.
	if (ComputePointsMinMax(vertex_count, surface.vertices.data(), &bounds, nullptr))
		list.bounds = bounds;
	geometry.bounds = list.bounds;
	geometry.flags = 0;
	// Comes last, once the buffers, counts and bounds it announces are all in place.
	geometry.SetReady();
}

// The local promise serves only the case without a task system; otherwise the future returned is
// the one QueueCall makes for the queued fill.
future<void> IsoSurfaceToRenderGeometry(render::RenderSystem &system, const IsoSurface &surface,
                                        render::Geometry &geometry, render::Material &material) {
	promise<void> done;
	future<void> result = done.get_future();
	// The surface is only read; the task holds it as the chain does.
	IsoSurface &held = const_cast<IsoSurface &>(surface);
	task_system *tasks = GetTaskSystem();
	if (!tasks) {
		FillRenderGeometryFromIsoSurface(system, surface, geometry, material);
		done.set_value();
		return result;
	}
	return QueueCall(tasks, Fill(system, held, geometry, material), RenderAffinity(system));
}

future<void> PolygoniseIsoSurfaceToRenderGeometry(render::RenderSystem &system, render::Geometry &geometry,
                                                  render::Material &material, uint32_t width, uint32_t height,
                                                  uint32_t depth, const BinaryBlob &field, float isolevel,
                                                  IsoSurface &surface, const Vector3 &scale) {
	// The empty blob tells the chain that it does not own the field, so the first task reads the
	// caller's memory directly.
	return QueueChain(system, geometry, material, width, height, depth, field, isolevel, surface, scale, BinaryBlob());
}

future<void> PolygoniseIsoSurfaceToRenderGeometry(render::RenderSystem &system, render::Geometry &geometry,
                                                  render::Material &material, uint32_t width, uint32_t height,
                                                  uint32_t depth, BinaryBlob &&field, float isolevel,
                                                  IsoSurface &surface, const Vector3 &scale) {
	// Checked against the caller's blob, whose bytes move into the first task unchanged.
	const BinaryBlob &view = field;
	// Both arguments name the same blob. QueueChain takes the second by rvalue reference, so
	// nothing moves at the call: the size check and samples come first, and the bytes move only
	// when the first step is built.
	return QueueChain(system, geometry, material, width, height, depth, view, isolevel, surface, scale,
	                  std::move(field));
}

} // namespace vx::core
