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
#include "engine/geometry/iso_surface_normals.h"
#include "engine/geometry/marching_cubes_tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <utility>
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

// The cubes of a row whose corners do not all agree, 64 from bit 64 k on: the rows of bits below
// (r00, r01 one row further in z) and above (r10, r11). Each cube's bit i comes with the next
// sample's (i + 1) through the shifted word.
struct CrossedWord {
	uint64_t a0, a1, b0, b1, c0, c1, d0, d1, crossed;
	CrossedWord(const uint64_t *r00, const uint64_t *r01, const uint64_t *r10, const uint64_t *r11, uint64_t k,
	            uint64_t chunks, uint32_t width) {
		const auto pair = [k](const uint64_t *r, uint64_t &at, uint64_t &next) {
			at = r[k];
			next = (r[k] >> 1) | (r[k + 1] << 63);
		};
		pair(r00, a0, a1);
		pair(r01, b0, b1);
		pair(r10, c0, c1);
		pair(r11, d0, d1);
		crossed = (a0 | a1 | b0 | b1 | c0 | c1 | d0 | d1) & ~(a0 & a1 & b0 & b1 & c0 & c1 & d0 & d1);
		if (k + 1 == chunks && width % 64)
			crossed &= (uint64_t(1) << (width % 64)) - 1;
	}
};

// The bits set, without the library call a target lacking a population-count instruction makes.
uint64_t BitCount(uint64_t v) {
	v = v - ((v >> 1) & 0x5555555555555555ull);
	v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
	v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
	return (v * 0x0101010101010101ull) >> 56;
}

// Counts the crossed cubes of a layer, keeping their words (chunks per row) for the sweep.
uint64_t CrossedCubes(const uint64_t *below, const uint64_t *above, uint32_t width, uint32_t depth, uint64_t words,
                      uint64_t *crossed_words) {
	const uint64_t chunks = (uint64_t(width) + 63) / 64;
	uint64_t count = 0;
	for (uint32_t z = 0; z < depth; ++z) {
		const uint64_t *r00 = below + z * words, *r10 = above + z * words;
		for (uint64_t k = 0; k < chunks; ++k) {
			const uint64_t crossed = CrossedWord(r00, r00 + words, r10, r10 + words, k, chunks, width).crossed;
			*crossed_words++ = crossed;
			count += BitCount(crossed);
		}
	}
	return count;
}

// Room for the triangles and vertices of this many crossed cubes: a closed surface gives about two
// triangles and one vertex per crossed cube, and a little more is kept for rougher fields.
void ReserveFor(uint64_t crossed, IsoSurface &surface) {
	const auto grow = [](auto &list, uint64_t more) {
		const uint64_t wanted = uint64_t(list.size()) + more;
		if (wanted > list.capacity() && wanted <= UINT32_MAX)
			list.reserve(uint32_t(wanted));
	};
	grow(surface.indices, crossed * 7);
	grow(surface.vertices, crossed + crossed / 4 + 64);
}

// Where each cube edge keeps its vertex indices: the plane (0, 1 edges along x at the cube's
// bottom and top; 2, 3 along z; 4 the uprights), the row offset in z, the column offset in x, the
// direction the cube walks it (0 towards +x, +y or +z) and the axis it runs along.
struct EdgePlace {
	uint8_t plane, row, column, direction, axis;
};
constexpr EdgePlace kEdgePlace[12] = {{2, 0, 0, 0, 2}, {0, 1, 0, 0, 0}, {2, 0, 1, 1, 2}, {0, 0, 0, 1, 0},
                                      {3, 0, 0, 0, 2}, {1, 1, 0, 0, 0}, {3, 0, 1, 1, 2}, {1, 0, 0, 1, 0},
                                      {4, 0, 0, 0, 1}, {4, 1, 0, 0, 1}, {4, 1, 1, 0, 1}, {4, 0, 1, 0, 1}};

// The walk meets an edge (in one direction) first in the cube where it lies furthest along: the
// top edges (4 to 7) and the far upright (10) always; the bottom edges only in the first layer,
// the uprights 9 and 11 only in the first column or row, 8 only in the corner. The other
// direction of a top or bottom edge has been met before when its cube came earlier in the row or
// the layer.
constexpr uint16_t kFreshInside = 0x4F0; // edges 4, 5, 6, 7 and 10
constexpr int kKeptInside[] = {0, 1, 2, 3, 8, 9, 11};

// The fresh edges' fractions and points are made for all five at once, in fixed lanes: lanes 0 to 3
// for the top edges 4 to 7 (from corners 4 to 7 to the next corner of the ring), lane 4 for the far
// upright 10 (from corner 2 to 6).
constexpr uint8_t Lane(int e) { return e == 10 ? 4 : uint8_t(e - 4); }
// A fresh edge's point lies on the grid off its axis, so each coordinate is one of the cube's
// values: the point along the edge of each lane (0 to 4) or a grid position.
enum CubeValue : uint8_t { kX0 = 5, kX1, kY1, kZ0, kZ1, kCubeValues };
// The values of each coordinate of a fresh edge's point, by lane.
constexpr uint8_t kPointOf[5][3] = {{kX0, kY1, 0}, {1, kY1, kZ1}, {kX1, kY1, 2}, {3, kY1, kZ0}, {kX1, 4, kZ1}};

// An edge of kFreshInside as a cube's plan names it: its lane and axis, where its point's coordinates come
// from, and the step from its slot to the other direction's when a cube earlier in the row or the
// layer met that (0 when none did).
struct FreshEdge {
	uint8_t edge, lane, axis;
	int8_t other;
	uint8_t point[3];
};

// A cube index's edges of kFreshInside in the order its triangles first name them, the lanes they
// use, and the triangles' corners as edges.
struct CubePlan {
	uint8_t fresh_count = 0, corner_count = 0, lanes = 0;
	FreshEdge fresh[5] = {};
	uint8_t corners[15] = {};
};

struct CubePlans {
	CubePlan plan[256];
	CubePlans() {
		for (unsigned cube = 0; cube < 256; ++cube) {
			CubePlan &p = plan[cube];
			unsigned seen = 0;
			for (int i = 0; kTriangleTable[cube][i] != -1; ++i) {
				const int e = kTriangleTable[cube][i];
				p.corners[p.corner_count++] = uint8_t(e);
				if (!(seen & (1u << e)) && (kFreshInside & (1u << e))) {
					FreshEdge &f = p.fresh[p.fresh_count++];
					f.edge = uint8_t(e);
					f.lane = Lane(e);
					f.axis = kEdgePlace[e].axis;
					f.other = e == 4 ? 1 : e == 7 ? -1 : 0;
					for (int k = 0; k < 3; ++k)
						f.point[k] = kPointOf[f.lane][k];
					p.lanes = uint8_t(p.lanes | (1u << f.lane));
				}
				seen |= 1u << e;
			}
		}
	}
};

const CubePlans &Plans() {
	static const CubePlans plans;
	return plans;
}

// One run of the sweep: the grid, the field, the per-edge vertex indices of the current layer.
class Sweep {
public:
	Sweep(uint32_t width, uint32_t depth, const float *field, float isolevel, IsoSurface &surface, VertexWeld &weld,
	      std::vector<float> &gx, std::vector<float> &gy, std::vector<float> &gz, bool local, float margin,
	      const IsoSurfaceNormals *normals)
	    : width(width), depth(depth), field(field), isolevel(isolevel), surface(surface), weld(weld), gx(gx), gy(gy),
	      gz(gz), local(local), margin(margin), normals(normals), nx(uint64_t(width) + 2),
	      nxz(nx * (uint64_t(depth) + 2)), columns(uint64_t(width) + 1), rows(uint64_t(depth) + 1) {
		for (int c = 0; c < 8; ++c)
			offset[c] = kCorner[c][0] + nx * kCorner[c][2] + nxz * kCorner[c][1];
		for (std::unique_ptr<uint32_t[]> &plane : planes)
			plane.reset(new uint32_t[2 * columns * rows]());
		for (int e = 0; e < 12; ++e)
			other_step[e] = kEdgePlace[e].direction ? -1 : 1;
		// A row's cubes give at most 15 indices each; a cube writes all 15 slots of its plan.
		row_indices.reset(new uint32_t[15 * (uint64_t(width) + 1)]);
	}

	// The layer's cubes from its rows of bits, or from the crossed-cube words of its rows (chunks per
	// row) where the count made them first.
	void Layer(uint32_t y, const uint64_t *below, const uint64_t *above, uint64_t words,
	           const uint64_t *crossed_words = nullptr);

private:
	// The crossed cube at x of the current row, whose samples start at row (x = 0); on_border when
	// the row lies in the first layer or is the first of its layer.
	void Cube(uint32_t x, const float *row, bool on_border);
	void CubeByCorners(unsigned cube);
	Vector3 Point(int e) const {
		const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
		const float delta = val[b] - val[a];
		const float t = (delta != 0.f && !std::isnan(delta)) ? (isolevel - val[a]) / delta : 0.f;
		const float ax = gx[x_now + kCorner[a][0]], ay = gy[y_now + kCorner[a][1]], az = gz[z_now + kCorner[a][2]];
		const float bx = gx[x_now + kCorner[b][0]], by = gy[y_now + kCorner[b][1]], bz = gz[z_now + kCorner[b][2]];
		return Vector3(ax + t * (bx - ax), ay + t * (by - ay), az + t * (bz - az));
	}
	// The values a fresh edge's point takes its coordinates from, as Point computes them (off its
	// axis the point lies on the grid), for all five lanes; returns the lanes whose fraction is not a
	// finite number and sets inside to those whose point lies at least the margin from both ends.
	unsigned FreshPoints(uint32_t x, uint32_t y, uint32_t z, unsigned lanes, float values[kCubeValues],
	                     unsigned &inside) const;
	// The vertex index edge e keeps for the direction the current cube walks it, and for the other.
	uint32_t &Slot(int e) { return row_slots[e][2 * x_now]; }
	uint32_t &OtherSlot(int e) { return row_slots[e][2 * x_now + other_step[e]]; }
	// Whether the walk meets edge e first in the current cube.
	bool Fresh(int e) const {
		if (kFreshInside & (1u << e))
			return true;
		if (e < 4)
			return y_now == 0;
		return e == 9 ? x_now == 0 : e == 11 ? z_now == 0 : x_now == 0 && z_now == 0;
	}
	// Whether the other direction of edge e, met first here, was met earlier.
	bool OtherMet(int e) const { return e == 0 || e == 4 ? x_now > 0 : e == 3 || e == 7 ? z_now > 0 : false; }
	// The vertex index of a finite point met first, kept for the edge's later sightings.
	uint32_t Settle(int e, const Vector3 &q, bool other_met);

public:
	// Hands the weld the vertices added without it (on a surface that started empty, where the
	// two lists hold the same points).
	void SyncWeld() {
		if (local)
			weld.Append(surface.vertices.data() + weld.Size(), surface.vertices.size() - weld.Size());
	}

private:
	uint32_t Weld(const Vector3 &q) {
		SyncWeld();
		return surface.AddVertex(q);
	}
	// The vertex of a point made on an edge. One well inside its edge, on a surface that started
	// empty, can join only the other direction's point of the same edge (`other`, kUnset when not
	// made yet); any other point goes through the weld.
	uint32_t Place(const Vector3 &q, bool inside_edge, uint32_t other) {
		if (!inside_edge)
			return Weld(q);
		if (other != kUnset && VertexWeld::Joins(surface.vertices[other], q))
			return other;
		surface.vertices.push_back(q); // the weld takes it at its next query
		return uint32_t(surface.vertices.size() - 1);
	}
	// Place for a fresh edge's point inside its edge. The other direction's point lies on the same
	// grid line off the edge's axis, or within the weld distance of it in the same unit where the
	// weld gave it, so the coordinate along the axis (along for q) decides the join.
	uint32_t PlaceInside(const Vector3 &q, float along, unsigned axis, uint32_t other) {
		if (other != kUnset) {
			const Vector3 &theirs = surface.vertices[other];
			const float coordinates[3] = {theirs.x, theirs.y, theirs.z};
			if (JoinsAlong(coordinates[axis], along))
				return other;
		}
		surface.vertices.push_back(q); // the weld takes it at its next query
		return uint32_t(surface.vertices.size() - 1);
	}
	// VertexWeld::Joins on one coordinate. Numbers within the weld distance of each other truncate
	// alike in 32 bits exactly when they do in 64 (past 2^23 such numbers are equal).
	static bool JoinsAlong(float a, float b) {
#if defined(__SSE2__)
		const bool same_unit = _mm_cvttss_si32(_mm_set_ss(a)) == _mm_cvttss_si32(_mm_set_ss(b));
#else
		const bool same_unit = VertexWeld::WrappedTruncation(a) == VertexWeld::WrappedTruncation(b);
#endif
		return std::fabs(a - b) < VertexWeld::kDistance && same_unit;
	}

	const uint32_t width, depth;
	const float *const field;
	const float isolevel;
	IsoSurface &surface;
	VertexWeld &weld;
	const std::vector<float> &gx, &gy, &gz;
	const bool local;
	const float margin;
	// Given on a surface that started empty: each layer's new vertices get their normals at its end.
	const IsoSurfaceNormals *const normals;
	uint32_t normals_done = 0;
	const uint64_t nx, nxz, columns, rows;
	uint64_t offset[8];
	// Edges along x, bottom and top; along z, bottom and top (two directions each); uprights.
	std::unique_ptr<uint32_t[]> planes[5];

	// Per cube edge, in the current row: its slot at x = 0 (two per column, one per direction;
	// the uprights use the first) and the step to the other direction.
	uint32_t *row_slots[12];
	int64_t other_step[12];
	const CubePlans &plans = Plans();
	// The indices of the current row, handed to the surface at its end.
	std::unique_ptr<uint32_t[]> row_indices;
	uint32_t *out = nullptr;
	// Whether a slot holds kUnset for a point off the finite numbers.
	bool unset_kept = false;

	// The current cube.
	uint32_t x_now = 0, y_now = 0, z_now = 0;
	float val[8];
	uint32_t index[12] = {};
};

unsigned Sweep::FreshPoints(uint32_t x, uint32_t y, uint32_t z, unsigned lanes, float values[kCubeValues],
                            unsigned &inside) const {
	values[kX0] = gx[x];
	values[kX1] = gx[x + 1];
	values[kY1] = gy[y + 1];
	values[kZ0] = gz[z];
	values[kZ1] = gz[z + 1];
#if defined(__SSE2__)
	const __m128 level = _mm_set1_ps(isolevel), zero = _mm_setzero_ps(), least = _mm_set1_ps(margin);
	// Point's rule, lane by lane: a zero or non-number difference gives the fraction 0.
	const auto fraction = [&](__m128 a, __m128 b) {
		const __m128 delta = _mm_sub_ps(b, a);
		const __m128 usable = _mm_and_ps(_mm_cmpneq_ps(delta, zero), _mm_cmpord_ps(delta, delta));
		return _mm_and_ps(usable, _mm_div_ps(_mm_sub_ps(level, a), delta));
	};
	// t - t is a non-number exactly where t is not finite.
	const auto off_finite = [](__m128 t) {
		const __m128 spread = _mm_sub_ps(t, t);
		return unsigned(_mm_movemask_ps(_mm_cmpunord_ps(spread, spread)));
	};
	// The start and end of each lane's edge along its axis; the lower and upper ends of its cube.
	const auto along = [&](__m128 t, __m128 start, __m128 end, __m128 low, __m128 high) {
		const __m128 point = _mm_add_ps(start, _mm_mul_ps(t, _mm_sub_ps(end, start)));
		const __m128 in =
		    _mm_and_ps(_mm_cmpge_ps(_mm_sub_ps(point, low), least), _mm_cmpge_ps(_mm_sub_ps(high, point), least));
		return std::pair(point, unsigned(_mm_movemask_ps(in)));
	};
	// The ring 4, 5, 6, 7 to 5, 6, 7, 4; the upright from corner 2 to 6 alone in its vector.
	const __m128 ring = _mm_loadu_ps(val + 4);
	const __m128 t_ring = fraction(ring, _mm_shuffle_ps(ring, ring, _MM_SHUFFLE(0, 3, 2, 1)));
	const __m128 start = _mm_setr_ps(values[kZ0], values[kX0], values[kZ1], values[kX1]);
	const auto [ring_points, ring_inside] = along(t_ring, start, _mm_shuffle_ps(start, start, _MM_SHUFFLE(1, 0, 3, 2)),
	                                              _mm_movelh_ps(start, start), _mm_movehl_ps(start, start));
	_mm_storeu_ps(values, ring_points);
	inside = ring_inside;
	unsigned off = off_finite(t_ring);
	// The upright only where the plan has it: about a third of the cubes.
	if (lanes & (1u << 4)) {
		const __m128 t_up = fraction(_mm_set_ss(val[2]), _mm_set_ss(val[6]));
		const __m128 up_start = _mm_set_ss(gy[y]), up_end = _mm_set_ss(values[kY1]);
		const auto [up_point, up_inside] = along(t_up, up_start, up_end, up_start, up_end);
		values[4] = _mm_cvtss_f32(up_point);
		inside |= (up_inside & 1) << 4;
		off |= (off_finite(t_up) & 1) << 4;
	}
	return off;
#else
	unsigned off = 0;
	inside = 0;
	for (unsigned lane = 0; lane < 5; ++lane) {
		if (!((lanes >> lane) & 1))
			continue;
		const int e = lane == 4 ? 10 : int(lane) + 4;
		const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
		const float delta = val[b] - val[a];
		const float t = (delta != 0.f && !std::isnan(delta)) ? (isolevel - val[a]) / delta : 0.f;
		const int axis = kEdgePlace[e].axis;
		const std::vector<float> &grid = axis == 0 ? gx : axis == 1 ? gy : gz;
		const uint32_t at = axis == 0 ? x : axis == 1 ? y : z;
		const float start = grid[at + kCorner[a][axis]], end = grid[at + kCorner[b][axis]];
		values[lane] = start + t * (end - start);
		off |= unsigned(!std::isfinite(t)) << lane;
		inside |= unsigned(values[lane] - grid[at] >= margin && grid[at + 1] - values[lane] >= margin) << lane;
	}
	return off;
#endif
}

uint32_t Sweep::Settle(int e, const Vector3 &q, bool other_met) {
	const EdgePlace &place = kEdgePlace[e];
	const float coordinates[3] = {q.x, q.y, q.z};
	const float along = coordinates[place.axis];
	const std::vector<float> &grid = place.axis == 0 ? gx : place.axis == 1 ? gy : gz;
	const uint32_t at = place.axis == 0 ? x_now : place.axis == 1 ? y_now : z_now;
	const bool inside = local && along - grid[at] >= margin && grid[at + 1] - along >= margin;
	const uint32_t vertex = Place(q, inside, inside && other_met ? OtherSlot(e) : kUnset);
	Slot(e) = vertex;
	return vertex;
}

void Sweep::Layer(uint32_t y, const uint64_t *below, const uint64_t *above, uint64_t words,
                  const uint64_t *crossed_words) {
	y_now = y;
	const uint64_t chunks = (uint64_t(width) + 63) / 64;
	for (int e = 0; e < 12; ++e) {
		const EdgePlace &place = kEdgePlace[e];
		row_slots[e] = planes[place.plane].get() + (place.row * columns + place.column) * 2 + place.direction;
	}
	const float *row = field + nxz * y;
	for (uint32_t z = 0; z < depth; ++z, row += nx) {
		if (z > 0)
			for (uint32_t *&slots : row_slots)
				slots += 2 * columns;
		z_now = z;
		const bool on_border = y == 0 || z == 0;
		out = row_indices.get();
		for (uint64_t k = 0; k < chunks; ++k) {
			uint64_t crossed = crossed_words ? crossed_words[z * chunks + k]
			                                 : CrossedWord(below + z * words, below + (z + 1) * words,
			                                               above + z * words, above + (z + 1) * words, k, chunks, width)
			                                       .crossed;
			while (crossed) {
				const unsigned bit = unsigned(__builtin_ctzll(crossed));
				crossed &= crossed - 1;
				Cube(uint32_t(k * 64 + bit), row, on_border);
			}
		}
		surface.indices.append(row_indices.get(), uint32_t(out - row_indices.get()));
	}
	if (normals) {
		const uint32_t made = surface.vertices.size();
		normals->Append(surface.vertices.data() + normals_done, made - normals_done, surface.normals);
		normals_done = made;
	}
	// This layer's top edges are the next one's bottom edges.
	planes[0].swap(planes[1]);
	planes[2].swap(planes[3]);
}

void Sweep::Cube(uint32_t x, const float *row, bool on_border) {
	x_now = x;
	// The cube index from the samples, as the rows of bits have it (a non-number is not below).
	const float *samples = row + x;
#if defined(__SSE2__)
	// Corners 0 and 3 lie side by side in the row, 1 and 2 in the next; 4 to 7 a layer above.
	const auto corners = [this](const float *at) {
		const __m128 near = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(at)));
		const __m128 far = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(at + nx)));
		const __m128 both = _mm_movelh_ps(near, far); // 0 3 1 2
		return _mm_shuffle_ps(both, both, _MM_SHUFFLE(1, 3, 2, 0));
	};
	const __m128 low = corners(samples), high = corners(samples + nxz);
	_mm_storeu_ps(val, low);
	_mm_storeu_ps(val + 4, high);
	const __m128 level = _mm_set1_ps(isolevel);
	const unsigned cube =
	    unsigned(_mm_movemask_ps(_mm_cmplt_ps(low, level))) | unsigned(_mm_movemask_ps(_mm_cmplt_ps(high, level))) << 4;
#else
	unsigned cube = 0;
	for (int c = 0; c < 8; ++c) {
		val[c] = samples[offset[c]];
		cube |= unsigned(isolevel > val[c]) << c;
	}
#endif
	if (x == 0 || on_border)
		return CubeByCorners(cube);

	// Inside the field: the edges of kKeptInside were met before, those of kFreshInside are met
	// here. Points off the finite numbers (never welded, each use a vertex of its own) go the
	// slow way; on the finite grid a finite fraction gives a finite point.
	const CubePlan &plan = plans.plan[cube];
	float values[kCubeValues];
	unsigned inside = 0;
	if (FreshPoints(x, y_now, z_now, plan.lanes, values, inside) & plan.lanes)
		return CubeByCorners(cube);
	if (unset_kept) {
		for (const int e : kKeptInside)
			if ((kEdgeTable.mask[cube] & (1u << e)) && row_slots[e][2 * x] == kUnset)
				return CubeByCorners(cube);
	}
	if (!local)
		inside = 0;
	for (unsigned i = 0; i < plan.fresh_count; ++i) {
		const FreshEdge &f = plan.fresh[i];
		const Vector3 q(values[f.point[0]], values[f.point[1]], values[f.point[2]]);
		uint32_t *slot = row_slots[f.edge] + 2 * x;
		if ((inside >> f.lane) & 1)
			*slot = PlaceInside(q, values[f.lane], f.axis, f.other ? slot[f.other] : kUnset);
		else
			*slot = Weld(q);
	}
	// Every edge's vertex is in its slot now. The first nine index slots are written whatever the
	// count, the plan's unused corners naming edge 0, and the last six only for the few cubes of four
	// or five triangles: a branch on the count would be mispredicted often.
	uint32_t *const to = out;
	for (unsigned i = 0; i < 9; ++i)
		to[i] = row_slots[plan.corners[i]][2 * x];
	if (plan.corner_count > 9)
		for (unsigned i = 9; i < 15; ++i)
			to[i] = row_slots[plan.corners[i]][2 * x];
	out = to + plan.corner_count;
}

// Corner by corner in the triangles' order, as the walk welds them.
void Sweep::CubeByCorners(unsigned cube) {
	unsigned made = 0;
	const int8_t *triangles = kTriangleTable[cube];
	for (int i = 0; triangles[i] != -1; ++i) {
		const int e = triangles[i];
		if (!(made & (1u << e))) {
			const bool fresh = Fresh(e);
			const uint32_t kept = fresh ? kUnset : Slot(e);
			if (kept != kUnset) {
				index[e] = kept;
				made |= 1u << e;
			} else {
				// Met before and kept unset: the point was off the finite numbers then, and is now.
				const Vector3 q = Point(e);
				if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) {
					index[e] = Settle(e, q, OtherMet(e));
					made |= 1u << e;
				} else {
					index[e] = Weld(q);
					if (fresh)
						Slot(e) = kUnset;
					unset_kept = true;
				}
			}
		}
		*out++ = index[e];
	}
}

} // namespace

bool MarchingCubesSweep::Run(uint32_t width, uint32_t height, uint32_t depth, const float *field, float isolevel,
                             IsoSurface &surface, const Vector3 &scale, bool *normals_made) {
	if (width == 0 || height == 0 || depth == 0)
		return true; // no cube
	const uint64_t columns = uint64_t(width) + 1, rows = uint64_t(depth) + 1;
	uint64_t plane_slots = 0, scratch = 0;
	if (__builtin_mul_overflow(columns, rows, &plane_slots) ||
	    __builtin_mul_overflow(plane_slots, 9 * sizeof(uint32_t), &scratch))
		return false;
	const uint64_t field_bytes = 4 * (uint64_t(width) + 2) * (uint64_t(depth) + 2) * (uint64_t(height) + 2);
	if (scratch > std::max<uint64_t>(field_bytes, uint64_t(64) << 20))
		return false;
	std::vector<float> gx, gy, gz;
	if (!ExactAxis(width, scale.x, true, gx) || !ExactAxis(depth, scale.z, true, gz) ||
	    !ExactAxis(height, scale.y, false, gy))
		return false;
	// Sums only grow: the last position is the largest.
	if (!(std::isfinite(gx.back()) && std::isfinite(gy.back()) && std::isfinite(gz.back())))
		return false;

	// Far enough from an end: the weld distance, and room for the rounding of points computed
	// from the far end of a neighbouring edge.
	const float largest = std::max({gx.back(), gy.back(), gz.back()});
	const float margin = VertexWeld::kDistance + largest * 1e-6f;
	const bool local = surface.vertices.empty() && surface.weld.Size() == 0 &&
	                   std::min({SmallestGap(gx), SmallestGap(gy), SmallestGap(gz)}) >= 4 * margin;

	// Bits of each layer: rows 0..depth, samples 0..width, a zero word after.
	const uint64_t nx = uint64_t(width) + 2, nxz = nx * (uint64_t(depth) + 2);
	const uint64_t words = (columns + 63) / 64 + 1, layer_words = rows * words;
	const auto classify = [&](uint64_t y, uint64_t *bits) {
		for (uint64_t z = 0; z < rows; ++z) {
			ClassifyRow(field + nx * z + nxz * y, columns, isolevel, bits + z * words);
			bits[z * words + words - 1] = 0;
		}
	};
	// The normals of a surface that started empty are all this run's; the sweep makes them.
	const IsoSurfaceNormals normals(field, width, height, depth, scale);
	const bool with_normals = normals_made && surface.vertices.empty();
	if (with_normals)
		surface.normals.clear();
	Sweep sweep(width, depth, field, isolevel, surface, surface.weld, gx, gy, gz, local, margin,
	            with_normals ? &normals : nullptr);
	// Where the field fits the caches and the bits of all the layers are small beside it, they are
	// made first and the crossed cubes counted, so that the output lists grow once instead of
	// doubling through the run (each doubling copies all that came before). A larger field is
	// classified layer by layer, each just before its cubes, while its samples are in cache.
	constexpr uint64_t kCachedFieldBytes = uint64_t(4) << 20;
	if (field_bytes <= kCachedFieldBytes &&
	    layer_words * (uint64_t(height) + 1) * sizeof(uint64_t) <= field_bytes / 4) {
		// Every word is written: the rows' words, then the zero word after each.
		const std::unique_ptr<uint64_t[]> bits(new uint64_t[layer_words * (uint64_t(height) + 1)]);
		for (uint64_t y = 0; y <= height; ++y)
			classify(y, bits.get() + y * layer_words);
		// The crossed-cube words of every row, kept for the sweep: fewer than the bits.
		const uint64_t layer_crossed = uint64_t(depth) * ((uint64_t(width) + 63) / 64);
		const std::unique_ptr<uint64_t[]> crossed_words(new uint64_t[layer_crossed * height]);
		uint64_t crossed = 0;
		for (uint32_t y = 0; y < height; ++y)
			crossed += CrossedCubes(bits.get() + y * layer_words, bits.get() + (y + 1) * layer_words, width, depth,
			                        words, crossed_words.get() + y * layer_crossed);
		ReserveFor(crossed, surface);
		for (uint32_t y = 0; y < height; ++y)
			sweep.Layer(y, bits.get() + y * layer_words, bits.get() + (y + 1) * layer_words, words,
			            crossed_words.get() + y * layer_crossed);
	} else {
		std::vector<uint64_t> below(layer_words), above(layer_words);
		classify(0, below.data());
		for (uint32_t y = 0; y < height; ++y) {
			classify(uint64_t(y) + 1, above.data());
			sweep.Layer(y, below.data(), above.data(), words);
			below.swap(above);
		}
	}
	sweep.SyncWeld();
	if (normals_made)
		*normals_made = with_normals;
	return true;
}

} // namespace vx::core
