#include "engine/scene/decorators/decorator_renderable.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/math/plane.h"
#include "engine/math/random.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace vx::core {
namespace {

float Along(const Vector3 &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float &Along(Vector3 &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

Vector3 PositionOf(const PackedTransform &t) { return Vector3(t.position[0], t.position[1], t.position[2]); }

// The geometry's box, read only once it is ready: until then the conversion task may be writing
// it on another worker. A geometry still loading measures as the zero box, which it is until then.
MinMax ShapeOf(const render::Geometry &geometry) { return geometry.IsReady() ? geometry.GetMinMax() : MinMax(); }

} // namespace

// What one gathering carries down the tree. The emitted count belongs to the call, so that the
// camera pass and shadow passes gathering at once each keep their own budget.
struct DecoratorRenderable::Gather {
	const FrustumPlanes &planes;
	const Matrix4 &view;
	render::PrimitiveLists &lists;
	Context context;
	render::Geometry *geometry;
	MinMax geometry_box;
	bool decimate;
	float range;
	float start;
	uint32_t emitted;
};

DecoratorRenderable::~DecoratorRenderable() = default;

MinMax DecoratorRenderable::GetMinMax() const {
	RebuildIfDirty();
	return nodes.empty() ? MinMax() : nodes[root].box;
}

bool DecoratorRenderable::IsVisible(const FrustumPlanes &frustum) const {
	RebuildIfDirty();
	return !nodes.empty() && ClassifyMinMax(frustum, nodes[root].box) != Outside;
}

void DecoratorRenderable::AddInstances(const Matrix4 *matrices, uint32_t count) {
	std::lock_guard<critical_section> guard(lock);
	// The index list and the tree's links are 32-bit.
	const uint32_t room = no_node - 1 - instances.size();
	if (count > room) {
		error("Decorator instance count limit reached");
		count = room;
	}
	if (count > instances.capacity() - instances.size())
		instances.reserve(std::max(instances.size() + count, instances.capacity() + instances.capacity() / 2));
	for (uint32_t i = 0; i < count; ++i)
		instances.push_back(PackedTransform::Pack(matrices[i]));
	dirty.store(true, std::memory_order_release);
}

void DecoratorRenderable::SetGeometry(const render::sGeometry &value) {
	std::lock_guard<critical_section> guard(lock);
	geometry = value;
	dirty.store(true, std::memory_order_release);
}

void DecoratorRenderable::RebuildIfDirty() const {
	if (!dirty.load(std::memory_order_acquire))
		return;
	std::lock_guard<critical_section> guard(lock);
	// Another caller may have rebuilt while this one waited.
	if (dirty.load(std::memory_order_relaxed))
		Rebuild();
}

void DecoratorRenderable::Rebuild() const {
	nodes.clear();
	std::vector<uint32_t>().swap(index_list);
	root = 0;
	leaf_count = 0;
	const uint32_t count = instances.size();
	if (count != 0 && geometry) {
		MinMax box(PositionOf(instances[0]), PositionOf(instances[0]));
		for (uint32_t i = 1; i < count; ++i)
			box.Grow(PositionOf(instances[i]));
		index_list.resize(count);
		for (uint32_t i = 0; i < count; ++i)
			index_list[i] = i;
		nodes.reserve(count / 10);
		const MinMax shape = ShapeOf(*geometry);
		std::vector<uint32_t> scratch(count);
		root = Build(0, count, box, shape.mx - shape.mn, scratch);
		std::vector<uint32_t>().swap(scratch);
		debug(format("Decorator statistics: %1 instances, %2 nodes, %3 bytes")
		          .arg(count)
		          .arg(uint32_t(nodes.size()))
		          .arg(uint64_t(36) * nodes.size() + uint64_t(24) * count + uint64_t(4) * index_list.size())
		          .c_str());
	}
	// Last, so that a reader that sees the tree up to date sees all of it.
	dirty.store(false, std::memory_order_release);
}

uint32_t DecoratorRenderable::Build(uint32_t first, uint32_t end, const MinMax &range_box, const Vector3 &size,
                                    std::vector<uint32_t> &scratch) const {
	const uint32_t n = end - first;
	if (n == 0)
		return no_node;
	MinMax box = range_box;
	for (;;) {
		const Vector3 extent = box.mx - box.mn;
		const float nf = float(n);
		const bool split =
		    n >= leaf_limit || (n > 1 && (extent.x > nf * size.x || extent.y > nf * size.y || extent.z > nf * size.z));
		if (!split)
			return MakeLeaf(first, end);
		const int axis = extent.x > extent.y && extent.x > extent.z   ? 0
		                 : extent.y > extent.x && extent.y > extent.z ? 1
		                                                              : 2;
		const float m = (Along(box.mn, axis) + Along(box.mx, axis)) / 2;
		const uint32_t front =
		    first + Partition(instances.data(), index_list.data() + first, scratch.data() + first, n, axis, m);
		MinMax left_box = box, right_box = box;
		Along(left_box.mx, axis) = m;
		Along(right_box.mn, axis) = m;
		if (front != first && front != end) {
			const uint32_t left = Build(first, front, left_box, size, scratch);
			const uint32_t right = Build(front, end, right_box, size, scratch);
			Node inner{nodes[left].box, 0, left, right};
			inner.box.Grow(nodes[right].box);
			nodes.push_back(inner);
			return uint32_t(nodes.size() - 1);
		}
		// Every instance fell on one side: go on with that half as the range's box while halving
		// still narrows it. A half that equals the box (coincident positions, a box too thin for
		// floats to halve, or infinite bounds) would split the same way for ever: such a range
		// becomes a leaf, however many instances it holds.
		const MinMax &half = front == end ? left_box : right_box;
		if (half == box || !(Along(half.mx, axis) - Along(half.mn, axis) < Along(box.mx, axis) - Along(box.mn, axis)))
			return MakeLeaf(first, end);
		box = half;
	}
}

uint32_t DecoratorRenderable::Partition(const PackedTransform *instances, uint32_t *indices, uint32_t *scratch,
                                        uint32_t count, int axis, float m) {
	std::copy(indices, indices + count, scratch);
	uint32_t front = 0, back = count;
	for (uint32_t i = 0; i < count; ++i) {
		const uint32_t index = scratch[i];
		if (instances[index].position[axis] < m)
			indices[front++] = index;
		else
			indices[--back] = index;
	}
	return front;
}

uint32_t DecoratorRenderable::MakeLeaf(uint32_t first, uint32_t end) const {
	const MinMax shape = ShapeOf(*geometry);
	Node leaf{MinMax(), 1, first, end};
	for (uint32_t p = first; p < end; ++p) {
		const MinMax placed = shape.Transformed(instances[index_list[p]].Unpack());
		if (p == first)
			leaf.box = placed;
		else
			leaf.box.Grow(placed);
	}
	++leaf_count;
	std::sort(index_list.begin() + first, index_list.begin() + end);
	// Any prefix of a leaf is then a random sample of it, which is what decimation draws.
	const uint32_t n = end - first;
	for (uint32_t k = first; k < end; ++k) {
		const uint32_t r = first + math::Rand(n);
		std::swap(instances[index_list[k]], instances[index_list[r]]);
	}
	nodes.push_back(leaf);
	return uint32_t(nodes.size() - 1);
}

void DecoratorRenderable::GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &,
                                              const FrustumPlanes &, const Matrix4 &camera_view,
                                              render::PrimitiveLists &lists, Context context) {
	RebuildIfDirty();
	if (nodes.empty())
		return;
	FrustumPlanes planes = frustum_planes;
	const float draw_range = GetRange();
	// The plane's normal points away from the viewer, and planes count their positive side as
	// outside: what lies beyond the range is culled, the viewer's side kept.
	if (context != ContextShadow)
		MakePlane(planes.plane[5], Vector3(0, 0, draw_range), Vector3(0, 0, 1), &camera_view);
	Gather gather{planes,
	              camera_view,
	              lists,
	              context,
	              geometry.get(),
	              ShapeOf(*geometry),
	              GetDecimate(),
	              draw_range,
	              GetDecimationRangeStart(),
	              0};
	Traverse(root, gather);
}

void DecoratorRenderable::Traverse(uint32_t index, Gather &gather) const {
	const Node &node = nodes[index];
	const ClassifyResult seen = ClassifyMinMax(gather.planes, node.box);
	if (seen == Outside)
		return;
	if (node.leaf) {
		DrawLeaf(node, seen == Clipped, gather);
		return;
	}
	if (seen == Inside) {
		DrawAll(index, gather);
		return;
	}
	if (node.left_or_first != no_node)
		Traverse(node.left_or_first, gather);
	if (node.right_or_end != no_node)
		Traverse(node.right_or_end, gather);
}

void DecoratorRenderable::DrawAll(uint32_t index, Gather &gather) const {
	const Node &node = nodes[index];
	if (node.leaf) {
		DrawLeaf(node, false, gather);
		return;
	}
	if (node.left_or_first != no_node)
		DrawAll(node.left_or_first, gather);
	if (node.right_or_end != no_node)
		DrawAll(node.right_or_end, gather);
}

uint32_t DecoratorRenderable::DecimatedCount(uint32_t count, float distance, float range, float start) {
	float u = (distance - start) / (range - start);
	// Not-a-number counts as near.
	if (!(u > 0))
		u = 0;
	if (u > 1)
		u = 1;
	float share = 1 - u;
	share *= share;
	share *= share;
	share *= share;
	const float drawn = share * float(count);
	const uint32_t c = drawn >= 1 ? uint32_t(drawn) : 1;
	return std::min(c, count);
}

void DecoratorRenderable::DrawLeaf(const Node &leaf, bool clipped, Gather &gather) const {
	if (gather.emitted > emit_budget)
		return;
	const uint32_t count = leaf.right_or_end - leaf.left_or_first;
	uint32_t drawn = count;
	if (gather.decimate) {
		const Vector3 offset = leaf.box.GetCenter() - gather.view.GetTranslation();
		drawn = DecimatedCount(count, offset.Len(), gather.range, gather.start);
	}
	for (uint32_t p = leaf.left_or_first; p < leaf.left_or_first + drawn; ++p) {
		const Matrix4 world = instances[index_list[p]].Unpack();
		if (clipped && ClassifyMinMax(gather.planes, gather.geometry_box.Transformed(world)) == Outside)
			continue;
		if (const render::Geometry *chosen =
		        render::Geometry::SelectLod(gather.geometry, world, gather.view, gather.context))
			chosen->GetRenderPrimitives(world, 0, nullptr, gather.lists, gather.context);
	}
	gather.emitted += drawn;
}

} // namespace vx::core
