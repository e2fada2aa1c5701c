/*
 * Turns a point into noise by hashing lattice cells through a 256-entry table that SetSeed
 * shuffles. The coherent samplers multiply the point by the frequency and hand it to a Single
 * form, which splits it into cell index and offset, hashes the cells or corners around it and
 * blends or compares what the hashes select. The fractal samplers go through Fractal, which calls
 * a Single form once per octave with the octave number as an extra hash input. White noise skips
 * table and lattice and mixes the seed with the coordinates directly.
 */
#include "engine/math/fast_noise.h"

#include <bit>
#include <cmath>
#include <random>
#include <utility>

namespace vx {
namespace {

// A lattice coordinate: the cell's index (only its low bits reach the hash) and the position
// inside the cell. Coordinates beyond the int range are whole numbers already, so the index
// wraps them; NaN and infinities take index 0 and keep a non-finite position.
struct Cell {
	uint32_t index;
	float floor;
	float offset;
};

// Coordinates that overflowed (a far point times the frequency or an octave's scale) or were
// never numbers sample at 0, so every result stays a number.
float Finite(float v) { return std::isfinite(v) ? v : 0.f; }

// A float outside the int range has no defined conversion to int, so it is first reduced by fmod;
// 65536 is a multiple of 256, which preserves the low eight bits the table look-up uses. Negative
// numbers wrap: -3 becomes 0xFFFFFFFD with low byte 253, and adding 1 gives 254, so cells stay
// neighbours across zero.
uint32_t LatticeIndex(float whole) {
	if (whole >= -2147483648.f && whole < 2147483648.f)
		return static_cast<uint32_t>(static_cast<int32_t>(whole));
	const double wrapped = std::fmod(static_cast<double>(whole), 65536.0);
	if (!(wrapped == wrapped))
		return 0;
	return static_cast<uint32_t>(static_cast<int32_t>(wrapped));
}

Cell CellOf(float coordinate) {
	if (!std::isfinite(coordinate)) // a skewed simplex coordinate may overflow
		return {0, 0.f, 0.f};
	// floor and not truncation: -0.25 gives whole -1 and offset 0.75, so offsets count upwards
	// from the lower corner on both sides of zero.
	const float whole = std::floor(coordinate);
	return {LatticeIndex(whole), whole, coordinate - whole};
}

float Clamped(float v) {
	if (v > 1.f)
		return 1.f;
	if (v < -1.f)
		return -1.f;
	return v;
}

float Lerp(float a, float b, float t) { return a + t * (b - a); }

// A hash byte as a lattice value in [-1, 1].
float LatticeValue(uint32_t h) { return static_cast<float>(h) * (2.f / 255.f) - 1.f; }

constexpr float kGradients3[12][3] = {{1, 1, 0},  {-1, 1, 0},  {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                      {1, 0, -1}, {-1, 0, -1}, {0, 1, 1},  {0, -1, 1},  {0, 1, -1}, {0, -1, -1}};
constexpr float kGradients2[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr float kGradients4[32][4] = {
    {0, 1, 1, 1},    {0, 1, 1, -1},   {0, 1, -1, 1},   {0, 1, -1, -1}, {0, -1, 1, 1},  {0, -1, 1, -1}, {0, -1, -1, 1},
    {0, -1, -1, -1}, {1, 0, 1, 1},    {1, 0, 1, -1},   {1, 0, -1, 1},  {1, 0, -1, -1}, {-1, 0, 1, 1},  {-1, 0, 1, -1},
    {-1, 0, -1, 1},  {-1, 0, -1, -1}, {1, 1, 0, 1},    {1, 1, 0, -1},  {1, -1, 0, 1},  {1, -1, 0, -1}, {-1, 1, 0, 1},
    {-1, 1, 0, -1},  {-1, -1, 0, 1},  {-1, -1, 0, -1}, {1, 1, 1, 0},   {1, 1, -1, 0},  {1, -1, 1, 0},  {1, -1, -1, 0},
    {-1, 1, 1, 0},   {-1, 1, -1, 0},  {-1, -1, 1, 0},  {-1, -1, -1, 0}};

float Dot2(uint32_t h, float x, float y) {
	const float *g = kGradients2[h & 7u];
	return g[0] * x + g[1] * y;
}
float Dot3(uint32_t h, float x, float y, float z) {
	const float *g = kGradients3[h % 12u];
	return g[0] * x + g[1] * y + g[2] * z;
}
float Dot4(uint32_t h, float x, float y, float z, float w) {
	const float *g = kGradients4[h & 31u];
	return g[0] * x + g[1] * y + g[2] * z + g[3] * w;
}

// One simplex corner's contribution: (r² falloff)⁴ times the gradient's dot product.
float Corner(float falloff, float dot) {
	// Past the corner's radius the falloff is negative; raised to the fourth power it would turn
	// positive and let distant corners in.
	if (falloff < 0.f)
		return 0.f;
	falloff *= falloff;
	return falloff * falloff * dot;
}

// Integer finaliser (murmur3's): every input bit reaches every output bit.
uint32_t Mix(uint32_t h) {
	h ^= h >> 16;
	h *= 0x85EBCA6Bu;
	h ^= h >> 13;
	h *= 0xC2B2AE35u;
	h ^= h >> 16;
	return h;
}

constexpr uint32_t kAxisPrimes[4] = {0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu};

// Each coordinate is added to the hash so far and mixed again, so their order matters; the comma
// fold runs left to right, which keeps axis in step. At most four coordinates fit the multiplier
// table.
template <class... C> float WhiteHash(int seed, C... coordinates) {
	uint32_t h = static_cast<uint32_t>(seed);
	int axis = 0;
	((h = Mix(h + static_cast<uint32_t>(coordinates) * kAxisPrimes[axis++])), ...);
	// The top 24 bits, exact in a float.
	return Clamped(static_cast<float>(h >> 8) * (2.f / 16777215.f) - 1.f);
}

// -0 and 0 are one point.
uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v == 0.f ? 0.f : v); }

// Jitter of a feature point inside its cell: keeps it inside the cell, so the nearest two
// points of any sample lie in the sample's cell or a neighbour.
float Jitter(uint32_t h) { return (static_cast<float>(h) * (1.f / 255.f) - 0.5f) * 0.9f; }

} // namespace

// perm_ has no initial value, so the table must be filled before the first sample.
FastNoise::FastNoise(int seed) { SetSeed(seed); }

void FastNoise::SetSeed(int seed) {
	seed_ = seed;
	// The raw outputs of mt19937 are fixed by the standard; the shuffle is ours, so the table is
	// the same with every library.
	std::mt19937 generator(static_cast<uint32_t>(seed));
	for (uint32_t i = 0; i < 256; ++i)
		perm_[i] = static_cast<uint8_t>(i);
	// Fisher-Yates from the top: slot i swaps with a slot in 0..i, itself included, so the table
	// stays a permutation of 0..255. The loop ends at 1, as slot 0 has no partner left.
	for (uint32_t i = 255; i > 0; --i)
		std::swap(perm_[i], perm_[generator() % (i + 1)]);
}

// Each look-up wraps its sum to eight bits, so cells 256 apart along an axis hash alike: at
// frequency 0.01, single-octave value and gradient noise repeat after 25600 units. SingleCellular
// spells out the same chain link by link and does not follow a change made here.
uint32_t FastNoise::Hash(uint32_t o, uint32_t x, uint32_t y) const { return Permuted(x + Permuted(y + Permuted(o))); }
uint32_t FastNoise::Hash(uint32_t o, uint32_t x, uint32_t y, uint32_t z) const {
	return Permuted(x + Permuted(y + Permuted(z + Permuted(o))));
}
uint32_t FastNoise::Hash(uint32_t o, uint32_t x, uint32_t y, uint32_t z, uint32_t w) const {
	return Permuted(x + Permuted(y + Permuted(z + Permuted(w + Permuted(o)))));
}

float FastNoise::Interpolate(float t) const {
	switch (interp_) {
	case InterpLinear: return t;
	case InterpHermite: return t * t * (3.f - 2.f * t);
	default: return t * t * t * (t * (t * 6.f - 15.f) + 10.f);
	}
}

// --- Value noise ---------------------------------------------------------------------------

float FastNoise::SingleValue(uint32_t o, float x, float y) const {
	x = Finite(x), y = Finite(y);

	const Cell cx = CellOf(x), cy = CellOf(y);
	const uint32_t x0 = cx.index, y0 = cy.index;
	const float u = Interpolate(cx.offset), v = Interpolate(cy.offset);
	// Blends along x on the cell's two edges, then along y between them. Neighbouring cells hash
	// the same shared corners, which keeps the result continuous across a border; exactly on a
	// corner, that corner's own value comes back.
	const float a = Lerp(LatticeValue(Hash(o, x0, y0)), LatticeValue(Hash(o, x0 + 1, y0)), u);
	const float b = Lerp(LatticeValue(Hash(o, x0, y0 + 1)), LatticeValue(Hash(o, x0 + 1, y0 + 1)), u);
	return Clamped(Lerp(a, b, v));
}

float FastNoise::SingleValue(uint32_t o, float x, float y, float z) const {
	x = Finite(x), y = Finite(y), z = Finite(z);

	const Cell cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
	const uint32_t x0 = cx.index, y0 = cy.index, z0 = cz.index;
	const float u = Interpolate(cx.offset), v = Interpolate(cy.offset), w = Interpolate(cz.offset);
	auto plane = [&](uint32_t zi) {
		const float a = Lerp(LatticeValue(Hash(o, x0, y0, zi)), LatticeValue(Hash(o, x0 + 1, y0, zi)), u);
		const float b = Lerp(LatticeValue(Hash(o, x0, y0 + 1, zi)), LatticeValue(Hash(o, x0 + 1, y0 + 1, zi)), u);
		return Lerp(a, b, v);
	};
	return Clamped(Lerp(plane(z0), plane(z0 + 1), w));
}

// --- Gradient noise ------------------------------------------------------------------------

// With these gradients the sums already reach about ±1 (2D) and ±0.95 (3D).

float FastNoise::SingleGradient(uint32_t o, float x, float y) const {
	x = Finite(x), y = Finite(y);

	const Cell cx = CellOf(x), cy = CellOf(y);
	const uint32_t x0 = cx.index, y0 = cy.index;
	const float fx = cx.offset, fy = cy.offset;
	const float u = Interpolate(fx), v = Interpolate(fy);
	// Each corner's gradient is dotted with the vector from that corner to the sample, so the far
	// corners see fx - 1 or fy - 1. On a lattice point the near vector is zero and the other
	// weights vanish: whole scaled coordinates give 0.
	const float a = Lerp(Dot2(Hash(o, x0, y0), fx, fy), Dot2(Hash(o, x0 + 1, y0), fx - 1, fy), u);
	const float b = Lerp(Dot2(Hash(o, x0, y0 + 1), fx, fy - 1), Dot2(Hash(o, x0 + 1, y0 + 1), fx - 1, fy - 1), u);
	return Clamped(Lerp(a, b, v));
}

float FastNoise::SingleGradient(uint32_t o, float x, float y, float z) const {
	x = Finite(x), y = Finite(y), z = Finite(z);

	const Cell cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
	const uint32_t x0 = cx.index, y0 = cy.index, z0 = cz.index;
	const float fx = cx.offset, fy = cy.offset, fz = cz.offset;
	const float u = Interpolate(fx), v = Interpolate(fy), w = Interpolate(fz);
	// dz goes with zi because the upper plane lies one cell further on, where the sample's offset
	// is fz - 1.
	auto plane = [&](uint32_t zi, float dz) {
		const float a = Lerp(Dot3(Hash(o, x0, y0, zi), fx, fy, dz), Dot3(Hash(o, x0 + 1, y0, zi), fx - 1, fy, dz), u);
		const float b = Lerp(Dot3(Hash(o, x0, y0 + 1, zi), fx, fy - 1, dz),
		                     Dot3(Hash(o, x0 + 1, y0 + 1, zi), fx - 1, fy - 1, dz), u);
		return Lerp(a, b, v);
	};
	return Clamped(Lerp(plane(z0, fz), plane(z0 + 1, fz - 1), w));
}

// --- Simplex noise -------------------------------------------------------------------------

float FastNoise::SingleSimplex(uint32_t o, float x, float y) const {
	x = Finite(x), y = Finite(y);

	constexpr float F2 = 0.36602540378f; // (√3 − 1) / 2
	constexpr float G2 = 0.21132486540f; // (3 − √3) / 6
	// Skewing along the diagonal turns the grid of triangles into unit squares, so that floor can
	// find the cell holding the point.
	const float s = (x + y) * F2;
	const Cell ci = CellOf(x + s), cj = CellOf(y + s);
	// Undoes the skew for the cell's corner. It needs the true whole parts, since the indices may
	// have been wrapped.
	const float t = (ci.floor + cj.floor) * G2;
	const float x0 = x - (ci.floor - t), y0 = y - (cj.floor - t);
	// The diagonal splits the square into two triangles; the larger offset says which corner comes
	// second, and a tie goes to y. For (0.5, 0.2) the cell is (0, 0), i1 = 1 and j1 = 0, so the
	// offsets are about (-0.289, 0.411) from the second corner and (-0.077, -0.377) from the
	// third.
	const uint32_t i1 = x0 > y0 ? 1 : 0, j1 = 1 - i1;
	// One step along either skewed axis also moves the corner back by G2 on both plain axes, which
	// is why G2 is added to x and y alike, and twice for the last corner.
	const float x1 = x0 - static_cast<float>(i1) + G2, y1 = y0 - static_cast<float>(j1) + G2;
	const float x2 = x0 - 1.f + 2.f * G2, y2 = y0 - 1.f + 2.f * G2;
	const uint32_t i = ci.index, j = cj.index;
	const float n = Corner(0.5f - x0 * x0 - y0 * y0, Dot3(Hash(o, i, j), x0, y0, 0)) +
	                Corner(0.5f - x1 * x1 - y1 * y1, Dot3(Hash(o, i + i1, j + j1), x1, y1, 0)) +
	                Corner(0.5f - x2 * x2 - y2 * y2, Dot3(Hash(o, i + 1, j + 1), x2, y2, 0));
	return Clamped(70.f * n);
}

float FastNoise::SingleSimplex(uint32_t o, float x, float y, float z) const {
	x = Finite(x), y = Finite(y), z = Finite(z);

	constexpr float F3 = 1.f / 3.f;
	constexpr float G3 = 1.f / 6.f;
	const float s = (x + y + z) * F3;
	const Cell ci = CellOf(x + s), cj = CellOf(y + s), ck = CellOf(z + s);
	const float t = (ci.floor + cj.floor + ck.floor) * G3;
	const float x0 = x - (ci.floor - t), y0 = y - (cj.floor - t), z0 = z - (ck.floor - t);
	// The two middle corners of the simplex the point lies in, by the order of its offsets.
	uint32_t i1, j1, k1, i2, j2, k2;
	// The walk from (0,0,0) to (1,1,1) steps along the axis with the largest offset first and the
	// smallest last. Offsets (0.5, 0.1, 0.3) go x, z, y, so the middle corners are (1,0,0) and
	// (1,0,1). Each branch sets all six steps.
	if (x0 >= y0) {
		if (y0 >= z0) {
			i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
		} else if (x0 >= z0) {
			i1 = 1, j1 = 0, k1 = 0, i2 = 1, j2 = 0, k2 = 1;
		} else {
			i1 = 0, j1 = 0, k1 = 1, i2 = 1, j2 = 0, k2 = 1;
		}
	} else {
		if (y0 < z0) {
			i1 = 0, j1 = 0, k1 = 1, i2 = 0, j2 = 1, k2 = 1;
		} else if (x0 < z0) {
			i1 = 0, j1 = 1, k1 = 0, i2 = 0, j2 = 1, k2 = 1;
		} else {
			i1 = 0, j1 = 1, k1 = 0, i2 = 1, j2 = 1, k2 = 0;
		}
	}
	const float x1 = x0 - static_cast<float>(i1) + G3, y1 = y0 - static_cast<float>(j1) + G3,
	            z1 = z0 - static_cast<float>(k1) + G3;
	const float x2 = x0 - static_cast<float>(i2) + 2.f * G3, y2 = y0 - static_cast<float>(j2) + 2.f * G3,
	            z2 = z0 - static_cast<float>(k2) + 2.f * G3;
	const float x3 = x0 - 1.f + 3.f * G3, y3 = y0 - 1.f + 3.f * G3, z3 = z0 - 1.f + 3.f * G3;
	const uint32_t i = ci.index, j = cj.index, k = ck.index;
	const float n = Corner(0.6f - x0 * x0 - y0 * y0 - z0 * z0, Dot3(Hash(o, i, j, k), x0, y0, z0)) +
	                Corner(0.6f - x1 * x1 - y1 * y1 - z1 * z1, Dot3(Hash(o, i + i1, j + j1, k + k1), x1, y1, z1)) +
	                Corner(0.6f - x2 * x2 - y2 * y2 - z2 * z2, Dot3(Hash(o, i + i2, j + j2, k + k2), x2, y2, z2)) +
	                Corner(0.6f - x3 * x3 - y3 * y3 - z3 * z3, Dot3(Hash(o, i + 1, j + 1, k + 1), x3, y3, z3));
	return Clamped(32.f * n);
}

float FastNoise::SingleSimplex(uint32_t o, float x, float y, float z, float w) const {
	x = Finite(x), y = Finite(y), z = Finite(z), w = Finite(w);

	constexpr float F4 = 0.30901699437f; // (√5 − 1) / 4
	constexpr float G4 = 0.13819660113f; // (5 − √5) / 20
	const float s = (x + y + z + w) * F4;
	const Cell ci = CellOf(x + s), cj = CellOf(y + s), ck = CellOf(z + s), cl = CellOf(w + s);
	const float t = (ci.floor + cj.floor + ck.floor + cl.floor) * G4;
	const float d0[4] = {x - (ci.floor - t), y - (cj.floor - t), z - (ck.floor - t), w - (cl.floor - t)};
	// Each axis's rank among the offsets decides at which corner step it advances.
	int rank[4] = {0, 0, 0, 0};
	// Each of the six pairs gives a point to its larger offset, or to the later axis on a tie, so
	// the ranks are 0 to 3 without repeats. Offsets (0.4, 0.1, 0.3, 0.2) rank 3, 0, 2, 1.
	for (int a = 0; a < 4; ++a)
		for (int b = a + 1; b < 4; ++b)
			++rank[d0[a] > d0[b] ? a : b];
	const uint32_t cell[4] = {ci.index, cj.index, ck.index, cl.index};
	float n = 0;
	for (int corner = 0; corner < 5; ++corner) {
		uint32_t step[4];
		float d[4];
		float falloff = 0.6f;
		for (int a = 0; a < 4; ++a) {
			// Corner 1 has stepped on the axis of rank 3, corner 2 on ranks 2 and 3, and corner 4
			// on all four, one more axis each time.
			step[a] = corner == 0 ? 0 : (rank[a] >= 4 - corner ? 1 : 0);
			d[a] = d0[a] - static_cast<float>(step[a]) + static_cast<float>(corner) * G4;
			falloff -= d[a] * d[a];
		}
		const uint32_t h = Hash(o, cell[0] + step[0], cell[1] + step[1], cell[2] + step[2], cell[3] + step[3]);
		n += Corner(falloff, Dot4(h, d[0], d[1], d[2], d[3]));
	}
	return Clamped(27.f * n);
}

// --- Cellular noise ------------------------------------------------------------------------

float FastNoise::CellularResult(float d1, float d2, uint32_t nearest_hash) const {
	// d1 and d2 are the nearest and second nearest distances as the samplers measure them; the
	// Euclidean one is left squared, which orders the points just the same. d1 never exceeds d2,
	// so Distance2Div stays in [-1, 0].
	switch (return_type_) {
	case Distance: return d1 - 1.f;
	case Distance2: return d2 - 1.f;
	case Distance2Add: return d2 + d1 - 1.f;
	case Distance2Sub: return d2 - d1 - 1.f;
	case Distance2Mul: return d2 * d1 - 1.f;
	case Distance2Div: return (d2 > 0.f ? d1 / d2 : 0.f) - 1.f;
	default: // CellValue, and NoiseLookup without a look-up generator
		return LatticeValue(nearest_hash);
	}
}

namespace {
struct Nearest {
	// Both start far beyond the distances found in the neighbouring cells, so the first two points
	// added replace them. From then on d1 <= d2 holds, and hash belongs to d1.
	float d1 = 1e30f, d2 = 1e30f;
	uint32_t hash = 0;
	void Add(float d, uint32_t h) {
		if (d < d1) {
			// d2 takes the old nearest before it is overwritten. Adding 0.5, 0.2 and 0.3 leaves d1
			// = 0.2 and d2 = 0.3. A point as near as d1 does not displace it, so the first one
			// found keeps its hash.
			d2 = d1;
			d1 = d;
			hash = h;
		} else if (d < d2) {
			d2 = d;
		}
	}
};
} // namespace

float FastNoise::SingleCellular(float x, float y) const {
	x = Finite(x), y = Finite(y);

	const Cell cx = CellOf(x), cy = CellOf(y);
	Nearest nearest;
	for (int dy = -1; dy <= 1; ++dy) {
		// dy = -1 becomes 2^32 - 1 as unsigned, and the wrapping sum is the index one below.
		const uint32_t iy = cy.index + static_cast<uint32_t>(dy);
		// Hash(o, x, y) = P(x + P(y + P(o))): the row's links serve its three cells.
		uint32_t row[3];
		// o is no octave here: 0 leads to the hash returned as the cell value, 1 and 2 to the
		// jitter along x and y.
		for (uint32_t o = 0; o < 3; ++o)
			row[o] = Permuted(iy + Permuted(o));
		for (int dx = -1; dx <= 1; ++dx) {
			const uint32_t ix = cx.index + static_cast<uint32_t>(dx);
			// From the sample to the cell's feature point, kept small for far coordinates.
			const float rx = -cx.offset + static_cast<float>(dx) + 0.5f + Jitter(Permuted(ix + row[1]));
			const float ry = -cy.offset + static_cast<float>(dy) + 0.5f + Jitter(Permuted(ix + row[2]));
			const float euclidean = rx * rx + ry * ry;
			const float manhattan = std::fabs(rx) + std::fabs(ry);
			const float d = distance_function_ == Manhattan ? manhattan
			                : distance_function_ == Natural ? euclidean + manhattan
			                                                : euclidean;
			nearest.Add(d, Permuted(ix + row[0]));
		}
	}
	return CellularResult(nearest.d1, nearest.d2, nearest.hash);
}

float FastNoise::SingleCellular(float x, float y, float z) const {
	x = Finite(x), y = Finite(y), z = Finite(z);

	const Cell cx = CellOf(x), cy = CellOf(y), cz = CellOf(z);
	Nearest nearest;
	// The four hash chains (cell value and three jitters) share their outer links per plane and
	// per row, as Hash(o, x, y, z) = P(x + P(y + P(z + P(o)))).
	for (int dz = -1; dz <= 1; ++dz) {
		const uint32_t iz = cz.index + static_cast<uint32_t>(dz);
		uint32_t plane[4];
		for (uint32_t o = 0; o < 4; ++o)
			plane[o] = Permuted(iz + Permuted(o));
		for (int dy = -1; dy <= 1; ++dy) {
			const uint32_t iy = cy.index + static_cast<uint32_t>(dy);
			uint32_t row[4];
			// Sharing the links takes 24 look-ups for the planes, 36 for the rows and 108 for the
			// cells, 168 in all; four full chains per cell would take 432.
			for (uint32_t o = 0; o < 4; ++o)
				row[o] = Permuted(iy + plane[o]);
			for (int dx = -1; dx <= 1; ++dx) {
				const uint32_t ix = cx.index + static_cast<uint32_t>(dx);
				const float rx = -cx.offset + static_cast<float>(dx) + 0.5f + Jitter(Permuted(ix + row[1]));
				const float ry = -cy.offset + static_cast<float>(dy) + 0.5f + Jitter(Permuted(ix + row[2]));
				const float rz = -cz.offset + static_cast<float>(dz) + 0.5f + Jitter(Permuted(ix + row[3]));
				const float euclidean = rx * rx + ry * ry + rz * rz;
				const float manhattan = std::fabs(rx) + std::fabs(ry) + std::fabs(rz);
				const float d = distance_function_ == Manhattan ? manhattan
				                : distance_function_ == Natural ? euclidean + manhattan
				                                                : euclidean;
				nearest.Add(d, Permuted(ix + row[0]));
			}
		}
	}
	return CellularResult(nearest.d1, nearest.d2, nearest.hash);
}

// --- Fractal sums --------------------------------------------------------------------------

// Octave k samples at the point times lacunarity^k with amplitude gain^k; the sum is divided by
// the sum of the amplitudes' magnitudes, which keeps it in [-1, 1].
template <class Single> float FastNoise::Fractal(Single single) const {
	const uint32_t octaves = octaves_ < kMaxSummedOctaves ? octaves_ : kMaxSummedOctaves;
	float sum = 0, amplitude = 1, amplitudes = 0, scale = 1;
	for (uint32_t k = 0; k < octaves; ++k) {
		float n = single(k, scale);
		// Billow folds n at zero and stretches it back to [-1, 1]; RigidMulti turns the fold into
		// ridges at 1 and yields [0, 1]. n = -0.5 becomes 0 in the first and 0.5 in the second.
		if (fractal_type_ == Billow)
			n = std::fabs(n) * 2.f - 1.f;
		else if (fractal_type_ == RigidMulti)
			n = 1.f - std::fabs(n);
		sum += n * amplitude;
		// Magnitudes, because a negative gain alternates the sign: with gain -1 the plain sum
		// would cancel to 0 after two octaves. Gain 0.5 and three octaves divide by 1.75.
		amplitudes += std::fabs(amplitude);
		amplitude *= gain_;
		scale *= lacunarity_;
	}
	// Zero octaves leave the divisor at 0 and give 0.
	return amplitudes > 0.f ? Clamped(sum / amplitudes) : 0.f;
}

// --- Public samplers -----------------------------------------------------------------------

float FastNoise::GetValue(float x, float y) const { return SingleValue(0, x * frequency_, y * frequency_); }
float FastNoise::GetValue(float x, float y, float z) const {
	return SingleValue(0, x * frequency_, y * frequency_, z * frequency_);
}
float FastNoise::GetValueFractal(float x, float y) const {
	// The frequency is applied once, and each octave then scales the already scaled point. With
	// one octave of FBM the result equals GetValue.
	x *= frequency_, y *= frequency_;
	return Fractal([&](uint32_t k, float s) { return SingleValue(k, x * s, y * s); });
}
float FastNoise::GetValueFractal(float x, float y, float z) const {
	x *= frequency_, y *= frequency_, z *= frequency_;
	return Fractal([&](uint32_t k, float s) { return SingleValue(k, x * s, y * s, z * s); });
}

float FastNoise::GetGradient(float x, float y) const { return SingleGradient(0, x * frequency_, y * frequency_); }
float FastNoise::GetGradient(float x, float y, float z) const {
	return SingleGradient(0, x * frequency_, y * frequency_, z * frequency_);
}
float FastNoise::GetGradientFractal(float x, float y) const {
	x *= frequency_, y *= frequency_;
	return Fractal([&](uint32_t k, float s) { return SingleGradient(k, x * s, y * s); });
}
float FastNoise::GetGradientFractal(float x, float y, float z) const {
	x *= frequency_, y *= frequency_, z *= frequency_;
	return Fractal([&](uint32_t k, float s) { return SingleGradient(k, x * s, y * s, z * s); });
}

float FastNoise::GetSimplex(float x, float y) const { return SingleSimplex(0, x * frequency_, y * frequency_); }
float FastNoise::GetSimplex(float x, float y, float z) const {
	return SingleSimplex(0, x * frequency_, y * frequency_, z * frequency_);
}
float FastNoise::GetSimplex(float x, float y, float z, float w) const {
	return SingleSimplex(0, x * frequency_, y * frequency_, z * frequency_, w * frequency_);
}
float FastNoise::GetSimplexFractal(float x, float y) const {
	x *= frequency_, y *= frequency_;
	return Fractal([&](uint32_t k, float s) { return SingleSimplex(k, x * s, y * s); });
}
float FastNoise::GetSimplexFractal(float x, float y, float z) const {
	x *= frequency_, y *= frequency_, z *= frequency_;
	return Fractal([&](uint32_t k, float s) { return SingleSimplex(k, x * s, y * s, z * s); });
}

float FastNoise::GetCellular(float x, float y) const { return SingleCellular(x * frequency_, y * frequency_); }
float FastNoise::GetCellular(float x, float y, float z) const {
	return SingleCellular(x * frequency_, y * frequency_, z * frequency_);
}

float FastNoise::GetWhiteNoise(float x, float y) const { return WhiteHash(seed_, Bits(x), Bits(y)); }
float FastNoise::GetWhiteNoise(float x, float y, float z) const { return WhiteHash(seed_, Bits(x), Bits(y), Bits(z)); }
float FastNoise::GetWhiteNoise(float x, float y, float z, float w) const {
	return WhiteHash(seed_, Bits(x), Bits(y), Bits(z), Bits(w));
}
// Hashes the integers themselves: 1 goes in as 1, whereas GetWhiteNoise hashes 1.f as 0x3F800000,
// so the two forms do not agree point by point.
float FastNoise::GetWhiteNoiseInt(int x, int y) const { return WhiteHash(seed_, x, y); }
float FastNoise::GetWhiteNoiseInt(int x, int y, int z) const { return WhiteHash(seed_, x, y, z); }
float FastNoise::GetWhiteNoiseInt(int x, int y, int z, int w) const { return WhiteHash(seed_, x, y, z, w); }

float FastNoise::GetNoise(float x, float y) const {
	switch (noise_type_) {
	case Value: return GetValue(x, y);
	case ValueFractal: return GetValueFractal(x, y);
	case Gradient: return GetGradient(x, y);
	case GradientFractal: return GetGradientFractal(x, y);
	case Simplex: return GetSimplex(x, y);
	case SimplexFractal: return GetSimplexFractal(x, y);
	case Cellular: return GetCellular(x, y);
	// The scaling happens here since GetWhiteNoise does none itself.
	case WhiteNoise: return GetWhiteNoise(x * frequency_, y * frequency_);
	}
	return 0.f;
}

float FastNoise::GetNoise(float x, float y, float z) const {
	switch (noise_type_) {
	case Value: return GetValue(x, y, z);
	case ValueFractal: return GetValueFractal(x, y, z);
	case Gradient: return GetGradient(x, y, z);
	case GradientFractal: return GetGradientFractal(x, y, z);
	case Simplex: return GetSimplex(x, y, z);
	case SimplexFractal: return GetSimplexFractal(x, y, z);
	case Cellular: return GetCellular(x, y, z);
	case WhiteNoise: return GetWhiteNoise(x * frequency_, y * frequency_, z * frequency_);
	}
	return 0.f;
}

} // namespace vx
