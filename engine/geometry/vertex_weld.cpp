// The weld's cells are 1/256 wide: wide enough that a point rarely lies within the weld distance
// of a cell's side (so most queries read one cell), narrow enough that a cell holds a point or two
// of a field sampled up to a few hundred times per unit.
#include "engine/geometry/vertex_weld.h"

#include <cmath>

namespace vx::core {
namespace {

constexpr float kCellsPerUnit = 256.f;
// Beyond this the cell numbers would not fit 32 bits; such points share the far list.
constexpr float kFar = 8e6f;
// Wider than the weld distance, so that rounding never hides a neighbour cell.
constexpr float kReach = 4 * VertexWeld::kDistance;

} // namespace

namespace {

bool Near(const Vector3 &p) { return std::fabs(p.x) < kFar && std::fabs(p.y) < kFar && std::fabs(p.z) < kFar; }

// Cells centred on the multiples of their width: marching cubes puts two coordinates of every point
// on the grid's planes, integers or fractions 1/2^k of a scaled unit, which then lie mid-cell, far
// from the sides, and a query reads one cell instead of four.
int32_t CellOf(float v) { return int32_t(std::floor(v * kCellsPerUnit + 0.5f)); }

} // namespace

uint64_t VertexWeld::Slot(int32_t x, int32_t y, int32_t z) const {
	const uint64_t key = uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full ^
	                     uint64_t(uint32_t(z)) * 0x165667B19E3779F9ull;
	return (key * 0xD6E8FEB86659FD93ull) >> shift;
}

const VertexWeld::Cell *VertexWeld::FindCell(int32_t x, int32_t y, int32_t z) const {
	if (cells.empty())
		return nullptr;
	const uint64_t mask = cells.size() - 1;
	for (uint64_t i = Slot(x, y, z);; i = (i + 1) & mask) {
		const Cell &cell = cells[i];
		if (cell.last == kNone)
			return nullptr;
		if (cell.x == x && cell.y == y && cell.z == z)
			return &cell;
	}
}

uint32_t VertexWeld::Find(const Vector3 &p) {
	IndexAppended();
	uint32_t found = kNone;
	const auto scan = [&](uint32_t last) {
		for (uint32_t i = last; i != kNone; i = points[i].previous)
			if (i < found && Joins(points[i].p, p))
				found = i;
	};
	if (!Near(p)) {
		scan(far_last);
		return found;
	}
	const int32_t x0 = CellOf(p.x - kReach), x1 = CellOf(p.x + kReach);
	const int32_t y0 = CellOf(p.y - kReach), y1 = CellOf(p.y + kReach);
	const int32_t z0 = CellOf(p.z - kReach), z1 = CellOf(p.z + kReach);
	for (int32_t x = x0; x <= x1; ++x)
		for (int32_t y = y0; y <= y1; ++y)
			for (int32_t z = z0; z <= z1; ++z)
				if (const Cell *cell = FindCell(x, y, z))
					scan(cell->last);
	return found;
}

void VertexWeld::IndexAppended() {
	for (; indexed < points.size(); ++indexed)
		Index(indexed);
}

void VertexWeld::Index(uint32_t index) {
	Point &point = points[index];
	const Vector3 &p = point.p;
	if (!Near(p)) {
		point.previous = far_last;
		far_last = index;
		return;
	}
	if (2 * (used + 1) > cells.size())
		Grow();
	const int32_t x = CellOf(p.x), y = CellOf(p.y), z = CellOf(p.z);
	const uint64_t mask = cells.size() - 1;
	for (uint64_t i = Slot(x, y, z);; i = (i + 1) & mask) {
		Cell &cell = cells[i];
		if (cell.last == kNone) {
			cell = Cell{x, y, z, index};
			point.previous = kNone;
			++used;
			return;
		}
		if (cell.x == x && cell.y == y && cell.z == z) {
			point.previous = cell.last;
			cell.last = index;
			return;
		}
	}
}

void VertexWeld::Grow() {
	std::vector<Cell> old;
	old.swap(cells);
	cells.assign(old.empty() ? 1024 : 2 * old.size(), Cell{});
	shift = 64 - uint32_t(__builtin_ctzll(cells.size()));
	const uint64_t mask = cells.size() - 1;
	for (const Cell &cell : old) {
		if (cell.last == kNone)
			continue;
		uint64_t i = Slot(cell.x, cell.y, cell.z);
		while (cells[i].last != kNone)
			i = (i + 1) & mask;
		cells[i] = cell;
	}
}

void VertexWeld::Clear(bool free_storage) {
	if (free_storage) {
		std::vector<Cell>().swap(cells);
		std::vector<Point>().swap(points);
		shift = 64;
	} else {
		cells.assign(cells.size(), Cell{});
		points.clear();
	}
	used = 0;
	indexed = 0;
	far_last = kNone;
}

} // namespace vx::core
