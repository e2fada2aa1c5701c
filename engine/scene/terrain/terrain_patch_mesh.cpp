/*
 * Builds the vertex and index lists of the terrain's shared patch meshes. The full and the inner
 * patch come from one grid builder, and a strip stitches the inner patch's edge to an outer edge
 * of equal or fewer segments. Coordinates are computed from whole numbers by one function, so
 * vertices that two meshes of a patch share get identical values.
 */
#include "engine/scene/terrain/terrain_patch_mesh.h"

namespace vx::core {

namespace {

constexpr uint32_t kScale = 65535;

// trunc(numerator / denominator * 65535), exactly.
uint16_t Fraction(uint32_t numerator, uint32_t denominator) { return uint16_t(numerator * kScale / denominator); }

// A grid of quads x quads over (quads + 1)^2 vertices whose row and column i lie at
// (i + first) / 64; each quad as the triangles (f, e, f + 1) and (f + 1, e, e + 1).
TerrainPatchMesh MakeGrid(uint32_t quads, uint32_t first) {
	TerrainPatchMesh mesh;
	const uint32_t side = quads + 1;
	mesh.vertices.reserve(2 * side * side);
	for (uint32_t j = 0; j < side; ++j)
		for (uint32_t k = 0; k < side; ++k) {
			mesh.vertices.push_back(Fraction(k + first, kTerrainPatchQuads));
			mesh.vertices.push_back(Fraction(j + first, kTerrainPatchQuads));
		}
	mesh.indices.reserve(6 * quads * quads);
	for (uint32_t r = 0; r < quads; ++r)
		for (uint32_t c = 0; c < quads; ++c) {
			// Row r + 1 starts side entries later, so e is the next vertex after f in z. The
			// largest index, 65 * 65 - 1 = 4224, fits 16 bits.
			const uint16_t f = uint16_t(r * side + c), e = uint16_t(f + side);
			for (uint16_t i : {f, e, uint16_t(f + 1), uint16_t(f + 1), e, uint16_t(e + 1)})
				mesh.indices.push_back(i);
		}
	return mesh;
}

} // namespace

TerrainPatchMesh MakeTerrainFullPatch() { return MakeGrid(kTerrainPatchQuads, 0); }

TerrainPatchMesh MakeTerrainInnerPatch() { return MakeGrid(kTerrainPatchQuads - 2, 1); }

TerrainPatchMesh MakeTerrainBorderStrip(uint32_t side, uint32_t level) {
	TerrainPatchMesh mesh;
	if (side >= BorderCount || level > kTerrainMaxStripLevel)
		return mesh;
	// One segment covers a quads: level 2 gives a = 4 and n = 16.
	const uint32_t a = 1u << level, n = kTerrainPatchQuads / a;
	constexpr uint32_t inner_count = kTerrainPatchQuads - 1;
	// The edge's own coordinate, on the edge and one quad inside it.
	const bool upper = side == BorderPlusZ || side == BorderPlusX;
	const uint16_t outer_edge = upper ? kScale : 0;
	const uint16_t inner_edge =
	    upper ? Fraction(kTerrainPatchQuads - 1, kTerrainPatchQuads) : Fraction(1, kTerrainPatchQuads);
	const bool along_x = side == BorderPlusZ || side == BorderMinusZ;
	auto add_vertex = [&](uint16_t along, uint16_t edge) {
		mesh.vertices.push_back(along_x ? along : edge);
		mesh.vertices.push_back(along_x ? edge : along);
	};
	mesh.vertices.reserve(2 * (n + 1 + inner_count));
	for (uint32_t i = 0; i <= n; ++i)
		add_vertex(Fraction(i, n), outer_edge);
	for (uint32_t j = 0; j < inner_count; ++j)
		add_vertex(Fraction(j + 1, kTerrainPatchQuads), inner_edge);

	// Mirrored sides keep the winding of the others by writing each triangle backwards.
	const bool reversed = side == BorderMinusZ || side == BorderPlusX;
	mesh.indices.reserve(3 * n + 186);
	auto o = [](uint32_t i) { return uint16_t(i); };
	auto inner = [n](uint32_t j) { return uint16_t(n + 1 + j); };
	auto triangle = [&](uint16_t p, uint16_t q, uint16_t r) {
		if (reversed)
			mesh.indices.insert(mesh.indices.end(), {r, q, p});
		else
			mesh.indices.insert(mesh.indices.end(), {p, q, r});
	};
	// Here a / 2 is 0, which would make m - 1 below wrap in the first segment, so equal edges get
	// their own loop.
	if (level == 0) {
		triangle(o(0), o(1), inner(0));
		for (uint32_t i = 1; i < kTerrainPatchQuads; ++i) {
			triangle(o(i), o(i + 1), inner(i - 1));
			if (i + 1 < kTerrainPatchQuads)
				triangle(o(i + 1), inner(i), inner(i - 1));
		}
		return mesh;
	}
	uint32_t k = 1;
	for (uint32_t i = 0; i < n; ++i) {
		// The segment's triangle has its tip at the inner vertex opposite its middle. Inner quads
		// before m fan out from o(i), later ones from o(i + 1). At level 5 the first segment has m
		// = 16: k = 1 to 15 go to o(0), k = 16 to 31 to o(1).
		const uint32_t m = i * a + a / 2;
		triangle(o(i), o(i + 1), inner(m - 1));
		for (; k < m; ++k)
			triangle(o(i), inner(k), inner(k - 1));
		// k carries on across segments; the second test ends the last fan at inner(62), the last
		// inner vertex.
		for (; k < m + a - a / 2 && k + 1 != kTerrainPatchQuads; ++k)
			triangle(o(i + 1), inner(k), inner(k - 1));
	}
	return mesh;
}

} // namespace vx::core
