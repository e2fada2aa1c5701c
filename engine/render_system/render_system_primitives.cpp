/*
 * Draws the primitives of one pass. Those without a drawable material or without buffers are
 * dropped, the rest are sorted by depth, material and vertex buffer, and neighbours sharing
 * material and vertex buffer form a run. A run goes out as one instanced draw or as single draws;
 * the thread's DrawPathChooser picks the path and is then told how long it took. State is
 * collected in the RenderStateCache, whose Commit decides whether the draw goes ahead. Custom
 * primitives come last and draw themselves.
 */
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/render_system/draw_path_chooser.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"

#include <chrono>
#include <cstring>
#include <vector>

namespace vx::render {

// Grows the single instance buffer to at least the given bytes, without carrying over old content.
// Callers must expect null, when there is no renderer or creation fails; DrawRenderPrimitives then
// draws the run one by one.
gpu::Buffer *RenderSystem::ReserveInstanceBuffer(uint32_t bytes) {
	if (!renderer)
		return nullptr;
	if (!instance_buffer)
		instance_buffer = renderer->NewBuffer();
	if (renderer->GetBufferSize(instance_buffer.get()) < bytes &&
	    !renderer->CreateBuffer(instance_buffer.get(), nullptr, bytes, gpu::Buffer::Vertex, gpu::Buffer::Dynamic)) {
		error(format("Cannot create an instance buffer of %1 bytes").arg(bytes).c_str());
		return nullptr;
	}
	return instance_buffer.get();
}

void RenderSystem::DrawPrimitiveLists(PrimitiveLists &lists, const RenderPass &pass) {
	if (pass.pass >= RenderPass::PassCount)
		return;
	const vector<RenderPrimitive> &primitives = lists.primitives[pass.pass];
	DrawRenderPrimitives(this, primitives.data(), primitives.size(), pass);
	const vector<CustomPrimitive *> &custom = lists.custom[pass.pass];
	DrawCustomPrimitives(this, custom.data(), custom.size(), pass);
}

namespace {

// The state of a primitive but its world matrix and picking id.
void SetSharedState(RenderStateCache &cache, const RenderPrimitive &p, const RenderPass &pass, bool instanced) {
	// The material and its surface shader are used unchecked, so callers must pass a primitive
	// whose material is drawable.
	const SurfaceShader *surface = p.material->GetSurfaceShader();
	cache.SetShader(surface->GetProgram(instanced, pass.shader));
	cache.SetMaterial(p.material);
	cache.SetDrawState(surface->GetSurfaceDrawState());
	cache.SetIndexBuffer(p.index_buffer);
	cache.SetVertexBuffer(p.vertex_buffer);
	cache.SetVertexLayout(p.vertex_layout);
	cache.SetSkin(p.skin);
	cache.SetPass(pass.pass);
	cache.SetLight(pass.light);
}

} // namespace

// State, index buffer and index count come from first alone; the instances differ only by their
// records in the buffer.
void DrawInstancedRenderPrimitives(RenderSystem *system, const RenderPass &pass, const RenderPrimitive &first,
                                   uint32_t instance_count, gpu::Buffer *instances) {
	RenderStateCache &cache = system->GetRenderStateCache();
	SetSharedState(cache, first, pass, true);
	if (cache.Commit(*system))
		system->GetRenderer()->DrawIndexedInstanced(instance_count, instances, first.primitive_type, first.index_count,
		                                            first.index_type);
}

void DrawRenderPrimitives(RenderSystem *system, const RenderPrimitive *primitives, uint32_t count,
                          const RenderPass &pass) {
	gpu::Renderer *renderer = system ? system->GetRenderer() : nullptr;
	if (!renderer || count == 0)
		return;
	RenderStateCache &cache = system->GetRenderStateCache();
	// Starts afresh because other drawing, DrawImmediate for one, binds buffers on the renderer
	// without going through this cache.
	cache.Reset();

	const Matrix4 &view = renderer->GetViewMatrix();
	const Vector3 eye = view.GetTranslation();
	Vector3 axis = view.GetZ();
	const float length = axis.Len();
	// A zero axis is kept as it is instead of being divided by its length; each depth then comes
	// out as 0.
	axis = axis * (length == 0 ? 1.0f : 1.0f / length);
	// Reverses the order of transparent primitives: flipping a float's sign bit negates it, so
	// depths 2 and 5 become -2 and -5 and change places in the sort.
	const uint32_t flip = pass.pass == RenderPass::Transparent ? 0x80000000u : 0;

	// A material still being filled, or one whose surface shader never loaded, is not drawn; nor is
	// a primitive without its index or vertex buffer, which would draw whatever buffers the one
	// before left bound. The
	// scratch of the sort and of the instance records stays with the thread: a lit frame draws its
	// lists several times, and large blocks would be mapped and faulted in afresh each time.
	thread_local std::vector<RenderPrimitiveSortRecord> a, b;
	thread_local std::vector<float> staging;
	if (a.size() < count) {
		a.resize(count);
		b.resize(count);
	}
	uint32_t drawable = 0;
	// Neighbours mostly share their material: it is asked once per run of them.
	const Material *asked = nullptr;
	// Starting from null and false also drops leading primitives without a material: null equals
	// asked, so the answer stays false.
	bool asked_drawable = false;
	for (uint32_t i = 0; i < count; ++i) {
		const RenderPrimitive &p = primitives[i];
		if (p.material != asked) {
			asked = p.material;
			asked_drawable = p.material && p.material->IsDrawable();
		}
		if (!asked_drawable || !p.index_buffer || !p.vertex_buffer)
			continue;
		float depth = (p.world.GetTranslation() - eye).Dot(axis);
		uint32_t bits;
		std::memcpy(&bits, &depth, sizeof(bits));
		bits ^= flip;
		std::memcpy(&depth, &bits, sizeof(bits));
		RenderPrimitiveSortRecord &r = a[drawable++];
		r.key[0] = DepthSortKey(depth);
		r.key[1] = uint64_t(reinterpret_cast<uintptr_t>(p.material));
		r.key[2] = uint64_t(reinterpret_cast<uintptr_t>(p.vertex_buffer));
		// Points into the caller's array, which must stay in place until the last run is drawn.
		r.primitive = &p;
	}
	const RenderPrimitiveSortRecord *sorted = SortRenderPrimitives(drawable, a.data(), b.data());

	FrameStatistics &statistics = system->GetFrameStatistics();
	DrawPathChooser &chooser = DrawPathChooser::OfThisThread();
	for (uint32_t start = 0; start < drawable;) {
		const RenderPrimitive &first = *sorted[start].primitive;
		// Only neighbours in sorted order are joined: with one vertex buffer, materials A, A, B, A
		// give runs of 2, 1 and 1.
		uint32_t end = start + 1;
		while (end < drawable && sorted[end].primitive->vertex_buffer == first.vertex_buffer &&
		       sorted[end].primitive->material == first.material)
			++end;
		const uint32_t n = end - start;
		// Without an instance buffer the run is drawn one by one: still exactly what was asked.
		const bool may_instance = n > 1 && n <= UINT32_MAX / kInstanceRecordSize;
		const bool instanced = may_instance && chooser.PathFor(n) == DrawPathChooser::Instanced;
		// The clock starts before the buffer is reserved, so the instanced path is also charged
		// for buffer growth, packing and upload.
		const auto run_start = std::chrono::steady_clock::now();
		gpu::Buffer *instances = instanced ? system->ReserveInstanceBuffer(n * kInstanceRecordSize) : nullptr;
		if (instances) {
			staging.resize(size_t(n) * (kInstanceRecordSize / sizeof(float)));
			for (uint32_t i = 0; i < n; ++i)
				WriteInstanceRecord(*sorted[start + i].primitive,
				                    staging.data() + size_t(i) * (kInstanceRecordSize / sizeof(float)));
			renderer->UpdateBuffer(instances, staging.data(), 0, size_t(n) * kInstanceRecordSize);
			DrawInstancedRenderPrimitives(system, pass, first, n, instances);
			statistics.instances += n;
			statistics.instanced_batches += 1;
		} else {
			for (uint32_t i = start; i < end; ++i) {
				const RenderPrimitive &p = *sorted[i].primitive;
				SetSharedState(cache, p, pass, false);
				cache.SetWorld(p.world);
				cache.SetPickingId(p.picking_id);
				if (cache.Commit(*system))
					renderer->DrawIndexed(p.primitive_type, p.index_count, p.index_type, 0);
			}
		}
		// Records the path taken, not the one chosen: when no instance buffer came back, the time
		// counts as Single.
		if (may_instance)
			chooser.Record(instances ? DrawPathChooser::Instanced : DrawPathChooser::Single,
			               std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start).count(), n);
		statistics.triangles += n * (first.index_count / 3);
		start = end;
	}
	// Counts the list as submitted, including primitives skipped as not drawable.
	statistics.primitives += count;
}

// Draws in list order, without sorting, and skips null entries. The items share one cache, reset
// once before the first of them.
void DrawCustomPrimitives(RenderSystem *system, CustomPrimitive *const *items, uint32_t count, const RenderPass &pass) {
	if (!system)
		return;
	RenderStateCache &cache = system->GetRenderStateCache();
	cache.Reset();
	for (uint32_t i = 0; i < count; ++i)
		if (items[i])
			items[i]->Draw(*system, cache, pass);
}

} // namespace vx::render
