/*
 * Builds the procedural meshes: cube, plane, cone, cylinder, sphere, capsule and heightmap grid.
 * Each generator replaces a null material, checks the counts it takes, and asks a MeshLayout for
 * exactly the vertices, polygons and corners it is about to append. It then writes positions by
 * index, appends the polygons in order and lets Build turn the layout into a new core geometry.
 * The totals passed to Allocate and the loops after it must change together, because Build walks
 * every polygon slot that was allocated. UVs belong to corners, so vertices are shared across
 * texture seams.
 */
#include "engine/plus/plus.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/geometry/geometry.h"
#include "engine/math/scalar.h"
#include "engine/plus/mesh_layout.h"

#include <cstring>

namespace vx {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
constexpr float TwoPi = 6.2831855f;
// A display list takes at most this many corners in one polygon: larger caps become fans.
constexpr int MaxCapCorners = 128;

// Slice k of n around the axis, evaluated in single precision.
float Theta(uint32_t k, uint32_t n) { return float(k) * TwoPi * (1.f / float(n)); }

// A vertex's polygon list counts at most 65535 corners, and a cone's apex or a sphere's pole is
// used by one corner per slice.
constexpr int MaxSlices = 65535;

// The upper limit applies only when the count is named exactly "slices"; rings, subdivisions and
// grid points have just a minimum here and leave the size to Allocate. So 70000 slices are refused
// at once, while 70000 subdivisions pass and fail later on the polygon total.
bool CheckCount(const char *kind, const char *what, int value, int minimum) {
	if (value > MaxSlices && std::strcmp(what, "slices") == 0) {
		error(format("Can't create geometry, the %1 takes at most %2 slices (%3 given)")
		          .arg(kind)
		          .arg(MaxSlices)
		          .arg(value)
		          .c_str());
		return false;
	}
	if (value >= minimum)
		return true;
	error(format("Can't create geometry, the %1 needs at least %2 %3 (%4 given)")
	          .arg(kind)
	          .arg(minimum)
	          .arg(what)
	          .arg(value)
	          .c_str());
	return false;
}

// One polygon of corners, or a fan of triangles from the first corner when there are more
// corners than one polygon may have. uv_of gives the UV of corner k.
template <class CornerOf, class UvOf> void AddCap(MeshLayout &layout, uint32_t n, CornerOf corner_of, UvOf uv_of) {
	if (n <= uint32_t(MaxCapCorners)) {
		layout.BeginPolygon(n);
		for (uint32_t k = 0; k < n; ++k)
			layout.Corner(corner_of(k), uv_of(k));
		return;
	}
	// A fan over n corners has n - 2 triangles: 200 corners give (0, 1, 2) up to (0, 198, 199),
	// which is 198 polygons and 594 corners.
	for (uint32_t k = 1; k + 1 < n; ++k) {
		layout.BeginPolygon(3);
		for (uint32_t c : {0u, k, k + 1})
			layout.Corner(corner_of(c), uv_of(c));
	}
}

// Polygon count and corner count of a cap of n corners.
uint64_t CapPolygons(uint32_t n) { return n <= uint32_t(MaxCapCorners) ? 1 : n - 2; }
// Both cap counts must take the same branch as AddCap for the same n, or the arrays sized from
// them won't match what is appended.
uint64_t CapCorners(uint32_t n) { return n <= uint32_t(MaxCapCorners) ? n : 3ull * (n - 2); }

// The result may point into the fallback string, so it is valid only while that string lives
// unchanged.
const char *MaterialOr(const char *material, const string &fallback) { return material ? material : fallback.text(); }

} // namespace

core::Geometry *Plus::CreateCube(float x_size, float y_size, float z_size, const char *material, const char *name) {
	material = MaterialOr(material, default_material_path);
	MeshLayout layout;
	// Eight shared vertices serve six faces of four corners, hence 24 corners, each with its own
	// UV.
	if (!layout.Allocate("cube", 8, 6, 24, MeshLayout::WithUVs))
		return nullptr;
	float a = x_size / 2, b = y_size / 2, c = z_size / 2;
	const Vector3 corners[8] = {{-a, b, c},  {a, b, c},  {a, b, -c},  {-a, b, -c},
	                            {-a, -b, c}, {a, -b, c}, {a, -b, -c}, {-a, -b, -c}};
	for (uint32_t v = 0; v < 8; ++v)
		layout.Position(v) = corners[v];
	// The faces laid out as a cross on a grid of 4 columns and 3 rows: -Z, +X, +Z and -X side by
	// side in the middle row, +Y above and -Y below the +X face.
	const float t1 = 0.33f, t2 = 0.66f;
	// The corners of each face run counter-clockwise seen from outside; reversing a list would
	// turn that face inward.
	layout.AddPolygon({0, 1, 2, 3}, {{0.5f, 0}, {0.5f, t1}, {0.25f, t1}, {0.25f, 0}});   // +Y
	layout.AddPolygon({3, 2, 6, 7}, {{0, t1}, {0.25f, t1}, {0.25f, t2}, {0, t2}});       // -Z
	layout.AddPolygon({7, 6, 5, 4}, {{0.25f, 1}, {0.25f, t2}, {0.5f, t2}, {0.5f, 1}});   // -Y
	layout.AddPolygon({4, 5, 1, 0}, {{0.75f, t2}, {0.5f, t2}, {0.5f, t1}, {0.75f, t1}}); // +Z
	layout.AddPolygon({2, 1, 5, 6}, {{0.25f, t1}, {0.5f, t1}, {0.5f, t2}, {0.25f, t2}}); // +X
	layout.AddPolygon({0, 3, 7, 4}, {{0.75f, t1}, {1, t1}, {1, t2}, {0.75f, t2}});       // -X
	string text =
	    name ? string(name) : string(format("@gen/cube_%1_%2_%3_%4").arg(x_size).arg(y_size).arg(z_size).arg(material));
	return layout.Build(text.text(), material);
}

core::Geometry *Plus::CreatePlane(float width, float length, int subdivisions, const char *material, const char *name) {
	material = MaterialOr(material, default_material_path);
	if (!CheckCount("plane", "subdivisions", subdivisions, 1))
		return nullptr;
	uint32_t s = uint32_t(subdivisions), n = s + 1;
	MeshLayout layout;
	// The totals are computed in 64 bits so that Allocate sees their true size: 40000 subdivisions
	// need 6.4 billion corners, which would wrap in 32 bits and look acceptable. Once Allocate has
	// agreed, the 32-bit vertex indices below can't overflow.
	if (!layout.Allocate("plane", uint64_t(n) * n, uint64_t(s) * s, 4ull * s * s, MeshLayout::WithUVsAndWhiteRgb))
		return nullptr;
	float dx = (1.f / float(s)) * width, dz = (1.f / float(s)) * length;
	float x = -width / 2;
	// Vertices are stored in runs of n along Z, one run per X step, so point (i, j) is vertex i *
	// n + j. The coordinates grow by repeated addition, which puts the far edges at half the size
	// to within rounding.
	for (uint32_t i = 0; i <= s; ++i, x += dx) {
		float z = -length / 2;
		for (uint32_t j = 0; j <= s; ++j, z += dz)
			layout.Position(i * n + j) = Vector3(x, 0, z);
	}
	for (uint32_t i = 0; i < s; ++i)
		for (uint32_t k = 0; k < s; ++k) {
			// U falls as X grows, while V grows with Z: with two subdivisions the first column
			// spans U from 1 to 0.5 and the second from 0.5 to 0.
			float u0 = 1.f - float(i) / float(s), u1 = 1.f - float(i + 1) / float(s);
			float v0 = float(k) / float(s), v1 = float(k + 1) / float(s);
			layout.AddPolygon({i * n + k, i * n + k + 1, (i + 1) * n + k + 1, (i + 1) * n + k},
			                  {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}});
		}
	string text = name
	                  ? string(name)
	                  : string(format("@gen/plane_%1_%2_%3_%4").arg(width).arg(length).arg(subdivisions).arg(material));
	return layout.Build(text.text(), material);
}

core::Geometry *Plus::CreateCone(float radius, float height, int slices, const char *material, const char *name) {
	material = MaterialOr(material, default_material_path);
	if (!CheckCount("cone", "slices", slices, 3))
		return nullptr;
	uint32_t n = uint32_t(slices);
	MeshLayout layout;
	// The vertices are n on the base circle plus the apex, and the polygons are the base cap plus
	// one triangle per slice.
	if (!layout.Allocate("cone", uint64_t(n) + 1, CapPolygons(n) + n, CapCorners(n) + 3ull * n,
	                     MeshLayout::PositionsOnly))
		return nullptr;
	for (uint32_t k = 0; k < n; ++k)
		layout.Position(k) = Vector3(radius * math::Cos(Theta(k, n)), 0, radius * math::Sin(Theta(k, n)));
	layout.Position(n) = Vector3(0, height, 0);
	// Ascending angles make the base face down, away from the apex. The zero UVs are placeholders
	// that a layout with positions only drops.
	AddCap(
	    layout, n, [](uint32_t k) { return k; }, [](uint32_t) { return Vector2(0, 0); });
	// The remainder closes the circle: with 16 slices the last triangle is (0, 15, 16), where 16
	// is the apex.
	for (uint32_t j = 1; j <= n; ++j)
		layout.AddPolygon({j % n, j - 1, n});
	string text =
	    name ? string(name) : string(format("@gen/cone_%1_%2_%3_%4").arg(radius).arg(height).arg(slices).arg(material));
	return layout.Build(text.text(), material);
}

core::Geometry *Plus::CreateCylinder(float radius, float height, int slices, const char *material, const char *name) {
	material = MaterialOr(material, default_material_path);
	if (!CheckCount("cylinder", "slices", slices, 3))
		return nullptr;
	uint32_t n = uint32_t(slices);
	MeshLayout layout;
	if (!layout.Allocate("cylinder", 2ull * n, 2 * CapPolygons(n) + n, 2 * CapCorners(n) + 4ull * n,
	                     MeshLayout::WithUVs))
		return nullptr;
	// The top circle takes vertices 0 to n - 1 and the bottom circle n to 2n - 1, so a vertex and
	// the one below it differ by n.
	for (uint32_t k = 0; k < n; ++k) {
		float x = radius * math::Cos(Theta(k, n)), z = radius * math::Sin(Theta(k, n));
		layout.Position(k) = Vector3(x, height / 2, z);
		layout.Position(n + k) = Vector3(x, -height / 2, z);
	}
	// The top cap walks the circle backwards so that it faces up; the bottom cap below walks it
	// forwards and faces down.
	AddCap(
	    layout, n, [n](uint32_t k) { return n - 1 - k; },
	    [n](uint32_t k) {
		    // Cosine and sine from -1 to 1 become 0 to 0.5, which places the top cap in one
		    // quarter of the texture. The bottom cap takes the quarter beside it, with U from 0.5
		    // to 1, and the side fills the half with V from 0.5 to 1.
		    return Vector2((math::Cos(Theta(k, n)) + 1) * 0.25f, (math::Sin(Theta(k, n)) + 1) * 0.25f);
	    });
	AddCap(
	    layout, n, [n](uint32_t k) { return n + k; },
	    [n](uint32_t k) {
		    return Vector2(0.75f + 0.25f * math::Cos(Theta(k, n)), (math::Sin(Theta(k, n)) + 1) * 0.25f);
	    });
	for (uint32_t j = 1; j <= n; ++j) {
		// U uses j without the remainder, so the last quad ends at 1 although its vertices wrap to
		// the first ones. Taking the wrapped index here would squeeze the whole texture backwards
		// into that quad.
		float u0 = float(j - 1) / float(n), u1 = float(j) / float(n);
		layout.AddPolygon({j - 1, j % n, n + j % n, n + j - 1}, {{u0, 0.5f}, {u1, 0.5f}, {u1, 1}, {u0, 1}});
	}
	string text = name ? string(name)
	                   : string(format("@gen/cylinder_%1_%2_%3_%4").arg(radius).arg(height).arg(slices).arg(material));
	return layout.Build(text.text(), material);
}

core::Geometry *Plus::CreateSphere(float radius, int rings, int slices, const char *material, const char *name) {
	material = MaterialOr(material, default_material_path);
	if (!CheckCount("sphere", "slices", slices, 3) || !CheckCount("sphere", "rings", rings, 0))
		return nullptr;
	uint32_t n = uint32_t(slices), R = uint32_t(rings);
	uint64_t bands = uint64_t(R) * n;
	MeshLayout layout;
	// There are rings + 1 circles of vertices between two poles, so zero rings still gives one
	// circle and two pole fans. With 6 rings and 16 slices this makes 114 vertices, 128 polygons
	// and 480 corners.
	if (!layout.Allocate("sphere", uint64_t(n) * (R + 1) + 2, uint64_t(n) * (R + 2), 6ull * n + 4 * bands,
	                     MeshLayout::WithUVs))
		return nullptr;
	uint32_t last = 1 + n * (R + 1);
	// Index 0 is the upper pole, hence the offset of 1. The remainder lets callers pass k + 1 on
	// the last slice and get the first vertex of the circle.
	auto ring = [n](uint32_t j, uint32_t k) { return 1 + j * n + k % n; };
	layout.Position(0) = Vector3(0, radius, 0);
	for (uint32_t j = 0; j <= R; ++j) {
		// The angle from the upper pole leaves out both ends, which the pole vertices cover: 6
		// rings give circles from 22.5 to 157.5 degrees in steps of 22.5.
		float phi = float(j + 1) * (1.f / float(R + 2)) * Pi;
		float sin_phi = math::Sin(phi), cos_phi = math::Cos(phi);
		for (uint32_t k = 0; k < n; ++k)
			layout.Position(ring(j, k)) = Vector3(radius * sin_phi * math::Cos(Theta(k, n)), radius * cos_phi,
			                                      radius * sin_phi * math::Sin(Theta(k, n)));
	}
	layout.Position(last) = Vector3(0, -radius, 0);
	const float band = 1.f / float(R + 2), fn = float(n);
	// U runs from pole to pole and V around the axis. Each triangle gives the shared pole the V of
	// the middle of its slice, so the texture isn't skewed to one side there.
	for (uint32_t k = 0; k < n; ++k)
		layout.AddPolygon({0, ring(0, k + 1), ring(0, k)},
		                  {{0, (float(k) + 0.5f) / fn}, {band, float(k + 1) / fn}, {band, float(k) / fn}});
	for (uint32_t j = 0; j < R; ++j)
		for (uint32_t k = 0; k < n; ++k) {
			float u0 = float(j + 1) / float(R + 2), u1 = float(j + 2) / float(R + 2);
			float v0 = float(k) / fn, v1 = float(k + 1) / fn;
			layout.AddPolygon({ring(j, k), ring(j, k + 1), ring(j + 1, k + 1), ring(j + 1, k)},
			                  {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}});
		}
	// The fan at the lower pole lists its circle in the opposite direction to the upper fan, which
	// keeps both facing outward.
	for (uint32_t k = 0; k < n; ++k)
		layout.AddPolygon({ring(R, k), ring(R, k + 1), last},
		                  {{1 - band, float(k) / fn}, {1 - band, float(k + 1) / fn}, {1, (float(k) + 0.5f) / fn}});
	string text = name ? string(name)
	                   : string(format("@gen/sphere_%1_%2_%3_%4").arg(radius).arg(rings).arg(slices).arg(material));
	return layout.Build(text.text(), material);
}

core::Geometry *Plus::CreateCapsule(float radius, float height, int rings, int slices, const char *material,
                                    const char *name) {
	material = MaterialOr(material, default_material_path);
	if (!CheckCount("capsule", "slices", slices, 3) || !CheckCount("capsule", "rings", rings, 0))
		return nullptr;
	uint32_t n = uint32_t(slices), R = uint32_t(rings);
	uint64_t d = uint64_t(n) * (R + 1);
	MeshLayout layout;
	// Each half holds d vertices plus a pole. The polygons are two pole fans, the bands of both
	// halves and one joining band: 6 rings and 16 slices give 226 vertices, 240 polygons and 928
	// corners.
	if (!layout.Allocate("capsule", 2 * d + 2, uint64_t(n) * (2ull * R + 3), 6ull * n + 8ull * R * n + 4ull * n,
	                     MeshLayout::PositionsOnly))
		return nullptr;
	// The height includes both round ends. A radius of 0.5 and a height of 2 leave a straight part
	// of 1 and poles at X = -1 and 1; a height below twice the radius counts as no straight part.
	float straight = height - 2 * radius;
	float v = (straight > 0 ? straight : 0) / 2;
	auto a = [n](uint32_t j, uint32_t k) { return 1 + j * n + k % n; };
	// Both halves number their circles from their own pole towards the middle, and this half's
	// vertices start after the first pole and the d vertices of the other half.
	auto b = [n, d](uint32_t j, uint32_t k) { return uint32_t(d) + 1 + j * n + k % n; };
	layout.Position(0) = Vector3(-(radius + v), 0, 0);
	for (uint32_t j = 0; j <= R; ++j) {
		// The halves divide their quarter turn differently. With 6 rings the first half's last
		// circle stands at 78.75 degrees from its pole, while the second half's reaches 90 degrees
		// and the full radius.
		float first_phi = float(j + 1) * (1.f / float(R + 2)) * Pi / 2;
		float second_phi = float(j + 1) * (1.f / float(R + 1)) * Pi / 2;
		for (uint32_t k = 0; k < n; ++k) {
			float c = math::Cos(Theta(k, n)), s = math::Sin(Theta(k, n));
			float r1 = radius * math::Sin(first_phi), r2 = radius * math::Sin(second_phi);
			layout.Position(a(j, k)) = Vector3(-(radius * math::Cos(first_phi) + v), r1 * c, r1 * s);
			layout.Position(b(j, k)) = Vector3(radius * math::Cos(second_phi) + v, r2 * c, r2 * s);
		}
	}
	uint32_t pole = uint32_t(2 * d + 1);
	layout.Position(pole) = Vector3(radius + v, 0, 0);
	for (uint32_t k = 0; k < n; ++k)
		layout.AddPolygon({0, a(0, k + 1), a(0, k)});
	for (uint32_t j = 0; j < R; ++j)
		for (uint32_t k = 0; k < n; ++k)
			layout.AddPolygon({a(j, k), a(j, k + 1), a(j + 1, k + 1), a(j + 1, k)});
	// Circle R is the innermost of each half, so this one band spans the straight part.
	for (uint32_t k = 0; k < n; ++k)
		layout.AddPolygon({a(R, k), a(R, k + 1), b(R, k + 1), b(R, k)});
	// Circle numbers grow towards negative X in this half, so the corner order is the reverse of
	// the first half's to keep the quads facing outward.
	for (uint32_t j = 0; j < R; ++j)
		for (uint32_t k = 0; k < n; ++k)
			layout.AddPolygon({b(j, k), b(j + 1, k), b(j + 1, k + 1), b(j, k + 1)});
	for (uint32_t k = 0; k < n; ++k)
		layout.AddPolygon({b(0, k), b(0, k + 1), pole});
	string text =
	    name ? string(name)
	         : string(
	               format("@gen/capsule_%1_%2_%3_%4_%5").arg(radius).arg(height).arg(rings).arg(slices).arg(material));
	return layout.Build(text.text(), material);
}

core::Geometry *Plus::CreateGeometryFromHeightmap(int width, int height, const array<float> &heights, float scale,
                                                  const char *material, const char *name) {
	material = MaterialOr(material, default_material_path);
	// The product is taken in 64 bits so that large sizes can't wrap to a matching count. Two
	// negative sizes can still match, as -2 and -3 do with 6 heights, so the minimum check below
	// is needed before the conversion to unsigned.
	if (int64_t(width) * int64_t(height) != int64_t(heights.count())) {
		debug(format("Can't create geometry, heightmap size (%1) differs from width(%2) * height(%3)")
		          .arg(heights.count())
		          .arg(width)
		          .arg(height)
		          .c_str());
		return nullptr;
	}
	if (!CheckCount("heightmap", "points across", width, 1) || !CheckCount("heightmap", "points along", height, 1))
		return nullptr;
	uint32_t W = uint32_t(width), H = uint32_t(height);
	// A grid of one row or column gives zero quads and becomes a geometry of vertices alone.
	uint64_t quads = uint64_t(W - 1) * (H - 1);
	MeshLayout layout;
	if (!layout.Allocate("heightmap", uint64_t(W) * H, quads, 4 * quads, MeshLayout::WithUVsAndWhiteRgb))
		return nullptr;
	// Vertices run along the height first and the input values along the width first: in a grid of
	// 3 by 2, point (1, 0) is vertex 2 but reads heights[1]. Positions divide by the point count,
	// not the number of gaps, so 4 points across end at 0.75 of the scale.
	for (uint32_t i = 0; i < W; ++i)
		for (uint32_t k = 0; k < H; ++k)
			layout.Position(i * H + k) =
			    Vector3((float(i) / float(W)) * scale, float(k) * (1.f / float(H)) * scale, heights[i + k * W]);
	for (uint32_t i = 0; i + 1 < W; ++i)
		for (uint32_t k = 0; k + 1 < H; ++k) {
			float u0 = 1.f - float(i) / float(W), u1 = 1.f - float(i + 1) / float(W);
			float v0 = float(k) / float(H), v1 = float(k + 1) / float(H);
			layout.AddPolygon({i * H + k, i * H + k + 1, (i + 1) * H + k + 1, (i + 1) * H + k},
			                  {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}});
		}
	string text = name ? string(name) : string(format("@gen/geo_heightmap_%1_%2_%3").arg(width).arg(height).arg(scale));
	return layout.Build(text.text(), material);
}

} // namespace vx
