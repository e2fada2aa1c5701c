#include "engine/geometry/crease_tree.h"

#include <algorithm>
#include <cmath>

namespace vx::core {

namespace {
// Far above the rounding of unit normals and their dot products.
constexpr float Margin = 1e-3f;
constexpr uint32_t LeafSize = 8;

bool IsZero(const Vector3 &n) { return n.x == 0.f && n.y == 0.f && n.z == 0.f; }
float Axis(const Vector3 &v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
} // namespace

bool CreaseTree::Build(uint32_t m, const VertexPolygonIndex::Entry *list, const Vector3 *polygon_normals,
                       float cos_angle) {
	entries = list;
	normals = polygon_normals;
	c = cos_angle;
	// |a - b|^2 = |a|^2 + |b|^2 - 2 a.b for unit vectors: a.b >= c is |a - b|^2 <= 2 - 2c.
	inside2 = 2.f - 2.f * c - 4 * Margin;
	outside2 = 2.f - 2.f * c + 4 * Margin;
	total = Vector3();
	if (!order.resize(0) || !order.resize(m))
		return false;
	uint32_t units = 0;
	for (uint32_t a = 0; a < m; ++a) {
		const Vector3 &n = NormalOf(a);
		if (IsZero(n))
			continue;
		if (!(std::fabs(n.Len2() - 1.f) <= 1e-4f))
			return false;
		total = total + n;
		order[units++] = a;
	}
	used = 0;
	if (!nodes.resize(0) || !nodes.resize(units ? 2 * units : 1))
		return false;
	if (units)
		Split(0, units);
	return true;
}

// Makes the node of order[first, first + count) and, past a leaf's size, its two halves split
// at the median of the widest axis; returns the node's index.
uint32_t CreaseTree::Split(uint32_t first, uint32_t count) {
	uint32_t index = used++;
	Node node{NormalOf(order[first]), NormalOf(order[first]), Vector3(), first, count, 0, 0};
	for (uint32_t i = first; i < first + count; ++i) {
		const Vector3 &n = NormalOf(order[i]);
		node.lo = Vector3::Minimum(node.lo, n);
		node.hi = Vector3::Maximum(node.hi, n);
		node.sum = node.sum + n;
	}
	Vector3 extent = node.hi - node.lo;
	if (count > LeafSize && (extent.x > 0 || extent.y > 0 || extent.z > 0)) {
		int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
		uint32_t half = count / 2;
		std::nth_element(order.data() + first, order.data() + first + half, order.data() + first + count,
		                 [&](uint32_t a, uint32_t b) { return Axis(NormalOf(a), axis) < Axis(NormalOf(b), axis); });
		node.left = Split(first, half);
		node.right = Split(first + half, count - half);
	}
	nodes[index] = node;
	return index;
}

Vector3 CreaseTree::Sum(uint32_t a, uint32_t copies) const {
	const Vector3 &n = NormalOf(a);
	if (IsZero(n)) // every other normal has the dot product 0 with a zero normal
		return c <= 0.f ? total : n;
	// Sum every unit normal within the crease, the own polygon's copies included, then take the
	// copies back out: each corner starts from its own normal once.
	Vector3 within;
	uint32_t stack[64], depth = 0;
	if (used)
		stack[depth++] = 0;
	while (depth) {
		const Node &node = nodes[stack[--depth]];
		Vector3 below = node.lo - n, above = n - node.hi;
		Vector3 gap(below.x > 0   ? below.x
		            : above.x > 0 ? above.x
		                          : 0,
		            below.y > 0   ? below.y
		            : above.y > 0 ? above.y
		                          : 0,
		            below.z > 0   ? below.z
		            : above.z > 0 ? above.z
		                          : 0);
		if (gap.Len2() > outside2)
			continue;
		Vector3 reach = Vector3::Maximum((n - node.lo).Abs(), (node.hi - n).Abs());
		if (reach.Len2() < inside2) {
			within = within + node.sum;
			continue;
		}
		if (node.left && depth + 2 <= 64) {
			stack[depth++] = node.right;
			stack[depth++] = node.left;
			continue;
		}
		for (uint32_t i = node.first; i < node.first + node.count; ++i) {
			const Vector3 &other = NormalOf(order[i]);
			if (other.Dot(n) >= c)
				within = within + other;
		}
	}
	Vector3 s = n + within;
	if (n.Dot(n) >= c)
		s = s - n * float(copies);
	return s;
}

} // namespace vx::core
