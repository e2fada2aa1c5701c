#pragma once

#include "engine/math/vector3.h"

#include <cstdint>
#include <vector>

namespace vx::core {

// Finds, among the points added so far, the one a new point welds to: the first added (the lowest
// index) whose coordinates each differ from the new point's by less than the weld distance and
// whose coordinates truncate toward zero to the same integers. Points sit in a hash of small cubic
// cells, so a query reads the few points of the one to eight cells the weld distance reaches,
// however many points there are; points too far out for a cell number share one list.
class VertexWeld {
public:
	static constexpr float kDistance = 1e-5f;

	// The index of the point p welds to among points, or none.
	static constexpr uint32_t kNone = UINT32_MAX;
	uint32_t Find(const Vector3 *points, const Vector3 &p) const;
	// Records points[index] (the next index, all earlier ones recorded).
	void Add(const Vector3 *points, uint32_t index);
	void Clear(bool free_storage);

private:
	struct Cell {
		int64_t x = 0, y = 0, z = 0;
		// The cell's most recent point, kNone for an empty slot.
		uint32_t last = kNone;
	};
	static constexpr int64_t kFar = int64_t(1) << 40;

	const Cell *FindCell(int64_t x, int64_t y, int64_t z) const;
	void Grow();

	std::vector<Cell> cells;
	uint32_t used = 0;
	// Per point, the point recorded before it in the same cell (or the far list).
	std::vector<uint32_t> previous;
	uint32_t far_last = kNone;
};

} // namespace vx::core
