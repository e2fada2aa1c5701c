/*
 * Collects a generated mesh in flat arrays and converts it to a core geometry. Allocate must
 * succeed first; polygons and their corners are then appended through two running cursors, while
 * positions are written by index in any order. Build reads the finished arrays without changing
 * them, so the appended polygons and corners must fill the allocated counts.
 */
#include "engine/plus/mesh_layout.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/math/color.h"

#include <memory>

namespace vx {

namespace {
// 40 degrees: generated meshes keep a hard edge between faces further apart than that.
constexpr float GeneratedCreaseAngle = 0.69813174f;
} // namespace

bool MeshLayout::Allocate(const char *kind, uint64_t vertices, uint64_t polygons, uint64_t corner_count,
                          Attributes with) {
	attributes = with;
	if (vertices > UINT32_MAX || polygons > UINT32_MAX || corner_count >= UINT32_MAX) {
		error(format("Can't create geometry, the %1 has more vertices or corners than a geometry holds")
		          .arg(kind)
		          .c_str());
		return false;
	}
	// A kind without UVs gets an empty UV array, which is why each later use of it tests the
	// attribute first.
	if (!positions.resize(uint32_t(vertices)) || !sizes.resize(uint32_t(polygons)) ||
	    !corners.resize(uint32_t(corner_count)) || !uvs.resize(with & WithUVs ? uint32_t(corner_count) : 0)) {
		error(format("Can't create geometry, out of memory for the %1").arg(kind).c_str());
		return false;
	}
	return true;
}

void MeshLayout::AddPolygon(std::initializer_list<uint32_t> polygon_corners,
                            std::initializer_list<Vector2> corner_uvs) {
	BeginPolygon(uint32_t(polygon_corners.size()));
	const Vector2 *uv = corner_uvs.begin();
	for (uint32_t vertex : polygon_corners)
		Corner(vertex, uv != corner_uvs.end() ? *uv++ : Vector2(0, 0));
}

// The size is stored in one byte, so a polygon may have at most 255 corners; the white table in
// Build has the same bound.
void MeshLayout::BeginPolygon(uint32_t size) { sizes[next_polygon++] = uint8_t(size); }

void MeshLayout::Corner(uint32_t vertex, const Vector2 &uv) {
	if (attributes & WithUVs)
		uvs[next_corner] = uv;
	corners[next_corner++] = vertex;
}

core::Geometry *MeshLayout::Build(const char *name, const char *material) const {
	auto geometry = std::make_unique<core::Geometry>();
	core::Geometry &g = *geometry;
	g.SetName(name);
	if (!g.AllocateMaterialTable(1) || !g.SetMaterial(0, material))
		return nullptr;
	if (!g.AllocateVertex(positions.count()))
		return nullptr;
	for (uint32_t v = 0; v < positions.count(); ++v)
		g.SetVertex(v, positions[v]);
	if (!g.AllocatePolygon(sizes.count()))
		return nullptr;
	for (uint32_t p = 0; p < sizes.count(); ++p)
		g.SetPolygon(p, sizes[p], 0);
	// The colour kind includes the UV bit, so the whole mask must match: a layout with UVs only
	// would pass a plain non-zero test.
	bool with_rgb = (attributes & WithUVsAndWhiteRgb) == WithUVsAndWhiteRgb;
	if (with_rgb && !g.AllocateRgb(corners.count()))
		return nullptr;
	if ((attributes & WithUVs) && !g.AllocateUVChannels(1, corners.count()))
		return nullptr;
	// A grid of one row or column has no polygon, and so no binding to allocate.
	if (sizes.count() && !g.AllocatePolygonBinding())
		return nullptr;
	Color white[255];
	for (Color &c : white)
		c = Color(1, 1, 1, 1);
	// Offset of the current polygon's first corner: sizes 4, 4 and 3 start at 0, 4 and 8.
	uint32_t first = 0;
	for (uint32_t p = 0; p < sizes.count(); ++p) {
		if (!g.SetPolygonBinding(p, sizes[p], corners.data() + first))
			return nullptr;
		if (with_rgb && !g.SetRgb(p, sizes[p], white))
			return nullptr;
		if ((attributes & WithUVs) && !g.SetUV(0, p, sizes[p], uvs.data() + first))
			return nullptr;
		first += sizes[p];
	}
	g.ComputeVertexNormal(GeneratedCreaseAngle, false);
	g.ComputeVertexTangent(false, false, false);
	// Ownership passes to the caller here; on the earlier failure returns the unique_ptr deletes
	// the partly built geometry.
	return geometry.release();
}

} // namespace vx
