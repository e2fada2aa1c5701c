#include "engine/geometry/geometry.h"

#include <cmath>

namespace vx::core {

void Geometry::ComputePolygonBindingOffset(array<uint32_t> &out) const {
	if (!out.allocate(Primitive.count()))
		return;
	uint32_t sum = 0;
	for (uint32_t p = 0; p < Primitive.count(); ++p) {
		out[p] = sum;
		sum += Primitive[p].Size;
	}
}

namespace {

// The first corner of a polygon whose vertex is v, or the polygon's size when none is.
uint32_t FirstCornerOf(const Geometry &geometry, uint32_t polygon, uint32_t v) {
	const uint32_t *run = geometry.GetPolygonBinding(polygon);
	uint32_t size = geometry.Primitive[polygon].Size;
	if (!run)
		return size;
	uint32_t c = 0;
	while (c < size && run[c] != v)
		++c;
	return c;
}

// Bits 0x3727C5AD: just above 1e-5.
constexpr float SharingTolerance = 1.0000001e-5f;

bool Differs(float a, float b) { return std::fabs(a - b) > SharingTolerance; }

// Whether two corners' attributes differ enough to keep them apart. Normals differ from the
// tolerance on, colours and UVs above it.
bool CornersDiffer(const Geometry &geometry, uint32_t r, uint32_t q) {
	const array<Vector3> &normals = geometry.VertexNormal;
	if (!normals.empty()) {
		if (r >= normals.count() || q >= normals.count())
			return true;
		const Vector3 &a = normals[r], &b = normals[q];
		if (std::fabs(a.x - b.x) >= SharingTolerance || std::fabs(a.y - b.y) >= SharingTolerance ||
		    std::fabs(a.z - b.z) >= SharingTolerance)
			return true;
	}
	const array<Color> &colors = geometry.VertexColor;
	if (!colors.empty()) {
		if (r >= colors.count() || q >= colors.count())
			return true;
		const Color &a = colors[r], &b = colors[q];
		if (Differs(a.r, b.r) || Differs(a.g, b.g) || Differs(a.b, b.b) || Differs(a.a, b.a))
			return true;
	}
	for (const UVSet &channel : geometry.VertexUVSet) {
		if (r >= channel.count() || q >= channel.count()) {
			if (channel.empty())
				continue;
			return true;
		}
		if (Differs(channel[r].x, channel[q].x) || Differs(channel[r].y, channel[q].y))
			return true;
	}
	return false;
}

} // namespace

bool Geometry::CornersDiffer(uint32_t r, uint32_t q) const { return vx::core::CornersDiffer(*this, r, q); }

void Geometry::ComputeVertexSharingMask(array<uint8_t> &out, const array<uint32_t> &offsets,
                                        const array<VertexPolygonList> &lists, int material) const {
	if (!out.allocate(Vertex.count()))
		return;
	// Lists or offsets of another geometry (or an older state of this one) prove nothing: no
	// vertex is shared then, which costs vertices but never draws a wrong attribute.
	bool inputs_match = offsets.count() >= Primitive.count() && lists.count() >= Vertex.count();
	for (uint8_t &shared : out)
		shared = inputs_match ? 1 : 0;
	if (!inputs_match)
		return;
	for (uint32_t v = 0; v < Vertex.count(); ++v) {
		const VertexPolygonList &list = lists[v];
		uint32_t count = list.count <= list.polygons.count() ? list.count : list.polygons.count();
		for (uint32_t e = 0; e < count && out[v]; ++e) {
			uint32_t P = list.polygons[e];
			if (P >= Primitive.count()) {
				out[v] = 0;
				break;
			}
			if (material != -1 && Primitive[P].Material != material)
				continue;
			uint32_t r = offsets[P] + FirstCornerOf(*this, P, v);
			for (uint32_t f = 0; f < count && out[v]; ++f) {
				uint32_t Q = list.polygons[f];
				if (Q == P)
					continue;
				if (Q >= Primitive.count() || Primitive[Q].Material != Primitive[P].Material) {
					out[v] = 0;
					break;
				}
				uint32_t q = offsets[Q] + FirstCornerOf(*this, Q, v);
				if (CornersDiffer(r, q))
					out[v] = 0;
			}
		}
	}
}

} // namespace vx::core
