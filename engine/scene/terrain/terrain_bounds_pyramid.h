#pragma once

#include "engine/foundation/array.h"

#include <cstdint>

namespace vx {
class Picture;
}

namespace vx::core {

// The lowest and highest heightmap sample under one cell, on the scale 0 to 65535.
struct TerrainCell {
	uint16_t min;
	uint16_t max;
};

// One level of the pyramid: side x side cells, row by row (Z rows, X columns).
struct TerrainBoundsLevel {
	uint32_t side = 0;
	array<TerrainCell> cells;

	const TerrainCell &At(uint32_t row, uint32_t column) const { return cells[row * side + column]; }
};

// The height ranges of a heightmap at every power-of-two cell grid from 256 x 256 down to one
// cell, so that a region of the terrain finds its bounds with one look-up at the level whose cells
// are as large as it is. Levels run coarsest first: level i has 2^i cells per side.
class TerrainBoundsPyramid {
public:
	static constexpr uint32_t base_size = 256;
	static constexpr uint32_t level_count = 9; // log2(base_size) + 1

	// Rebuilt from the picture's samples. Gray pictures are read as they are; RGB and RGBA
	// pictures (8-bit, 16-bit and float, as codecs return them) by their red channel, which is the
	// one the terrain's shader samples. Any other format, or an empty picture, answers false and
	// leaves the pyramid as it was; a failed allocation answers false and leaves no pyramid.
	bool Build(const Picture &picture);

	// True once a build has succeeded.
	bool IsBuilt() const { return levels[level_count - 1].side == base_size; }
	const TerrainBoundsLevel &GetLevel(uint32_t index) const { return levels[index]; }
	const TerrainBoundsLevel &GetFinestLevel() const { return levels[level_count - 1]; }

	// Whether Build reads pictures of that format.
	static bool Reads(int32_t picture_format);

private:
	TerrainBoundsLevel levels[level_count];
};

} // namespace vx::core
