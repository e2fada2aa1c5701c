#include "engine/geometry/geometry.h"

#include "engine/foundation/log.h"
#include "engine/geometry/crease_tree.h"
#include "engine/geometry/unit_or_self.h"
#include "engine/geometry/vertex_polygon_index.h"
#include "engine/math/scalar.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx::core {

namespace {

#if defined(__SSE2__)
// (q1 - q0) x (q2 - q0) for three positions that each have a next one: each is read as four
// floats, the fourth being the next position's x (ignored). The same products and differences as
// the scalar form, lane by lane.
void CrossOfWholeReads(const Vector3 *positions, const uint32_t *run, Vector3 &out) {
	const __m128 q0 = _mm_loadu_ps(&positions[run[0]].x);
	const __m128 u = _mm_sub_ps(_mm_loadu_ps(&positions[run[1]].x), q0);
	const __m128 v = _mm_sub_ps(_mm_loadu_ps(&positions[run[2]].x), q0);
	// u and v turned to y z x: u * v' - u' * v is the cross product turned to z x y.
	const __m128 u_yzx = _mm_shuffle_ps(u, u, _MM_SHUFFLE(3, 0, 2, 1));
	const __m128 v_yzx = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 2, 1));
	const __m128 zxy = _mm_sub_ps(_mm_mul_ps(u, v_yzx), _mm_mul_ps(u_yzx, v));
	const __m128 xyz = _mm_shuffle_ps(zxy, zxy, _MM_SHUFFLE(3, 0, 2, 1));
	_mm_storel_pi(reinterpret_cast<__m64 *>(&out.x), xyz);
	_mm_store_ss(&out.z, _mm_movehl_ps(xyz, xyz));
}
#endif

} // namespace

bool Geometry::ComputePolygonNormal(bool force) {
	if (Primitive.empty() || Vertex.empty())
		return false;
	if (!force && PrimitiveNormal.count() == Primitive.count())
		return true;
	// Every normal is written below, so an array of the right count is reused as it is.
	if (PrimitiveNormal.count() != Primitive.count() && !PrimitiveNormal.allocate(Primitive.count()))
		return false;
	const Polygon *polygons = Primitive.data();
	const uint32_t *binding = PrimitiveBinding.data();
	const Vector3 *positions = Vertex.data();
	Vector3 *normals = PrimitiveNormal.data();
	uint64_t bindings = PrimitiveBinding.count(), offset = 0;
	uint32_t vertices = Vertex.count(), count = Primitive.count();
	// The cross products of a block, then their normalisation in one pass while the block is
	// still in the cache: the divisions and square roots go four at a time.
	constexpr uint32_t Block = 256;
	// Positions below this one have a next one.
	const uint32_t inner = vertices - 1;
	for (uint32_t first = 0; first < count; first += Block) {
		const uint32_t end = count - first < Block ? count : first + Block;
		for (uint32_t p = first; p < end; offset += polygons[p].Size, ++p) {
			const uint32_t *run = binding + offset;
			// Fewer than three corners or corners past the binding: no plane.
			if (polygons[p].Size < 3 || offset + 3 > bindings) {
				normals[p] = Vector3(0, 0, 0);
				continue;
			}
#if defined(__SSE2__)
			if ((run[0] < inner) & (run[1] < inner) & (run[2] < inner)) {
				CrossOfWholeReads(positions, run, normals[p]);
				continue;
			}
#endif
			// A missing vertex: no plane.
			if ((run[0] >= vertices) | (run[1] >= vertices) | (run[2] >= vertices)) {
				normals[p] = Vector3(0, 0, 0);
				continue;
			}
			const Vector3 &q0 = positions[run[0]];
			normals[p] = (positions[run[1]] - q0).Cross(positions[run[2]] - q0);
		}
		UnitOrSelfEach(normals + first, end - first);
	}
	return true;
}

namespace {

// The cosine that a unit normal's angle to its vertex's mean direction must reach for every pair
// of such normals to be within the crease: half the crease angle less a margin far above float
// rounding. Near 0 and near a half turn the margin no longer covers the rounding of the
// lengths, and 2 (never reached) sends every vertex the pairwise way.
float HalfCreaseLimit(float c) {
	const float crease = math::ACos(c);
	if (!(crease >= 0.05f && crease <= 3.09f))
		return 2.f;
	return math::Cos(crease / 2 - 1e-3f);
}

// Most vertices of a mesh are smooth: all their polygons are within the crease of each other, so
// each corner's sum is the vertex's whole sum. That sum is gathered as a plain smoothing loop
// would, each polygon's normal added into its vertices in polygon order (the lists' order), and
// given to every corner. No pair is tested: for m unit normals whose sum S has the direction u,
// the dot products with u add up to |S| and none exceeds 1, so each is at least |S| - (m - 1),
// and a sum long enough puts every normal within half the crease of u. The vertices this does
// not settle are rough: a normal that is not of unit length, a sum too short, or a polygon that
// uses the vertex twice (its own normal counts once for its corners). Their corners are gathered
// in polygon order, grouped by vertex, for the pairwise walk.
class SmoothVertexNormals {
public:
	bool Run(const Geometry &g, float c, Vector3 *out) {
		const uint32_t vertices = g.Vertex.count(), count = g.Primitive.count();
		const uint32_t bindings = g.PrimitiveBinding.count();
		const Polygon *polygons = g.Primitive.data();
		const uint32_t *binding = g.PrimitiveBinding.data();
		const Vector3 *normals = g.PrimitiveNormal.data();
		// Group numbers live in 31 bits beside the rough flag.
		if (bindings >= Rough)
			return false;
		// A fresh array starts zeroed.
		if (!sums.resize(vertices))
			return false;

		outside = false;
#if defined(__SSE2__)
		flipped_last = _mm_set1_epi32(int32_t((vertices - 1) ^ 0x80000000u));
#endif
		const uint32_t *run = binding;
		for (uint32_t p = 0; p < count; ++p) {
			const Vector3 &n = normals[p];
			const uint32_t size = polygons[p].Size;
			if (!AddToCorners(p, run, size, vertices, n))
				return false;
			if (!IsOfUnitLength(n))
				MarkCorners(run, size, vertices);
			run += size;
		}
		// Counts kept in floats are exact below 2^24; past that many corners they are counted apart.
		const uint32_t *exact = nullptr;
		if (bindings >= ExactFloatCount) {
			if (!counts.resize(vertices))
				return false;
			std::fill(counts.begin(), counts.end(), 0u);
			for (uint32_t i = 0; i < bindings; ++i)
				if (binding[i] < vertices)
					++counts[binding[i]];
			exact = counts.data();
		}

		if (!Settle(c, vertices, exact))
			return false;

		// Every corner names a vertex: the binding alone says where each direction goes, and which
		// corners join their rough vertex's group.
		if (!outside) {
			CopyDirections(polygons, binding, bindings, out);
		} else {
			run = binding;
			for (uint32_t p = 0, first = 0; p < count; ++p) {
				const uint32_t size = polygons[p].Size;
				for (uint32_t k = 0; k < size; ++k) {
					// A corner whose vertex does not exist keeps its polygon's normal.
					if (run[k] >= vertices)
						out[first + k] = UnitOrSelf(normals[p]);
					else
						CopyDirection(p, first + k, sums[run[k]], out);
				}
				run += size;
				first += size;
			}
		}
		// The fill moved each start to the next group's: shift them back.
		for (uint32_t r = groups; r > 0; --r)
			starts[r] = starts[r - 1];
		if (groups)
			starts[0] = 0;
		return true;
	}

	// The rough vertices, each with its corners in polygon order.
	uint32_t GetGroupCount() const { return groups; }
	uint32_t GetCount(uint32_t group) const { return starts[group + 1] - starts[group]; }
	const VertexPolygonIndex::Entry *GetEntries(uint32_t group) const { return corners.data() + starts[group]; }

private:
	static constexpr uint32_t Rough = 0x80000000u;
	static constexpr uint32_t ExactFloatCount = 1u << 24;

	// Per vertex, while summing: the sum of its polygons' normals and its corner count, in the
	// lanes of one 16-byte add. A rough vertex has its x made NaN, which no later sum undoes and
	// which fails the length test. Once settled: its direction, and in w's bits the rough flag with
	// the vertex's group (0 when smooth).
	struct Sum {
		float x = 0, y = 0, z = 0, w = 0;

		uint32_t Tag() const { return std::bit_cast<uint32_t>(w); }
	};

	static bool IsOfUnitLength(const Vector3 &n) { return std::fabs(n.Len2() - 1.f) <= 1e-5f; }

	// Adds polygon p's normal and a count of 1 into each of its corners' vertices. Triangles and
	// quads whose corners are distinct, named vertices take the plain adds; the others skip the
	// missing vertices and mark rough the ones used twice.
	bool AddToCorners(uint32_t p, const uint32_t *run, uint32_t size, uint32_t vertices, const Vector3 &n) {
#if defined(__SSE2__)
		const __m128 add = _mm_setr_ps(n.x, n.y, n.z, 1.f);
		auto add_to = [&](uint32_t v) {
			float *s = &sums[v].x;
			_mm_storeu_ps(s, _mm_add_ps(_mm_loadu_ps(s), add));
		};
		if (size == 4) {
			// Unsigned order as signed order once the top bits are flipped; each corner against
			// the next one and the one after covers all six pairs.
			const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(run));
			const __m128i flip = _mm_set1_epi32(int32_t(0x80000000u));
			const __m128i next = _mm_shuffle_epi32(q, _MM_SHUFFLE(0, 3, 2, 1));
			const __m128i across = _mm_shuffle_epi32(q, _MM_SHUFFLE(1, 0, 3, 2));
			const __m128i odd = _mm_or_si128(_mm_cmpgt_epi32(_mm_xor_si128(q, flip), flipped_last),
			                                 _mm_or_si128(_mm_cmpeq_epi32(q, next), _mm_cmpeq_epi32(q, across)));
			if (!_mm_movemask_epi8(odd)) {
				add_to(run[0]), add_to(run[1]), add_to(run[2]), add_to(run[3]);
				return true;
			}
		}
#else
		auto add_to = [&](uint32_t v) {
			Sum &s = sums[v];
			s.x += n.x, s.y += n.y, s.z += n.z, s.w += 1.f;
		};
#endif
		if (size == 3 && !((run[0] >= vertices) | (run[1] >= vertices) | (run[2] >= vertices) | (run[0] == run[1]) |
		                   (run[0] == run[2]) | (run[1] == run[2]))) {
			add_to(run[0]), add_to(run[1]), add_to(run[2]);
			return true;
		}
		for (uint32_t k = 0; k < size; ++k) {
			if (run[k] < vertices)
				add_to(run[k]);
			else
				outside = true;
		}
		return FlagRepeatedVertices(p, run, size, vertices);
	}

	// Each vertex's direction, and whether its sum is long enough: smooth vertices get tag 0, the
	// others are numbered as groups whose corners start where the earlier groups' end.
	bool Settle(float c, uint32_t vertices, const uint32_t *exact) {
		const float limit = HalfCreaseLimit(c);
		Sum *sum = sums.data();
		uint32_t v = 0;
		groups = 0, listed = 0;
#if defined(__SSE2__)
		const __m128 one = _mm_set1_ps(1.f), half_crease = _mm_set1_ps(limit);
		const __m128 relative = _mm_set1_ps(1.f + 1e-5f), linear = _mm_set1_ps(2e-5f), square = _mm_set1_ps(2e-7f);
		const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
		for (; v + 4 <= vertices; v += 4) {
			float *p = &sum[v].x;
			const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8),
			             d = _mm_loadu_ps(p + 12);
			// The squares gathered per coordinate for the lengths, and the counts from the fourth
			// lanes; each inverse is spread back over its sum, whose fourth lane becomes tag 0.
			const __m128 a2 = _mm_mul_ps(a, a), b2 = _mm_mul_ps(b, b), c2 = _mm_mul_ps(c, c), d2 = _mm_mul_ps(d, d);
			const __m128 xy_ab = _mm_unpacklo_ps(a2, b2), xy_cd = _mm_unpacklo_ps(c2, d2);
			const __m128 zw_ab = _mm_unpackhi_ps(a2, b2), zw_cd = _mm_unpackhi_ps(c2, d2);
			const __m128 length = _mm_sqrt_ps(_mm_add_ps(
			    _mm_add_ps(_mm_movelh_ps(xy_ab, xy_cd), _mm_movehl_ps(xy_cd, xy_ab)), _mm_movelh_ps(zw_ab, zw_cd)));
			const __m128 w = _mm_movehl_ps(_mm_unpackhi_ps(c, d), _mm_unpackhi_ps(a, b));
			const __m128 m = exact ? _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(exact + v))) : w;
			const __m128 inverse = InverseOrOne(length);
			_mm_storeu_ps(p,
			              _mm_and_ps(_mm_mul_ps(a, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(0, 0, 0, 0))), keep));
			_mm_storeu_ps(p + 4,
			              _mm_and_ps(_mm_mul_ps(b, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(1, 1, 1, 1))), keep));
			_mm_storeu_ps(p + 8,
			              _mm_and_ps(_mm_mul_ps(c, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(2, 2, 2, 2))), keep));
			_mm_storeu_ps(p + 12,
			              _mm_and_ps(_mm_mul_ps(d, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(3, 3, 3, 3))), keep));
			const __m128 bound = _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_sub_ps(m, one), half_crease), relative),
			                                _mm_mul_ps(m, _mm_add_ps(linear, _mm_mul_ps(m, square))));
			const int smooth = _mm_movemask_ps(_mm_cmpge_ps(length, bound));
			if (smooth == 0xf)
				continue;
			alignas(16) float corner_counts[4];
			_mm_store_ps(corner_counts, w);
			for (uint32_t k = 0; k < 4; ++k)
				if (!(smooth & (1 << k)) && !AddGroup(sum[v + k], exact ? exact[v + k] : uint32_t(corner_counts[k])))
					return false;
		}
#endif
		for (; v < vertices; ++v) {
			Sum &s = sum[v];
			const Vector3 total(s.x, s.y, s.z);
			const float length = total.Len();
			const uint32_t m = exact ? exact[v] : uint32_t(s.w);
			const Vector3 direction = UnitOrSelf(total);
			s.x = direction.x, s.y = direction.y, s.z = direction.z, s.w = 0.f;
			// Margins for the unit lengths' tolerance and the rounding of the sum, which grows
			// with the square of the corner count. A NaN length (a rough mark) fails.
			const float fm = float(m);
			if (!(length >= (fm - 1.f + limit) * (1.f + 1e-5f) + fm * (2e-5f + fm * 2e-7f)) && !AddGroup(s, m))
				return false;
		}
		if (groups && (!starts.resize(groups + 1) || !corners.resize(listed)))
			return false;
		if (groups)
			starts[groups] = listed;
		return true;
	}

	bool AddGroup(Sum &s, uint32_t m) {
		if (groups + 1 >= starts.count() && !starts.resize(2 * groups + 64))
			return false;
		starts[groups] = listed;
		listed += m;
		s.w = std::bit_cast<float>(Rough | groups++);
		return true;
	}

	// A smooth vertex's direction to corner i of polygon p, or the corner to its rough vertex's group.
	void CopyDirection(uint32_t p, uint32_t i, const Sum &s, Vector3 *out) {
		if (const uint32_t tag = s.Tag(); tag & Rough)
			corners[starts[tag & ~Rough]++] = {p, i};
		else
			out[i] = Vector3(s.x, s.y, s.z);
	}

	// Every corner's direction from its vertex, in corner order: four corners as three 16-byte
	// stores while none of them is rough. The polygon of a rough corner is found by walking the
	// sizes forward.
	void CopyDirections(const Polygon *polygons, const uint32_t *binding, uint32_t bindings, Vector3 *out) {
		const Sum *sum = sums.data();
		uint32_t polygon = 0, first = 0;
		auto copy = [&](uint32_t i) {
			const Sum &s = sum[binding[i]];
			if (s.Tag() & Rough)
				for (; first + polygons[polygon].Size <= i; ++polygon)
					first += polygons[polygon].Size;
			CopyDirection(polygon, i, s, out);
		};
		uint32_t i = 0;
#if defined(__SSE2__)
		for (; i + 4 <= bindings; i += 4) {
			const __m128 a = _mm_loadu_ps(&sum[binding[i]].x), b = _mm_loadu_ps(&sum[binding[i + 1]].x);
			const __m128 c = _mm_loadu_ps(&sum[binding[i + 2]].x), d = _mm_loadu_ps(&sum[binding[i + 3]].x);
			// The rough flag is the sign bit of the fourth lane.
			if (groups && (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(a, b), _mm_or_ps(c, d))) & 8)) {
				copy(i), copy(i + 1), copy(i + 2), copy(i + 3);
				continue;
			}
			const __m128 a2b0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 2, 2));
			const __m128 c2d0 = _mm_shuffle_ps(c, d, _MM_SHUFFLE(0, 0, 2, 2));
			float *to = &out[i].x;
			_mm_storeu_ps(to, _mm_shuffle_ps(a, a2b0, _MM_SHUFFLE(2, 0, 1, 0)));
			_mm_storeu_ps(to + 4, _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 0, 2, 1)));
			_mm_storeu_ps(to + 8, _mm_shuffle_ps(c2d0, d, _MM_SHUFFLE(2, 1, 2, 0)));
		}
#endif
		for (; i < bindings; ++i)
			copy(i);
	}

	// Marks rough the vertices that polygon p uses at more than one corner: pairwise for the
	// usual few corners, through the last polygon seen at each vertex for larger ones.
	bool FlagRepeatedVertices(uint32_t p, const uint32_t *run, uint32_t size, uint32_t vertices) {
		if (size <= 8) {
			MarkRepeated(run, size, vertices);
			return true;
		}
		if (last.count() < sums.count()) {
			if (!last.resize(sums.count()))
				return false;
			std::fill(last.begin(), last.end(), 0u);
		}
		for (uint32_t k = 0; k < size; ++k) {
			if (run[k] >= vertices)
				continue;
			if (last[run[k]] == p + 1)
				Mark(run[k]);
			last[run[k]] = p + 1;
		}
		return true;
	}

	void Mark(uint32_t v) { sums[v].x = std::numeric_limits<float>::quiet_NaN(); }

	void MarkCorners(const uint32_t *run, uint32_t size, uint32_t vertices) {
		for (uint32_t k = 0; k < size; ++k)
			if (run[k] < vertices)
				Mark(run[k]);
	}

	void MarkRepeated(const uint32_t *run, uint32_t size, uint32_t vertices) {
		for (uint32_t a = 0; a + 1 < size; ++a)
			for (uint32_t b = a + 1; b < size; ++b)
				if (run[a] == run[b] && run[a] < vertices)
					Mark(run[a]);
	}

	array<Sum> sums;
	array<uint32_t> counts; // per vertex, for meshes with more corners than floats count exactly
	array<uint32_t> last;   // per vertex: the last polygon with many corners that used it, plus 1
	array<uint32_t> starts;
	array<VertexPolygonIndex::Entry> corners;
	uint32_t groups = 0, listed = 0;
	bool outside = false; // some corner names no vertex
#if defined(__SSE2__)
	__m128i flipped_last; // the last vertex index with its top bit flipped, in each lane
#endif
};

// Sums, for each corner of one vertex, its polygon's normal and the normals of the vertex's
// other polygons within the crease, in list order, with each pair's dot product taken once.
class VertexNormalSums {
public:
	explicit VertexNormalSums(float cos_angle) : c(cos_angle), limit(HalfCreaseLimit(cos_angle)) {}

	void Vertex(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *polygon_normals, Vector3 *out) {
		if (WithinCone(m, entries, polygon_normals, out))
			return;
		if (m <= 64)
			Small(m, entries, polygon_normals, out);
		else
			Large(m, entries, polygon_normals, out);
	}

private:
	// Up to 64 corners: the normals side by side (left unset, unlike Vector3s) and the pairs
	// within the crease as one bit mask per corner.
	void Small(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals, Vector3 *out) {
		float x[64], y[64], z[64];
		uint64_t within[64];
		for (uint32_t a = 0; a < m; ++a) {
			const Vector3 &n = normals[entries[a].polygon];
			x[a] = n.x, y[a] = n.y, z[a] = n.z;
			within[a] = 0;
		}
		for (uint32_t a = 0; a < m; ++a)
			for (uint32_t b = a + 1; b < m; ++b)
				if (entries[a].polygon != entries[b].polygon && x[b] * x[a] + y[b] * y[a] + z[b] * z[a] >= c) {
					within[a] |= uint64_t(1) << b;
					within[b] |= uint64_t(1) << a;
				}
		// A smooth vertex whose polygons are all distinct and all within the crease of each
		// other gives every corner the same sum: taken once, in list order, and normalised once.
		uint64_t all = m == 64 ? ~uint64_t(0) : (uint64_t(1) << m) - 1;
		bool smooth = true;
		for (uint32_t a = 0; a < m && smooth; ++a)
			smooth = within[a] == (all & ~(uint64_t(1) << a));
		if (smooth) {
			Vector3 s;
			for (uint32_t b = 0; b < m; ++b)
				s = s + Vector3(x[b], y[b], z[b]);
			Vector3 unit = UnitOrSelf(s);
			for (uint32_t a = 0; a < m; ++a)
				out[entries[a].corner] = unit;
			return;
		}
		for (uint32_t a = 0; a < m; ++a) {
			Vector3 s(x[a], y[a], z[a]);
			for (uint64_t bits = within[a]; bits; bits &= bits - 1) {
				uint32_t b = uint32_t(__builtin_ctzll(bits));
				s = s + Vector3(x[b], y[b], z[b]);
			}
			out[entries[a].corner] = UnitOrSelf(s);
		}
	}

	// When all the vertex's normals lie in a cone narrower than half the crease angle, every pair
	// is within the crease and each corner's sum is the whole sum (less the extra copies of its
	// own polygon): linear work, where the walks below cost the square of the vertex's valence.
	bool WithinCone(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals, Vector3 *out) {
		Vector3 total;
		for (uint32_t b = 0; b < m; ++b)
			total = total + normals[entries[b].polygon];
		if (!WithinHalfCrease(m, entries, normals, UnitOrSelf(total)))
			return false;
		for (uint32_t a = 0; a < m;) {
			// A polygon's corners at this vertex are next to each other in the list.
			uint32_t polygon = entries[a].polygon, copies = 1;
			while (a + copies < m && entries[a + copies].polygon == polygon)
				++copies;
			const Vector3 &n = normals[polygon];
			Vector3 unit = UnitOrSelf(copies == 1 ? total : total - n * float(copies - 1));
			for (uint32_t k = 0; k < copies; ++k)
				out[entries[a + k].corner] = unit;
			a += copies;
		}
		return true;
	}

	// A vertex shared by many polygons (a pole, the centre of a fan) whose normals spread wider:
	// each corner walks the list, which costs the square of the vertex's valence, or, past 256
	// corners, looks its neighbours up in a tree of the normals.
	void Large(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals, Vector3 *out) {
		if (m > 256 && tree.Build(m, entries, normals, c)) {
			for (uint32_t a = 0; a < m;) {
				// A polygon's corners at this vertex are next to each other in the list.
				uint32_t copies = 1;
				while (a + copies < m && entries[a + copies].polygon == entries[a].polygon)
					++copies;
				for (uint32_t k = 0; k < copies; ++k)
					out[entries[a + k].corner] = UnitOrSelf(tree.Sum(a + k, copies));
				a += copies;
			}
			return;
		}
		for (uint32_t a = 0; a < m; ++a) {
			const Vector3 &nj = normals[entries[a].polygon];
			Vector3 s = nj;
			for (uint32_t b = 0; b < m; ++b)
				if (entries[b].polygon != entries[a].polygon && normals[entries[b].polygon].Dot(nj) >= c)
					s = s + normals[entries[b].polygon];
			out[entries[a].corner] = UnitOrSelf(s);
		}
	}

	// Whether every normal is a unit vector within half the crease angle of the axis, with a
	// margin far above float rounding, so that no pair's dot product can fall below c.
	bool WithinHalfCrease(uint32_t m, const VertexPolygonIndex::Entry *entries, const Vector3 *normals,
	                      const Vector3 &axis) const {
		if (axis.Len2() == 0.f)
			return false;
		for (uint32_t b = 0; b < m; ++b) {
			const Vector3 &n = normals[entries[b].polygon];
			if (!(std::fabs(n.Len2() - 1.f) <= 1e-5f) || !(n.Dot(axis) >= limit))
				return false;
		}
		return true;
	}

	float c, limit;
	CreaseTree tree;
};

} // namespace

bool Geometry::ComputeVertexNormal(float angle, bool force) {
	if (!force && VertexNormal.count() == PrimitiveBinding.count())
		return true;
	if (Primitive.empty() || Vertex.empty() || !ComputePolygonNormal(false))
		return false;
	// Corners are numbered by the sizes; the binding must hold exactly one index per corner (a
	// document may carry another count).
	if (!HasMatchingBinding()) {
		error("The total binding count is wrong. Check that the importer did properly update this flag");
		return false;
	}
	// Every normal is written below, so an array of the right count is reused as it is.
	if (VertexNormal.count() != PrimitiveBinding.count() && !VertexNormal.allocate(PrimitiveBinding.count()))
		return false;
	const float c = math::Cos(angle);
	SmoothVertexNormals smooth;
	if (!smooth.Run(*this, c, VertexNormal.data()))
		return false;
	VertexNormalSums sums(c);
	for (uint32_t r = 0; r < smooth.GetGroupCount(); ++r)
		sums.Vertex(smooth.GetCount(r), smooth.GetEntries(r), PrimitiveNormal.data(), VertexNormal.data());
	return true;
}

void Geometry::ComputeVertexPolygonList(array<VertexPolygonList> &out) const {
	if (Primitive.empty() || Vertex.empty())
		return;
	VertexPolygonIndex index;
	if (!out.allocate(Vertex.count()) || !index.Build(*this))
		return;
	for (VertexPolygonList &entry : out) {
		entry.count = 0;
		entry.capacity = 0;
		entry.polygons = array<uint32_t>();
	}
	for (uint32_t v = 0; v < Vertex.count(); ++v) {
		VertexPolygonList &entry = out[v];
		uint32_t count = index.GetCount(v);
		if (!count || !entry.polygons.allocate(count))
			continue;
		entry.capacity = count;
		// The count is 16 bits wide: a vertex shared by more corners lists the first 65535.
		entry.count = uint16_t(count > UINT16_MAX ? UINT16_MAX : count);
		const VertexPolygonIndex::Entry *entries = index.GetEntries(v);
		for (uint32_t e = 0; e < entry.count; ++e)
			entry.polygons[e] = entries[e].polygon;
	}
}

} // namespace vx::core
