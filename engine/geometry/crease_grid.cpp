#include "engine/geometry/crease_grid.h"

#include <cmath>

namespace vx::core {

namespace {
constexpr uint32_t NoCell = UINT32_MAX;
// Far above the rounding of unit normals and their dot products.
constexpr float Margin = 1e-3f;

bool IsZero(const Vector3 &n) { return n.x == 0.f && n.y == 0.f && n.z == 0.f; }
} // namespace

uint32_t CreaseGrid::KeyOf(const Vector3 &n) const {
	auto axis = [](float v) {
		int i = int((v + 1.f) * 0.5f * float(Cells));
		return uint32_t(i < 0 ? 0 : i >= Cells ? Cells - 1 : i);
	};
	return (axis(n.x) * Cells + axis(n.y)) * Cells + axis(n.z);
}

bool CreaseGrid::Build(uint32_t m, const VertexPolygonIndex::Entry *list, const Vector3 *polygon_normals,
                       float cos_angle) {
	entries = list;
	normals = polygon_normals;
	c = cos_angle;
	// |a - b|^2 = |a|^2 + |b|^2 - 2 a.b for unit vectors: a.b >= c is |a - b|^2 <= 2 - 2c.
	inside2 = 2.f - 2.f * c - 4 * Margin;
	outside2 = 2.f - 2.f * c + 4 * Margin;
	if (!keys.resize(0) || !keys.resize(m) || !sorted.resize(0) || !sorted.resize(m))
		return false;
	total = Vector3();
	const uint32_t key_count = uint32_t(Cells) * Cells * Cells;
	array<uint32_t> starts;
	if (!starts.resize(key_count + 1))
		return false;
	for (uint32_t &s : starts)
		s = 0;
	for (uint32_t a = 0; a < m; ++a) {
		const Vector3 &n = normals[entries[a].polygon];
		if (IsZero(n)) {
			keys[a] = NoCell;
			continue;
		}
		if (!(std::fabs(n.Len2() - 1.f) <= 1e-4f))
			return false;
		total = total + n;
		keys[a] = KeyOf(n);
		++starts[keys[a] + 1];
	}
	occupied = 0;
	for (uint32_t k = 0; k < key_count; ++k) {
		if (starts[k + 1])
			++occupied;
		starts[k + 1] += starts[k];
	}
	if (!cells.resize(0) || !cells.resize(occupied))
		return false;
	// A stable counting sort keeps list order within each cell.
	array<uint32_t> cursor;
	if (!cursor.resize(key_count))
		return false;
	for (uint32_t k = 0, cell = 0; k < key_count; ++k) {
		cursor[k] = starts[k];
		if (starts[k + 1] > starts[k])
			cells[cell++] = {k, starts[k], starts[k + 1] - starts[k], Vector3()};
	}
	for (uint32_t a = 0; a < m; ++a)
		if (keys[a] != NoCell)
			sorted[cursor[keys[a]]++] = a;
	for (Cell &cell : cells)
		for (uint32_t i = 0; i < cell.count; ++i)
			cell.sum = cell.sum + normals[entries[sorted[cell.first + i]].polygon];
	return true;
}

Vector3 CreaseGrid::Sum(uint32_t a) const {
	uint32_t own = entries[a].polygon;
	const Vector3 &n = normals[own];
	if (keys[a] == NoCell) // a zero normal: every other normal has the dot product 0
		return c <= 0.f ? total : n;
	Vector3 s = n;
	const float size = 2.f / float(Cells);
	for (uint32_t i = 0; i < occupied; ++i) {
		const Cell &cell = cells[i];
		uint32_t ix = cell.key / (Cells * Cells), iy = cell.key / Cells % Cells, iz = cell.key % Cells;
		// Nearest and farthest squared distances from n to the cell's box.
		float near2 = 0, far2 = 0;
		const float lo[3] = {float(ix) * size - 1.f, float(iy) * size - 1.f, float(iz) * size - 1.f};
		const float v[3] = {n.x, n.y, n.z};
		for (int k = 0; k < 3; ++k) {
			float below = lo[k] - v[k], above = v[k] - (lo[k] + size);
			float gap = below > 0 ? below : above > 0 ? above : 0;
			float reach = std::fabs(v[k] - lo[k]) > std::fabs(v[k] - lo[k] - size) ? v[k] - lo[k] : v[k] - lo[k] - size;
			near2 += gap * gap;
			far2 += reach * reach;
		}
		if (near2 > outside2)
			continue;
		if (far2 < inside2) {
			s = s + cell.sum;
			// The own polygon's copies all share n, and so this cell.
			if (cell.key == keys[a])
				for (uint32_t k = 0; k < cell.count; ++k)
					if (entries[sorted[cell.first + k]].polygon == own)
						s = s - n;
			continue;
		}
		for (uint32_t k = 0; k < cell.count; ++k) {
			const VertexPolygonIndex::Entry &entry = entries[sorted[cell.first + k]];
			if (entry.polygon != own && normals[entry.polygon].Dot(n) >= c)
				s = s + normals[entry.polygon];
		}
	}
	return s;
}

} // namespace vx::core
