// Vertex normals of an iso-surface from the gradient of its field.
#include "engine/geometry/iso_surface_normals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::core {
namespace {

// Trilinear sampling of the field, the position clamped into it so that any vertex (also one of an
// earlier, larger field, or a point made of non-numbers) reads inside the samples.
class FieldSampler {
public:
	// A coordinate as its sample, the next one (the last repeats) and the fraction between.
	struct Axis {
		uint64_t base, next;
		float fraction;
	};

	FieldSampler(const float *field, uint32_t width, uint32_t height, uint32_t depth)
	    : field(field), nx(uint64_t(width) + 2), ny(uint64_t(height) + 2), nz(uint64_t(depth) + 2), nxz(nx * nz) {}

	Axis X(float v) const { return Split(v, nx); }
	Axis Y(float v) const { return Split(v, ny); }
	Axis Z(float v) const { return Split(v, nz); }

	// The eight samples around a position.
	struct Cell {
		float v[8]; // x fastest, then z, then y

		// Along x at the four base edges, then along z, then along y.
		float Sample(float fx, float fy, float fz) const {
			const float a = Lerp(v[0], v[1], fx), b = Lerp(v[2], v[3], fx);
			const float c = Lerp(v[4], v[5], fx), d = Lerp(v[6], v[7], fx);
			return Lerp(Lerp(a, b, fz), Lerp(c, d, fz), fy);
		}
	};

	Cell Load(const Axis &x, const Axis &y, const Axis &z) const {
		const float *y0 = field + nxz * y.base, *y1 = field + nxz * y.next;
		const uint64_t z0 = nx * z.base, z1 = nx * z.next;
		return Cell{{y0[z0 + x.base], y0[z0 + x.next], y0[z1 + x.base], y0[z1 + x.next], y1[z0 + x.base],
		             y1[z0 + x.next], y1[z1 + x.base], y1[z1 + x.next]}};
	}

	// The gradient's samples: at (x, y, z) and a step further along each axis. A step that stays
	// between the same samples reuses them (the same arithmetic on the same numbers).
	void Samples(const Axis &x, const Axis &y, const Axis &z, const Axis &x1, const Axis &y1, const Axis &z1, float &at,
	             float &along_x, float &along_y, float &along_z) const {
		const Cell cell = Load(x, y, z);
		at = cell.Sample(x.fraction, y.fraction, z.fraction);
		along_x = (x1.base == x.base ? cell : Load(x1, y, z)).Sample(x1.fraction, y.fraction, z.fraction);
		along_y = (y1.base == y.base ? cell : Load(x, y1, z)).Sample(x.fraction, y1.fraction, z.fraction);
		along_z = (z1.base == z.base ? cell : Load(x, y, z1)).Sample(x.fraction, y.fraction, z1.fraction);
	}

private:
	static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
	static Axis Split(float v, uint64_t samples) {
		const float top = float(samples - 1);
		if (!(v > 0.f))
			v = 0.f; // also a non-number
		if (v > top)
			v = top;
		// Within [0, 2^33]: the signed conversion is exact and cheaper than the unsigned one.
		const uint64_t base = uint64_t(int64_t(v));
		return Axis{base, std::min(base + 1, samples - 1), v - float(base)};
	}

	const float *field;
	uint64_t nx, ny, nz, nxz;
};

#if defined(__SSE2__)
// The gradient's four trilinear samples at once, lane by lane the arithmetic of FieldSampler: lanes
// hold the sample at the point and a step along x, y and z. Each cell's samples are read as pairs
// along x, which needs the next sample along x to follow the base one; where a position clamps to
// the last sample along x (the pair would read past the row), where a lane ends as a non-number, or
// where the sample counts pass what 32-bit lanes and exact floats hold, the scalar sampler runs
// instead (returns false).
class FieldSampler4 {
public:
	FieldSampler4(const float *field, uint32_t width, uint32_t height, uint32_t depth)
	    : field(field), nx(uint64_t(width) + 2), nxz(nx * (uint64_t(depth) + 2)),
	      usable(uint64_t(width) + 2 <= kLargest && uint64_t(height) + 2 <= kLargest &&
	             uint64_t(depth) + 2 <= kLargest),
	      top(_mm_setr_ps(float(uint64_t(width) + 1), float(uint64_t(height) + 1), float(uint64_t(depth) + 1), 0.f)),
	      last_x(int32_t(width) + 1), last_y(int32_t(height) + 1), last_z(int32_t(depth) + 1) {}

	bool Usable() const { return usable; }

	// The samples at g and at g + step along each axis, as (at, along x, along y, along z).
	bool Samples(__m128 g, float step, __m128 &out) const {
		const __m128 zero = _mm_setzero_ps();
		// Clamped as FieldSampler::Split: a non-number and anything not above 0 become 0.
		const __m128 v0 = _mm_min_ps(_mm_max_ps(g, zero), top);
		const __m128 v1 = _mm_min_ps(_mm_max_ps(_mm_add_ps(g, _mm_set1_ps(step)), zero), top);
		const __m128i b0 = _mm_cvttps_epi32(v0), b1 = _mm_cvttps_epi32(v1);
		const __m128 f0 = _mm_sub_ps(v0, _mm_cvtepi32_ps(b0)), f1 = _mm_sub_ps(v1, _mm_cvtepi32_ps(b1));
		alignas(16) int32_t base[4], stepped[4];
		_mm_store_si128(reinterpret_cast<__m128i *>(base), b0);
		_mm_store_si128(reinterpret_cast<__m128i *>(stepped), b1);
		if (base[0] >= last_x || stepped[0] >= last_x)
			return false;
		const uint64_t x0 = uint64_t(base[0]), x1 = uint64_t(stepped[0]);
		const uint64_t y0 = uint64_t(base[1]), y1 = uint64_t(stepped[1]);
		const uint64_t z0 = uint64_t(base[2]), z1 = uint64_t(stepped[2]);
		const uint64_t y0n = Next(y0, last_y), y1n = Next(y1, last_y);
		const uint64_t z0n = Next(z0, last_z), z1n = Next(z1, last_z);
		// Per lane the fractions its sample uses: the stepped one on its own axis.
		alignas(16) float f[4], s[4];
		_mm_store_ps(f, f0);
		_mm_store_ps(s, f1);
		// The rows the cells read, the first at x = 0: the layers y0, y0n, y1, y1n crossed with
		// the rows z0, z0n, z1, z1n as the cells pair them.
		const float *const ly0 = field + nxz * y0, *const ly0n = field + nxz * y0n;
		const float *const ly1 = field + nxz * y1, *const ly1n = field + nxz * y1n;
		const uint64_t rz0 = nx * z0, rz0n = nx * z0n, rz1 = nx * z1, rz1n = nx * z1n;
		const float *const r00 = ly0 + rz0, *const r01 = ly0 + rz0n, *const r10 = ly0n + rz0, *const r11 = ly0n + rz0n;
		// Along x, per cell: a, b, c, d of FieldSampler::Cell::Sample.
		const __m128 c0 = AlongX(r00 + x0, r01 + x0, r10 + x0, r11 + x0, f[0]);
		const __m128 c1 = AlongX(r00 + x1, r01 + x1, r10 + x1, r11 + x1, s[0]);
		const __m128 c2 = AlongX(ly1 + rz0 + x0, ly1 + rz0n + x0, ly1n + rz0 + x0, ly1n + rz0n + x0, f[0]);
		const __m128 c3 = AlongX(ly0 + rz1 + x0, ly0 + rz1n + x0, ly0n + rz1 + x0, ly0n + rz1n + x0, f[0]);
		// Regrouped by a, b, c, d across the four cells.
		const __m128 t0 = _mm_unpacklo_ps(c0, c1), t1 = _mm_unpacklo_ps(c2, c3);
		const __m128 t2 = _mm_unpackhi_ps(c0, c1), t3 = _mm_unpackhi_ps(c2, c3);
		const __m128 a = _mm_movelh_ps(t0, t1), b = _mm_movehl_ps(t1, t0);
		const __m128 c = _mm_movelh_ps(t2, t3), d = _mm_movehl_ps(t3, t2);
		const __m128 fz = _mm_setr_ps(f[2], f[2], f[2], s[2]), fy = _mm_setr_ps(f[1], f[1], s[1], f[1]);
		out = Lerp(Lerp(a, b, fz), Lerp(c, d, fz), fy);
		// Without a non-number in a lane every step is exact IEEE arithmetic, which the order of
		// commutative operands cannot change. With one, which payload and sign come out depends on
		// that order, so the scalar code decides.
		return _mm_movemask_ps(_mm_cmpunord_ps(out, out)) == 0;
	}

private:
	static constexpr uint64_t kLargest = uint64_t(1) << 24;

	static uint64_t Next(uint64_t base, int32_t last) { return base < uint64_t(last) ? base + 1 : base; }
	static __m128 Lerp(__m128 a, __m128 b, __m128 t) { return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), t)); }
	// The sample at p and the next along x.
	static __m128 Pair(const float *p) {
		uint64_t bits;
		std::memcpy(&bits, p, sizeof bits);
		return _mm_castsi128_ps(_mm_cvtsi64_si128(int64_t(bits)));
	}
	// The pairs at the rows z, zn of the layer y, then of the layer yn.
	static __m128 AlongX(const float *yz, const float *yzn, const float *ynz, const float *ynzn, float fraction) {
		const __m128 low = _mm_movelh_ps(Pair(yz), Pair(yzn));    // v0 v1 v2 v3
		const __m128 high = _mm_movelh_ps(Pair(ynz), Pair(ynzn)); // v4 v5 v6 v7
		const __m128 first = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
		const __m128 second = _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
		return Lerp(first, second, _mm_set1_ps(fraction));
	}

	const float *field;
	uint64_t nx, nxz;
	bool usable;
	__m128 top;
	int32_t last_x, last_y, last_z;
};
#endif

constexpr float kNormalStep = 0.9f;

// The normal from the samples at the point (f) and a step along each axis.
Vector3 GradientNormal(float f, float fx, float fy, float fz) {
	Vector3 n(f - fx, f - fy, f - fz);
	const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
	if (length != 0.f)
		n = Vector3(n.x / length, n.y / length, n.z / length);
	return n;
}

Vector3 ScalarNormal(const FieldSampler &sampler, float gx, float gy, float gz) {
	float f, fx, fy, fz;
	sampler.Samples(sampler.X(gx), sampler.Y(gy), sampler.Z(gz), sampler.X(gx + kNormalStep),
	                sampler.Y(gy + kNormalStep), sampler.Z(gz + kNormalStep), f, fx, fy, fz);
	return GradientNormal(f, fx, fy, fz);
}

} // namespace

IsoSurfaceNormals::IsoSurfaceNormals(const float *field, uint32_t width, uint32_t height, uint32_t depth,
                                     const Vector3 &scale)
    : field(field), width(width), height(height), depth(depth), scale(scale) {}

void IsoSurfaceNormals::Append(const Vector3 *vertices, uint32_t count, vector<Vector3> &normals) const {
	const FieldSampler sampler(field, width, height, depth);
	// Dividing by 1 changes no number (a signalling non-number turns quiet, which clamps alike).
	const bool unit = scale.x == 1.f && scale.y == 1.f && scale.z == 1.f;
	// Made in batches on the stack (left unset until made), each appended at once.
	constexpr uint32_t kBatch = 64;
	alignas(Vector3) unsigned char storage[kBatch * sizeof(Vector3)];
	Vector3 *const batch = reinterpret_cast<Vector3 *>(storage);
#if defined(__SSE2__)
	const FieldSampler4 sampler4(field, width, height, depth);
	if (sampler4.Usable()) {
		const __m128 divisor = _mm_setr_ps(scale.x, scale.y, scale.z, 1.f);
		for (uint32_t first = 0; first < count; first += kBatch) {
			const uint32_t n = std::min(kBatch, count - first);
			for (uint32_t i = 0; i < n; ++i) {
				const Vector3 &p = vertices[first + i];
				__m128 g = _mm_setr_ps(p.x, p.y, p.z, 0.f);
				if (!unit)
					g = _mm_div_ps(g, divisor);
				__m128 s;
				if (sampler4.Samples(g, kNormalStep, s)) {
					alignas(16) float at[4];
					_mm_store_ps(at, s);
					new (batch + i) Vector3(GradientNormal(at[0], at[1], at[2], at[3]));
				} else {
					alignas(16) float q[4];
					_mm_store_ps(q, g);
					new (batch + i) Vector3(ScalarNormal(sampler, q[0], q[1], q[2]));
				}
			}
			normals.append(batch, n);
		}
		return;
	}
#endif
	for (uint32_t first = 0; first < count; first += kBatch) {
		const uint32_t n = std::min(kBatch, count - first);
		for (uint32_t i = 0; i < n; ++i) {
			const Vector3 &p = vertices[first + i];
			const float gx = unit ? p.x : p.x / scale.x, gy = unit ? p.y : p.y / scale.y,
			            gz = unit ? p.z : p.z / scale.z;
			new (batch + i) Vector3(ScalarNormal(sampler, gx, gy, gz));
		}
		normals.append(batch, n);
	}
}

} // namespace vx::core
