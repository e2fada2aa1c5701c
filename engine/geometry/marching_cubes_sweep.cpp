// The cube-by-cube walk (iso_surface.cpp) reads eight samples per cube, carries the corner
// positions as running sums of the scale and welds three points per triangle. The sweep gives the
// same result with less work:
// - each sample is compared with the iso level once, into rows of bits, and 64 cubes whose corners
//   all agree are passed over at a time;
// - the point of an edge depends on the direction a cube walks it (c1 to c2 in one cube is c3 to c0
//   in its neighbour), so each edge keeps one vertex index per direction, set at its first
//   sighting where the walk welds it first; later sightings compute the same point bit for bit,
//   which the weld gives the same index, so the sweep reuses it;
// - on a surface that starts empty, a point far enough from both ends of its edge can weld only
//   with the other direction's point of the same edge (any other point lies on another grid line
//   or beyond an end), so it is checked against that one and the weld indexes it later.
#include "engine/geometry/marching_cubes_sweep.h"

#include "engine/geometry/iso_surface.h"
#include "engine/geometry/marching_cubes_tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::core {
namespace {

using namespace marching_cubes;

constexpr uint32_t kUnset = UINT32_MAX;

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

// The walk starts corner k0 of an axis at k0 * step, adds step once per cube it moves and, on an
// axis it returns along, adds -n * step at the end. The positions form one grid when the sum
// started at step lands where the sum started at 0 lands one step later, all along, and the return
// lands on the start again; grid[k] is then corner k's position.
bool ExactAxis(uint32_t n, float step, bool returns, std::vector<float> &grid) {
	if (!(std::isfinite(step) && step > 0.f))
		return false;
	grid.resize(size_t(n) + 1);
	const float start0 = float(0) * step, start1 = float(1) * step;
	float low = start0, high = start1, previous_high = 0.f;
	for (uint32_t k = 0; k < n; ++k) {
		if (k > 0 && Bits(previous_high) != Bits(low))
			return false;
		grid[k] = low;
		previous_high = high;
		low = low + step;
		high = high + step;
	}
	grid[n] = previous_high;
	if (!returns)
		return true;
	const float back = -float(n) * step;
	return Bits(low + back) == Bits(start0) && Bits(high + back) == Bits(start1);
}

// The smallest gap between neighbouring grid positions.
float SmallestGap(const std::vector<float> &grid) {
	float gap = INFINITY;
	for (size_t k = 0; k + 1 < grid.size(); ++k)
		gap = std::min(gap, grid[k + 1] - grid[k]);
	return gap;
}

// Bit i set where the sample lies below the iso level (the walk's corner test), for n samples.
void ClassifyRow(const float *samples, uint64_t n, float isolevel, uint64_t *bits) {
	uint64_t i = 0, word = 0;
#if defined(__SSE2__)
	const __m128 level = _mm_set1_ps(isolevel);
	for (; i + 64 <= n; i += 64, ++word) {
		uint64_t mask = 0;
		for (int j = 0; j < 64; j += 4)
			mask |= uint64_t(_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(samples + i + j), level))) << j;
		bits[word] = mask;
	}
#endif
	for (; i < n; i += 64, ++word) {
		uint64_t mask = 0;
		const uint64_t end = std::min<uint64_t>(n - i, 64);
		for (uint64_t j = 0; j < end; ++j)
			mask |= uint64_t(isolevel > samples[i + j]) << j;
		bits[word] = mask;
	}
}

// The vertex indices of one grid edge, per direction, valid while stamp is the plane's.
struct EdgeSlot {
	uint32_t stamp = 0;
	uint32_t index[2] = {kUnset, kUnset};
};

// Per cube edge: the plane (0, 1 bottom and top edges along x; 2, 3 along z; 4 uprights), the
// row offset in z, the offset in x, the direction the cube walks it and the axis it runs along.
struct EdgePlace {
	uint8_t plane, row, column, direction, axis;
};
constexpr EdgePlace kEdgePlace[12] = {{2, 0, 0, 0, 2}, {0, 1, 0, 0, 0}, {2, 0, 1, 1, 2}, {0, 0, 0, 1, 0},
                                      {3, 0, 0, 0, 2}, {1, 1, 0, 0, 0}, {3, 0, 1, 1, 2}, {1, 0, 0, 1, 0},
                                      {4, 0, 0, 0, 1}, {4, 1, 0, 0, 1}, {4, 1, 1, 0, 1}, {4, 0, 1, 0, 1}};

} // namespace

bool MarchingCubesSweep::Run(uint32_t width, uint32_t height, uint32_t depth, const float *field, float isolevel,
                             IsoSurface &surface, const Vector3 &scale) {
	if (width == 0 || height == 0 || depth == 0)
		return true; // no cube
	if (height >= (1u << 31))
		return false; // the stamps count layers
	const uint64_t columns = uint64_t(width) + 1, rows = uint64_t(depth) + 1;
	uint64_t plane_slots = 0, scratch = 0;
	if (__builtin_mul_overflow(columns, rows, &plane_slots) ||
	    __builtin_mul_overflow(plane_slots, 5 * sizeof(EdgeSlot), &scratch))
		return false;
	const uint64_t field_bytes = 4 * (uint64_t(width) + 2) * (uint64_t(depth) + 2) * (uint64_t(height) + 2);
	if (scratch > std::max<uint64_t>(field_bytes, uint64_t(64) << 20))
		return false;
	std::vector<float> gx, gy, gz;
	if (!ExactAxis(width, scale.x, true, gx) || !ExactAxis(depth, scale.z, true, gz) ||
	    !ExactAxis(height, scale.y, false, gy))
		return false;

	// Far enough from an end: the weld distance, and room for the rounding of points computed
	// from the far end of a neighbouring edge.
	const float largest = std::max({gx.back(), gy.back(), gz.back()});
	const float margin = VertexWeld::kDistance + largest * 1e-6f;
	const bool local = surface.vertices.empty() && surface.weld.Size() == 0 &&
	                   std::min({SmallestGap(gx), SmallestGap(gy), SmallestGap(gz)}) >= 4 * margin;

	const uint64_t nx = uint64_t(width) + 2, nxz = nx * (uint64_t(depth) + 2);
	uint64_t offset[8];
	for (int c = 0; c < 8; ++c)
		offset[c] = kCorner[c][0] + nx * kCorner[c][2] + nxz * kCorner[c][1];

	// Bits of layer y (below) and y + 1 (above): rows 0..depth, samples 0..width, a zero word after.
	const uint64_t chunks = (uint64_t(width) + 63) / 64, words = (columns + 63) / 64 + 1;
	std::vector<uint64_t> below(rows * words), above(rows * words);
	const auto classify = [&](uint64_t y, std::vector<uint64_t> &bits) {
		for (uint64_t z = 0; z < rows; ++z)
			ClassifyRow(field + nx * z + nxz * y, columns, isolevel, bits.data() + z * words);
	};
	std::vector<EdgeSlot> planes[5];
	for (std::vector<EdgeSlot> &plane : planes)
		plane.resize(plane_slots);

	classify(0, below);
	for (uint32_t y = 0; y < height; ++y) {
		classify(uint64_t(y) + 1, above);
		const uint32_t stamp[5] = {y + 1, y + 2, y + 1, y + 2, y + 1};
		for (uint32_t z = 0; z < depth; ++z) {
			const uint64_t *r00 = below.data() + z * words, *r01 = r00 + words;
			const uint64_t *r10 = above.data() + z * words, *r11 = r10 + words;
			EdgeSlot *row_slots[12];
			for (int e = 0; e < 12; ++e)
				row_slots[e] =
				    planes[kEdgePlace[e].plane].data() + (z + kEdgePlace[e].row) * columns + kEdgePlace[e].column;
			const float *row = field + nx * z + nxz * y;
			for (uint64_t k = 0; k < chunks; ++k) {
				const auto pair = [k](const uint64_t *r, uint64_t &at, uint64_t &next) {
					at = r[k];
					next = (r[k] >> 1) | (r[k + 1] << 63);
				};
				uint64_t a0, a1, b0, b1, c0, c1, d0, d1;
				pair(r00, a0, a1);
				pair(r01, b0, b1);
				pair(r10, c0, c1);
				pair(r11, d0, d1);
				uint64_t crossed = (a0 | a1 | b0 | b1 | c0 | c1 | d0 | d1) & ~(a0 & a1 & b0 & b1 & c0 & c1 & d0 & d1);
				if (k + 1 == chunks && width % 64)
					crossed &= (uint64_t(1) << (width % 64)) - 1;
				while (crossed) {
					const unsigned bit = unsigned(__builtin_ctzll(crossed));
					crossed &= crossed - 1;
					const unsigned cube = unsigned((a0 >> bit) & 1) | unsigned((b0 >> bit) & 1) << 1 |
					                      unsigned((b1 >> bit) & 1) << 2 | unsigned((a1 >> bit) & 1) << 3 |
					                      unsigned((c0 >> bit) & 1) << 4 | unsigned((d0 >> bit) & 1) << 5 |
					                      unsigned((d1 >> bit) & 1) << 6 | unsigned((c1 >> bit) & 1) << 7;
					const uint32_t x = uint32_t(k * 64 + bit);
					const float *samples = row + x;
					float val[8];
					Vector3 p[8];
					for (int c = 0; c < 8; ++c) {
						val[c] = samples[offset[c]];
						p[c] = Vector3(gx[x + kCorner[c][0]], gy[y + kCorner[c][1]], gz[z + kCorner[c][2]]);
					}
					const float lows[3] = {gx[x], gy[y], gz[z]}, highs[3] = {gx[x + 1], gy[y + 1], gz[z + 1]};
					// A point off the finite numbers welds to nothing, not even to itself: the walk
					// adds it anew at each use, and so does the sweep (`kept` stays false).
					bool kept = true;
					const auto resolve = [&](int e) -> uint32_t {
						const EdgePlace &place = kEdgePlace[e];
						EdgeSlot &slot = row_slots[e][x];
						if (slot.stamp != stamp[place.plane])
							slot = EdgeSlot{stamp[place.plane], {kUnset, kUnset}};
						if (slot.index[place.direction] != kUnset)
							return slot.index[place.direction];
						// The point as the walk computes it.
						const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
						const float delta = val[b] - val[a];
						const float t = (delta != 0.f && !std::isnan(delta)) ? (isolevel - val[a]) / delta : 0.f;
						const Vector3 q(p[a].x + t * (p[b].x - p[a].x), p[a].y + t * (p[b].y - p[a].y),
						                p[a].z + t * (p[b].z - p[a].z));
						if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))) {
							kept = false;
							return surface.AddVertex(q);
						}
						uint32_t index;
						const float along = place.axis == 0 ? q.x : place.axis == 1 ? q.y : q.z;
						if (local && along - lows[place.axis] >= margin && highs[place.axis] - along >= margin) {
							const uint32_t other = slot.index[place.direction ^ 1];
							if (other != kUnset && VertexWeld::Joins(surface.vertices[other], q)) {
								index = other;
							} else {
								surface.vertices.push_back(q);
								surface.weld.Append(q);
								index = surface.vertices.size() - 1;
							}
						} else {
							index = surface.AddVertex(q);
						}
						slot.index[place.direction] = index;
						return index;
					};
					uint32_t index[12];
					unsigned made = 0;
					const int8_t *triangles = kTriangleTable[cube];
					for (int i = 0; triangles[i] != -1; i += 3) {
						for (int j = 0; j < 3; ++j) {
							const int e = triangles[i + j];
							if (!(made & (1u << e))) {
								kept = true;
								index[e] = resolve(e);
								if (kept)
									made |= 1u << e;
							}
						}
						surface.indices.push_back(index[triangles[i]]);
						surface.indices.push_back(index[triangles[i + 1]]);
						surface.indices.push_back(index[triangles[i + 2]]);
					}
				}
			}
		}
		below.swap(above);
		planes[0].swap(planes[1]);
		planes[2].swap(planes[3]);
	}
	return true;
}

} // namespace vx::core
