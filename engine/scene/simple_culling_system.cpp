/*
 * Gathers the render primitives of the members that a frustum can see. The visibility tests run
 * first, in slices queued as tasks or, without a task system, run in place; each slice writes only
 * its own bits. Once they are done, the calling thread asks each visible member for its
 * primitives. Slices point into the member list and at the caller's frustum, so the list must not
 * change during a query.
 */
#include "engine/scene/simple_culling_system.h"

#include "engine/render_system/render_primitive.h"
#include "engine/task_system/task_system.h"

#include <vector>

namespace vx::core {
namespace {

// Tests one slice of members against a frustum; bit i of visible tells entry i's answer. The
// members are read, never changed: only IsVisible runs here.
class CullingTask : public task {
public:
	CullingTask(const FrustumPlanes *frustum, const RenderableMembers::Entry *members, uint32_t count)
	    : task("CullingTask"), frustum(frustum), count(count), members(members) {}

	// Entry 10 sets bit 2 of byte 1 (10 >> 3 = 1, 10 & 7 = 2); a null entry leaves its bit at 0.
	void Run() override {
		for (uint32_t i = 0; i < count; ++i) {
			const render::IRenderable *renderable = members[i].renderable;
			if (renderable && renderable->IsVisible(*frustum))
				visible[i >> 3] |= uint8_t(1u << (i & 7));
		}
	}
	bool IsVisibleAt(uint32_t i) const { return (visible[i >> 3] >> (i & 7)) & 1; }

	const FrustumPlanes *frustum;
	uint32_t count;
	const RenderableMembers::Entry *members;
	// Starts cleared because Run only sets bits; slice_size must be a multiple of 8, or the
	// division drops the last entries' bits.
	uint8_t visible[SimpleCullingSystem::slice_size / 8] = {};
};

} // namespace

void SimpleCullingSystem::Add(render::IRenderable *renderable) { members.Add(renderable); }

void SimpleCullingSystem::Remove(render::IRenderable *renderable) { members.Remove(renderable); }

MinMax SimpleCullingSystem::GetMinMax() const {
	MinMax all;
	// The first box replaces the default one instead of growing it; without renderables the
	// default is returned.
	bool first = true;
	for (const RenderableMembers::Entry &entry : members.GetEntries()) {
		if (!entry.renderable)
			continue;
		const MinMax box = entry.renderable->GetMinMax();
		if (first)
			all = box;
		else
			all.Grow(box);
		first = false;
	}
	return all;
}

void SimpleCullingSystem::GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
                                              const FrustumPlanes &camera_planes, const Matrix4 &camera_view,
                                              render::PrimitiveLists &lists, Context context) {
	const std::vector<RenderableMembers::Entry> &entries = members.GetEntries();
	const uint32_t n = uint32_t(entries.size());
	if (n == 0)
		return;
	std::vector<shared_ptr<CullingTask>> slices;
	slices.reserve(n / slice_size + 1);
	task_system *tasks = GetTaskSystem();
	shared_ptr<task_set> set(new task_set);
	// The set's own unit keeps it from completing before every slice has been queued.
	if (tasks)
		tasks->add_to_set(set.get());
	for (uint32_t first = 0; first < n; first += slice_size) {
		const uint32_t count = n - first < slice_size ? n - first : slice_size;
		shared_ptr<CullingTask> slice(new CullingTask(&frustum_planes, entries.data() + first, count));
		slices.push_back(slice);
		if (tasks)
			tasks->queue(slice.get(), set.get());
		else
			slice->Run();
	}
	if (tasks) {
		// Gives back the unit taken before the loop, without which the wait would not end.
		tasks->complete_set(set.get());
		tasks->wait(set.get());
	}
	// Filling the lists here keeps the tasks from writing to them and adds members in list order;
	// a set bit implies a non-null renderable.
	for (const shared_ptr<CullingTask> &slice : slices)
		for (uint32_t i = 0; i < slice->count; ++i)
			if (slice->IsVisibleAt(i))
				slice->members[i].renderable->GetRenderPrimitives(frustum_planes, frustum_view, camera_planes,
				                                                  camera_view, lists, context);
}

} // namespace vx::core
