#pragma once

#include <cstdint>
#include <vector>

namespace vx::core {

// The fixed meshes every terrain patch is drawn with. A vertex is two unsigned 16-bit values (x,
// z) in patch space, 0 at the patch's lower edge and 65535 at its upper one; the vertex stage
// places and lifts it. Indices are unsigned 16-bit triangles.
struct TerrainPatchMesh {
	std::vector<uint16_t> vertices; // x, z pairs
	std::vector<uint16_t> indices;
};

// The side of a patch: 0 the +Z edge, 1 the -Z edge, 2 the -X edge, 3 the +X edge.
enum TerrainBorder : uint32_t { BorderPlusZ = 0, BorderMinusZ, BorderMinusX, BorderPlusX, BorderCount };

inline constexpr uint32_t kTerrainPatchQuads = 64;
// Level differences 0 ... 5 have a strip; a larger difference draws none.
inline constexpr uint32_t kTerrainMaxStripLevel = 5;
inline constexpr uint32_t kTerrainStripLevels = kTerrainMaxStripLevel + 1;

// 64 x 64 quads over 65 x 65 vertices: 24576 indices.
TerrainPatchMesh MakeTerrainFullPatch();
// The full patch without its outer ring of quads, 62 x 62 quads: 23064 indices.
TerrainPatchMesh MakeTerrainInnerPatch();
// The ring piece of one side that joins the inner patch's edge (63 vertices, 1/64 inside) to an
// edge of 64 / 2^level segments, the edge of a neighbour that many levels coarser: 3n + 186
// indices for n segments. Sides 1 and 3 are wound the other way, as they are mirrored. Empty for a
// side or a level out of range.
TerrainPatchMesh MakeTerrainBorderStrip(uint32_t side, uint32_t level);

} // namespace vx::core
