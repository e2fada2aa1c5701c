#include "engine/scene/rendering/simple_culling_system.h"

#include "engine/math/frustum_planes.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_primitive.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/object_renderable.h"
#include "engine/scene/rendering/render_layout_stamp.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"

#include <typeinfo>
#include <vector>

namespace vx::core {
namespace {

// Tests one slice of members against a frustum; bit i of visible tells entry i's answer. The
// members are read, never changed. With shortcuts, a member that has one is tested from its world
// matrix and box directly, as its renderable would test it.
class CullingTask : public task {
public:
	CullingTask(const FrustumPlanes *frustum, const RenderableMembers::Entry *members,
	            const SimpleCullingSystem::Shortcut *shortcuts, uint32_t count)
	    : task("CullingTask"), frustum(frustum), count(count), members(members), shortcuts(shortcuts) {}

	void Run() override {
		for (uint32_t i = 0; i < count; ++i)
			if (IsVisible(i))
				visible[i >> 3] |= uint8_t(1u << (i & 7));
	}
	bool IsVisibleAt(uint32_t i) const { return (visible[i >> 3] >> (i & 7)) & 1; }

	const FrustumPlanes *frustum;
	uint32_t count;
	const RenderableMembers::Entry *members;
	const SimpleCullingSystem::Shortcut *shortcuts;
	uint8_t visible[SimpleCullingSystem::slice_size / 8] = {};

private:
	bool IsVisible(uint32_t i) const {
		if (shortcuts && shortcuts[i].world)
			return ClassifyMinMax(*frustum, shortcuts[i].geometry->GetMinMax().Transformed(*shortcuts[i].world)) !=
			       Outside;
		const render::IRenderable *renderable = members[i].renderable;
		return renderable && renderable->IsVisible(*frustum);
	}
};

// The shortcut of an object's renderable: its node's slot in the transform system that holds the
// node's Transform, its geometry (whose box is read as it is, since loading fills it) and its node
// (for the picking id). Objects with bones, without a geometry or without a held Transform are
// asked. The answers are those the renderable gives.
SimpleCullingSystem::Shortcut ShortcutOf(const render::IRenderable *renderable) {
	const SimpleCullingSystem::Shortcut none{nullptr, nullptr, nullptr};
	if (!renderable || typeid(*renderable) != typeid(ObjectRenderable))
		return none;
	const Object *object = static_cast<const ObjectRenderable *>(renderable)->GetObject();
	if (!object || !object->geometry || object->HasSkeleton())
		return none;
	const Node *node = object->GetNode();
	const Transform *transform = node ? node->GetTransform() : nullptr;
	const TransformSystem *system = transform ? transform->GetTransformSystem() : nullptr;
	if (!system)
		return none;
	return {system->GetWorldData() + transform->GetSlot(), object->geometry.get(), node};
}

void Gather(const SimpleCullingSystem::Shortcut &cut, const Matrix4 &camera_view, render::PrimitiveLists &lists,
            render::IRenderable::Context context) {
	if (const render::Geometry *chosen = render::Geometry::SelectLod(cut.geometry, *cut.world, camera_view, context))
		chosen->GetRenderPrimitives(*cut.world, cut.node->GetUid(), nullptr, lists, context);
}

} // namespace

void SimpleCullingSystem::Add(render::IRenderable *renderable) {
	members.Add(renderable);
	shortcuts_valid = false;
}

void SimpleCullingSystem::Remove(render::IRenderable *renderable) {
	members.Remove(renderable);
	shortcuts_valid = false;
}

bool SimpleCullingSystem::HasShortcuts() const {
	return shortcuts_valid && shortcuts_stamp == GetRenderLayoutStamp() &&
	       shortcuts.size() == members.GetEntries().size();
}

void SimpleCullingSystem::Refresh() {
	if (HasShortcuts())
		return;
	const std::vector<RenderableMembers::Entry> &entries = members.GetEntries();
	shortcuts.resize(entries.size());
	for (size_t i = 0; i < entries.size(); ++i)
		shortcuts[i] = ShortcutOf(entries[i].renderable);
	shortcuts_stamp = GetRenderLayoutStamp();
	shortcuts_valid = true;
}

MinMax SimpleCullingSystem::GetMinMax() const {
	MinMax all;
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
	const Shortcut *cut = HasShortcuts() ? shortcuts.data() : nullptr;
	std::vector<shared_ptr<CullingTask>> slices;
	slices.reserve(n / slice_size + 1);
	task_system *tasks = GetTaskSystem();
	shared_ptr<task_set> set(new task_set);
	// The set's own unit keeps it from completing before every slice has been queued.
	if (tasks)
		tasks->add_to_set(set.get());
	for (uint32_t first = 0; first < n; first += slice_size) {
		const uint32_t count = n - first < slice_size ? n - first : slice_size;
		shared_ptr<CullingTask> slice(
		    new CullingTask(&frustum_planes, entries.data() + first, cut ? cut + first : nullptr, count));
		slices.push_back(slice);
		if (tasks)
			tasks->queue(slice.get(), set.get());
		else
			slice->Run();
	}
	if (tasks) {
		tasks->complete_set(set.get());
		tasks->wait(set.get());
	}
	for (const shared_ptr<CullingTask> &slice : slices)
		for (uint32_t i = 0; i < slice->count; ++i) {
			if (!slice->IsVisibleAt(i))
				continue;
			if (slice->shortcuts && slice->shortcuts[i].world)
				Gather(slice->shortcuts[i], camera_view, lists, context);
			else
				slice->members[i].renderable->GetRenderPrimitives(frustum_planes, frustum_view, camera_planes,
				                                                  camera_view, lists, context);
		}
}

} // namespace vx::core
