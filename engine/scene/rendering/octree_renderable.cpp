/*
 * Keeps world boxes of renderables in a binary tree and passes a gathering call on to the members
 * the frustum may reach. Add and Remove edit the member list and set the dirty flag; the next
 * GetRenderPrimitives rebuilds, then Visit walks from node 0 and Collect forwards the call.
 * Rebuild measures the members into items and points order at them, and Build partitions runs of
 * order in place, so nodes and order fit only the items they were built from. A member that moves
 * keeps its old box until a rebuild.
 */
#include "engine/scene/rendering/octree_renderable.h"

#include "engine/math/frustum_planes.h"
#include "engine/scene/nodes/component.h"

#include <algorithm>

namespace vx::core {
namespace {

float Along(const Vector3 &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

} // namespace

// The six arguments of one gathering.
struct OctreeRenderable::Gather {
	const FrustumPlanes &frustum_planes;
	const Matrix4 &frustum_view;
	const FrustumPlanes &camera_planes;
	const Matrix4 &camera_view;
	render::PrimitiveLists &lists;
	Context context;
};

OctreeRenderable::~OctreeRenderable() { ReleaseItems(); }

// Items hold raw pointers, so the references taken in Rebuild are given back by hand. Pointers in
// order dangle after this, which is why Rebuild clears order first.
void OctreeRenderable::ReleaseItems() {
	for (Item &item : items)
		item.renderable->remove_ref();
	items.clear();
}

void OctreeRenderable::Add(render::IRenderable *renderable, Component *component) {
	if (!renderable)
		return;
	members.Add(renderable, component);
	dirty = true;
}

void OctreeRenderable::Remove(render::IRenderable *renderable) {
	if (members.Remove(renderable))
		dirty = true;
}

void OctreeRenderable::RefreshPending() {
	// One component that has finished is enough: the rebuild measures every member again and
	// refills the pending list.
	for (const shared_ptr<Component> &component : pending)
		if (component->GetState() != NotReady) {
			dirty = true;
			return;
		}
}

MinMax OctreeRenderable::GetMinMax() const { return nodes.empty() ? MinMax() : nodes[0].bounds; }

void OctreeRenderable::Rebuild() {
	nodes.clear();
	order.clear();
	pending.clear();
	members.Compact();
	const std::vector<RenderableMembers::Entry> &entries = members.GetEntries();
	// The new items take their references before the old ones let theirs go, so that a renderable
	// in both stays alive throughout.
	std::vector<Item> measured;
	measured.reserve(entries.size());
	for (const RenderableMembers::Entry &entry : entries) {
		entry.renderable->add_ref();
		if (entry.component && entry.component->GetState() == NotReady)
			pending.push_back(entry.component);
		measured.push_back({entry.renderable, entry.renderable->GetMinMax()});
	}
	ReleaseItems();
	items.swap(measured);
	// Cleared before the empty check, so that an empty tree is not rebuilt on every gathering.
	dirty = false;
	if (items.empty())
		return;
	order.reserve(items.size());
	for (const Item &item : items)
		order.push_back(&item);
	// Only a first guess, 5 nodes for 8 items; the vector may still grow while Build recurses.
	nodes.reserve(items.size() / 2 + 1);
	Build(0, uint32_t(order.size()));
}

// The node is appended before its children, which puts the root at index 0. The recursion may move
// the vector, so nodes are reached by index until both children exist.
uint32_t OctreeRenderable::Build(uint32_t first, uint32_t count) {
	const uint32_t index = uint32_t(nodes.size());
	nodes.push_back({MinMax(), first, count});
	MinMax all = order[first]->bounds;
	for (uint32_t i = 1; i < count; ++i)
		all.Grow(order[first + i]->bounds);
	nodes[index].bounds = all;
	if (count <= leaf_size)
		return index;

	const Vector3 extent = all.mx - all.mn;
	// Every tie ends on Z.
	const int axis = extent.x > extent.y && extent.x > extent.z   ? 0
	                 : extent.y > extent.x && extent.y > extent.z ? 1
	                                                              : 2;
	// An item longer than half the run's extent sends the split by size: over an extent of 10, an
	// item of 6 goes left and one of 4 goes right. Without such an item the centres decide: in a
	// run from 0 to 10, a centre at 3 goes left and one at exactly 5 goes right.
	const float half = Along(extent, axis) * 0.5f;
	auto size = [axis](const Item *item) { return Along(item->bounds.mx, axis) - Along(item->bounds.mn, axis); };
	const bool by_size = std::any_of(order.begin() + first, order.begin() + first + count,
	                                 [&](const Item *item) { return size(item) > half; });
	const float mid = (Along(all.mn, axis) + Along(all.mx, axis)) * 0.5f;
	auto goes_left = [&](const Item *item) {
		if (by_size)
			return size(item) > half;
		return (Along(item->bounds.mn, axis) + Along(item->bounds.mx, axis)) * 0.5f < mid;
	};
	const auto begin = order.begin() + first;
	const uint32_t left_count = uint32_t(std::stable_partition(begin, begin + count, goes_left) - begin);
	// A split that separates nothing leaves one leaf of them all.
	if (left_count == 0 || left_count == count)
		return index;
	const uint32_t left = Build(first, left_count);
	const uint32_t right = Build(first + left_count, count - left_count);
	TreeNode &node = nodes[index];
	node.left = left;
	node.right = right;
	node.bounds = nodes[left].bounds;
	node.bounds.Grow(nodes[right].bounds);
	return index;
}

void OctreeRenderable::Collect(const TreeNode &node, const Gather &gather) const {
	for (uint32_t i = 0; i < node.count; ++i)
		order[node.first + i]->renderable->GetRenderPrimitives(gather.frustum_planes, gather.frustum_view,
		                                                       gather.camera_planes, gather.camera_view, gather.lists,
		                                                       gather.context);
}

void OctreeRenderable::Visit(uint32_t index, const Gather &gather) const {
	// Recurses into the left child and loops on to the right one. A leaf ends the loop and is
	// collected without a box test.
	while (!nodes[index].IsLeaf()) {
		const TreeNode &node = nodes[index];
		switch (ClassifyMinMax(gather.frustum_planes, node.bounds)) {
		case Inside: Collect(node, gather); return;
		case Clipped:
			Visit(node.left, gather);
			index = node.right;
			break;
		default: return;
		}
	}
	Collect(nodes[index], gather);
}

void OctreeRenderable::GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
                                           const FrustumPlanes &camera_planes, const Matrix4 &camera_view,
                                           render::PrimitiveLists &lists, Context context) {
	if (dirty)
		Rebuild();
	if (nodes.empty())
		return;
	Visit(0, Gather{frustum_planes, frustum_view, camera_planes, camera_view, lists, context});
}

} // namespace vx::core
