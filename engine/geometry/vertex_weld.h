#pragma once

#include "engine/math/vector3.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vx::core {

// Finds, among the points added so far, the one a new point welds to: the first added (the lowest
// index) whose coordinates each differ from the new point's by less than the weld distance and
// whose coordinates truncate toward zero to the same integers. Points sit in a hash of small cubic
// cells, so a query reads the few points of the one to eight cells the weld distance reaches,
// however many points there are; points too far out for a cell number share one list. Points may
// be recorded unindexed (Append) and are indexed at the next query, so a caller that settles its
// own welds pays for the index only when it asks.
class VertexWeld {
public:
	static constexpr float kDistance = 1e-5f;
	static constexpr uint32_t kNone = UINT32_MAX;

	// Whether a point at v and one at p weld (the distance and the truncation rule).
	static bool Joins(const Vector3 &v, const Vector3 &p) {
		return std::fabs(v.x - p.x) < kDistance && std::fabs(v.y - p.y) < kDistance &&
		       std::fabs(v.z - p.z) < kDistance && WrappedTruncation(v.x) == WrappedTruncation(p.x) &&
		       WrappedTruncation(v.y) == WrappedTruncation(p.y) && WrappedTruncation(v.z) == WrappedTruncation(p.z);
	}
	// The coordinate truncated toward zero and wrapped to 32 bits; values no integer holds (not a
	// number, beyond 64 bits) count as 0.
	static int32_t WrappedTruncation(float v) {
		if (!(std::fabs(v) < 9.2e18f))
			return 0;
		return int32_t(uint32_t(uint64_t(int64_t(v))));
	}

	// The index of the recorded point p welds to, or kNone.
	uint32_t Find(const Vector3 &p);
	// Records p under the next index (the count recorded so far).
	void Add(const Vector3 &p) { Append(p); }
	// The same, indexed at the next Find.
	void Append(const Vector3 &p) { points.push_back(Point{p, kNone}); }
	void Append(const Vector3 *list, uint32_t count) {
		points.reserve(points.size() + count);
		for (uint32_t i = 0; i < count; ++i)
			points.push_back(Point{list[i], kNone});
	}
	uint32_t Size() const { return uint32_t(points.size()); }
	void Clear(bool free_storage);

private:
	struct Cell {
		int32_t x = 0, y = 0, z = 0;
		// The cell's most recent point, kNone for an empty slot.
		uint32_t last = kNone;
	};
	// A recorded point and the one recorded before it in the same cell (or the far list).
	struct Point {
		Vector3 p;
		uint32_t previous;
	};

	const Cell *FindCell(int32_t x, int32_t y, int32_t z) const;
	uint64_t Slot(int32_t x, int32_t y, int32_t z) const;
	void Grow();
	// Files the points recorded since the last query into their cells.
	void IndexAppended();
	void Index(uint32_t index);

	std::vector<Cell> cells;
	uint32_t used = 0;
	// 64 minus the log2 of the table's size: the hash's top bits pick the slot.
	uint32_t shift = 64;
	std::vector<Point> points;
	// Points below this are in their cells.
	uint32_t indexed = 0;
	uint32_t far_last = kNone;
};

} // namespace vx::core
