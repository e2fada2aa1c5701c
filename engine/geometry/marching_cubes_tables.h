#pragma once

#include <cstdint>

namespace vx::core::marching_cubes {

// Corner i of a cube as its grid offset (x, y, z): the bottom face c0..c3, then the top face
// c4..c7 above them.
inline constexpr uint8_t kCorner[8][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0},
                                          {0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}};
// The two corners of each of the twelve edges: the bottom ring, the top ring, the uprights.
inline constexpr uint8_t kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                                {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Bit e is set for each edge whose corners lie on different sides of the iso level, for the cube
// index whose bit i is set when corner i lies below it.
constexpr uint16_t EdgeMask(unsigned cube) {
	uint16_t mask = 0;
	for (unsigned e = 0; e < 12; ++e)
		if (((cube >> kEdgeCorners[e][0]) & 1) != ((cube >> kEdgeCorners[e][1]) & 1))
			mask = uint16_t(mask | (1u << e));
	return mask;
}

struct EdgeTable {
	uint16_t mask[256];
	constexpr EdgeTable() : mask() {
		for (unsigned cube = 0; cube < 256; ++cube)
			mask[cube] = EdgeMask(cube);
	}
};
inline constexpr EdgeTable kEdgeTable;

// The triangles of each cube index as triples of edges, ended by -1.
extern const int8_t kTriangleTable[256][16];

} // namespace vx::core::marching_cubes
