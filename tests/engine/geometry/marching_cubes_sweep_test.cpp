// The sweep against the cube-by-cube walk it replaces, kept here as first written: every cube, its
// corners carried as running sums of the scale, three welds per triangle into a weld that returns
// the first recorded point within 1e-5 whose coordinates truncate to the same integers, then the
// normals from four trilinear samples. Vertices, indices and normals must agree bit for bit.
#include "engine/geometry/iso_surface.h"
#include "engine/geometry/marching_cubes_sweep.h"
#include "engine/geometry/marching_cubes_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

namespace vx::core {
namespace {

struct Mesh {
	std::vector<Vector3> vertices, normals;
	std::vector<uint32_t> indices;
};

class WalkModel {
public:
	void Polygonise(uint32_t width, uint32_t height, uint32_t depth, const float *field, float isolevel,
	                const Vector3 &scale) {
		using namespace marching_cubes;
		const uint64_t nx = uint64_t(width) + 2, nxz = nx * (uint64_t(depth) + 2);
		uint64_t offset[8];
		for (int c = 0; c < 8; ++c)
			offset[c] = kCorner[c][0] + nx * kCorner[c][2] + nxz * kCorner[c][1];
		Vector3 p[8];
		for (int c = 0; c < 8; ++c)
			p[c] = Vector3(kCorner[c][0] * scale.x, kCorner[c][1] * scale.y, kCorner[c][2] * scale.z);
		const auto shift = [&p](float dx, float dy, float dz) {
			for (Vector3 &q : p)
				q = Vector3(q.x + dx, q.y + dy, q.z + dz);
		};
		for (uint32_t y = 0; y < height; ++y) {
			for (uint32_t z = 0; z < depth; ++z) {
				const float *row = field + nx * z + nxz * y;
				for (uint32_t x = 0; x < width; ++x) {
					float val[8];
					unsigned cube = 0;
					for (int c = 0; c < 8; ++c) {
						val[c] = row[x + offset[c]];
						if (isolevel > val[c])
							cube |= 1u << c;
					}
					Vector3 points[12];
					for (int e = 0; e < 12; ++e) {
						if (!(kEdgeTable.mask[cube] & (1u << e)))
							continue;
						const int a = kEdgeCorners[e][0], b = kEdgeCorners[e][1];
						const float delta = val[b] - val[a];
						const float t = (delta != 0.f && !std::isnan(delta)) ? (isolevel - val[a]) / delta : 0.f;
						points[e] = Vector3(p[a].x + t * (p[b].x - p[a].x), p[a].y + t * (p[b].y - p[a].y),
						                    p[a].z + t * (p[b].z - p[a].z));
					}
					for (int i = 0; kTriangleTable[cube][i] != -1; ++i)
						mesh.indices.push_back(Weld(points[kTriangleTable[cube][i]]));
					shift(scale.x, 0.f, 0.f);
				}
				shift(-float(width) * scale.x, 0.f, scale.z);
			}
			shift(0.f, scale.y, -float(depth) * scale.z);
		}
		Normals(width, height, depth, field, scale);
	}

	Mesh mesh;

private:
	static int64_t Truncated(float v) { return std::fabs(v) < 9.2e18f ? int64_t(v) : 0; }
	using Key = std::tuple<int64_t, int64_t, int64_t>;

	uint32_t Weld(const Vector3 &p) {
		std::vector<uint32_t> &same = cells[Key(Truncated(p.x), Truncated(p.y), Truncated(p.z))];
		for (uint32_t index : same) {
			const Vector3 &v = mesh.vertices[index];
			if (std::fabs(v.x - p.x) < 1e-5f && std::fabs(v.y - p.y) < 1e-5f && std::fabs(v.z - p.z) < 1e-5f)
				return index;
		}
		mesh.vertices.push_back(p);
		same.push_back(uint32_t(mesh.vertices.size() - 1));
		return uint32_t(mesh.vertices.size() - 1);
	}

	void Normals(uint32_t width, uint32_t height, uint32_t depth, const float *field, const Vector3 &scale) {
		mesh.normals.resize(mesh.vertices.size(), Vector3(0, 0, 0));
		if (scale.x == 0.f || scale.y == 0.f || scale.z == 0.f)
			return;
		const uint64_t nx = uint64_t(width) + 2, ny = uint64_t(height) + 2, nz = uint64_t(depth) + 2;
		const auto split = [](float v, uint64_t samples, uint64_t &base, float &fraction) {
			const float top = float(samples - 1);
			if (!(v > 0.f))
				v = 0.f;
			if (v > top)
				v = top;
			base = uint64_t(v);
			fraction = v - float(base);
		};
		const auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
		const auto sample = [&](float x, float y, float z) {
			uint64_t bx, by, bz;
			float fx, fy, fz;
			split(x, nx, bx, fx);
			split(y, ny, by, fy);
			split(z, nz, bz, fz);
			const auto at = [&](uint64_t i, uint64_t j, uint64_t k) { return field[i + nx * k + nx * nz * j]; };
			const uint64_t x1 = std::min(bx + 1, nx - 1), y1 = std::min(by + 1, ny - 1), z1 = std::min(bz + 1, nz - 1);
			const float a = lerp(at(bx, by, bz), at(x1, by, bz), fx), b = lerp(at(bx, by, z1), at(x1, by, z1), fx);
			const float c = lerp(at(bx, y1, bz), at(x1, y1, bz), fx), d = lerp(at(bx, y1, z1), at(x1, y1, z1), fx);
			return lerp(lerp(a, b, fz), lerp(c, d, fz), fy);
		};
		for (size_t i = 0; i < mesh.vertices.size(); ++i) {
			const Vector3 &p = mesh.vertices[i];
			const float gx = p.x / scale.x, gy = p.y / scale.y, gz = p.z / scale.z;
			const float f = sample(gx, gy, gz);
			Vector3 n(f - sample(gx + 0.9f, gy, gz), f - sample(gx, gy + 0.9f, gz), f - sample(gx, gy, gz + 0.9f));
			const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
			if (length != 0.f)
				n = Vector3(n.x / length, n.y / length, n.z / length);
			mesh.normals[i] = n;
		}
	}

	std::map<Key, std::vector<uint32_t>> cells;
};

struct Field {
	uint32_t w, h, d;
	std::vector<float> samples;
};

Field MakeField(uint32_t w, uint32_t h, uint32_t d, const std::function<float(uint32_t, uint32_t, uint32_t)> &value) {
	Field field{w, h, d, {}};
	for (uint32_t y = 0; y < h + 2; ++y)
		for (uint32_t z = 0; z < d + 2; ++z)
			for (uint32_t x = 0; x < w + 2; ++x)
				field.samples.push_back(value(x, y, z));
	return field;
}

Field Sphere(uint32_t w, uint32_t h, uint32_t d, float radius) {
	const float cx = float(w) / 2, cy = float(h) / 2, cz = float(d) / 2;
	return MakeField(w, h, d, [=](uint32_t x, uint32_t y, uint32_t z) {
		return radius - std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz));
	});
}

// Samples from a small generator: uniform in [-1, 1], or from a few values (the iso level among
// them, so points sit on grid corners where several edges meet), or with odd floats mixed in.
Field Noise(uint32_t w, uint32_t h, uint32_t d, uint32_t seed, int kind) {
	uint32_t state = seed * 2654435761u + 1;
	return MakeField(w, h, d, [&state, kind](uint32_t, uint32_t, uint32_t) {
		state = state * 1664525u + 1013904223u;
		const float unit = float(state >> 8) / float(1 << 24) * 2 - 1;
		if (kind == 1)
			return float(int(state >> 29) % 3 - 1) * 0.5f; // -0.5, 0, 0.5
		if (kind == 2 && (state >> 24) < 12) {
			const float odd[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, 3e38f, -3e38f, 0.f};
			return odd[(state >> 24) % 6];
		}
		return unit;
	});
}

bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

void ExpectSame(const IsoSurface &surface, const Mesh &model, const char *what) {
	ASSERT_EQ(surface.vertices.size(), model.vertices.size()) << what;
	ASSERT_EQ(surface.indices.size(), model.indices.size()) << what;
	ASSERT_EQ(surface.normals.size(), model.normals.size()) << what;
	for (uint32_t i = 0; i < surface.vertices.size(); ++i) {
		const Vector3 &a = surface.vertices[i], &b = model.vertices[i];
		ASSERT_TRUE(Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z)) << what << " vertex " << i;
		const Vector3 &m = surface.normals[i], &n = model.normals[i];
		ASSERT_TRUE(Same(m.x, n.x) && Same(m.y, n.y) && Same(m.z, n.z)) << what << " normal " << i;
	}
	for (uint32_t i = 0; i < surface.indices.size(); ++i)
		ASSERT_EQ(surface.indices[i], model.indices[i]) << what << " index " << i;
}

// Polygonises the fields in turn on one surface and on one model, comparing after each.
void ExpectAsTheWalk(const std::vector<const Field *> &fields, float isolevel, const Vector3 &scale, const char *what) {
	IsoSurface surface;
	WalkModel model;
	for (const Field *field : fields) {
		PolygoniseIsoSurface(field->w, field->h, field->d, field->samples.data(), isolevel, surface, scale);
		model.Polygonise(field->w, field->h, field->d, field->samples.data(), isolevel, scale);
		ExpectSame(surface, model.mesh, what);
		if (::testing::Test::HasFatalFailure())
			return;
	}
}

const Vector3 kScales[] = {Vector3(1, 1, 1),
                           Vector3(1.f / 32, 1.f / 32, 1.f / 32),
                           Vector3(0.05f, 0.05f, 0.05f),
                           Vector3(3, 0.5f, 7),
                           Vector3(0.1f, 0.3f, 1.7f),
                           Vector3(-1, 1, 1),
                           Vector3(1, 0, 1),
                           Vector3(2e-6f, 2e-6f, 2e-6f),
                           Vector3(1e30f, 1, 1),
                           Vector3(std::numeric_limits<float>::quiet_NaN(), 1, 1),
                           Vector3(1e4f, 1e4f, 1e4f)};

TEST(MarchingCubesSweep, GivesTheWalksVerticesIndicesAndNormalsOnSpheres) {
	// Rows shorter and longer than a 64-cube word, ending on and past its bounds.
	const Field fields[] = {Sphere(8, 8, 8, 3.3f),  Sphere(20, 20, 20, 7.3f), Sphere(64, 5, 6, 2.6f),
	                        Sphere(65, 4, 3, 2.1f), Sphere(130, 3, 4, 1.9f),  Sphere(3, 9, 70, 4.f)};
	for (const Vector3 &scale : kScales)
		for (const Field &field : fields) {
			ExpectAsTheWalk({&field}, 0, scale, "sphere");
			ASSERT_FALSE(HasFatalFailure()) << field.w << "x" << field.h << "x" << field.d << " scale " << scale.x;
		}
}

TEST(MarchingCubesSweep, GivesTheWalksResultOnNoiseAndOnSamplesAtTheIsoLevel) {
	for (const Vector3 &scale : kScales)
		for (int kind = 0; kind < 3; ++kind)
			for (uint32_t seed = 0; seed < 6; ++seed) {
				const uint32_t w = 1 + seed * 13 % 9, h = 1 + seed * 7 % 5, d = 1 + seed * 5 % 7;
				const Field field = Noise(w, h, d, seed + 17 * kind, kind);
				// Kind 1 puts a third of the samples at 0: points on corners, met by up to six edges.
				for (const float isolevel : {0.f, 0.25f, -0.5f}) {
					ExpectAsTheWalk({&field}, isolevel, scale, "noise");
					ASSERT_FALSE(HasFatalFailure())
					    << "kind " << kind << " seed " << seed << " scale " << scale.x << " level " << isolevel;
				}
			}
}

// The two directions of one edge may give points on either side of a whole number, closer than
// the weld distance: the weld keeps them apart, as they truncate differently. With a spacing of 0.75
// the edge from 0.75 to 1.5 holds 1, and from -1 to 2.00000048 one direction gives 1 and the other
// 0.99999994 (the edge from 1.5 to 2.25 does the same about 2). One raised sample, or a pair of them,
// inside the field makes every edge through it cross there, along x, y and z, walked both ways.
TEST(MarchingCubesSweep, KeepsApartPointsOfOneEdgeOnEitherSideOfAWholeNumber) {
	struct Case {
		float low, high;
		uint32_t x, y, z;
		bool pair; // the sample after it along x raised too
	};
	const Case cases[] = {{-1.f, 2.00000048f, 2, 2, 2, false},
	                      {-1.f, 2.00000048f, 3, 2, 3, false},
	                      {-3.f, 6.00000048f, 2, 3, 2, false},
	                      {2.00000048f, -1.f, 2, 2, 2, false},
	                      {-1.f, 2.00000048f, 2, 2, 3, true}};
	const Vector3 scale(0.75f, 0.75f, 0.75f);
	for (const Case &c : cases) {
		const Field field = MakeField(4, 4, 4, [&c](uint32_t x, uint32_t y, uint32_t z) {
			const bool raised = y == c.y && z == c.z && (x == c.x || (c.pair && x == c.x + 1));
			return raised ? c.high : c.low;
		});
		ExpectAsTheWalk({&field}, 0, scale, "whole number");
		ASSERT_FALSE(HasFatalFailure()) << c.low << " " << c.high << " at " << c.x << "," << c.y << "," << c.z;
	}
}

TEST(MarchingCubesSweep, RunsAgainWithoutClearingAsTheWalkDoes) {
	const Field big = Sphere(12, 12, 12, 4.6f), small = Sphere(5, 6, 7, 2.2f), same = Sphere(12, 12, 12, 4.6f);
	const Field noise = Noise(7, 6, 5, 3, 1);
	for (const Vector3 &scale : {Vector3(1, 1, 1), Vector3(0.25f, 0.5f, 2), Vector3(0.05f, 0.05f, 0.05f)}) {
		ExpectAsTheWalk({&big, &same}, 0, scale, "twice");
		ExpectAsTheWalk({&big, &small, &noise, &big}, 0, scale, "mixed");
		ExpectAsTheWalk({&noise, &noise}, 0, scale, "noise twice");
	}
	// Cleared in between, keeping the storage: nothing of the first run is welded to.
	IsoSurface surface;
	PolygoniseIsoSurface(12, 12, 12, big.samples.data(), 0, surface);
	surface.Clear(false);
	PolygoniseIsoSurface(5, 6, 7, small.samples.data(), 0, surface);
	WalkModel model;
	model.Polygonise(5, 6, 7, small.samples.data(), 0, Vector3(1, 1, 1));
	ExpectSame(surface, model.mesh, "after Clear");
	// Vertices the sweep left to the weld to index are found by the next query.
	for (uint32_t i = 0; i < surface.vertices.size(); ++i)
		ASSERT_EQ(surface.AddVertex(surface.vertices[i]), i);
}

// Vertices kept from a larger field clamp to the smaller field's last samples, up to its very last
// one; the samples sit in a block of exactly their size, so a read past it is caught.
TEST(MarchingCubesSweep, NormalsOfKeptVerticesReadOnlyTheSmallerFieldsSamples) {
	const Field big = Sphere(20, 20, 20, 9.3f);
	for (const Field &small : {Sphere(3, 3, 3, 1.2f), Sphere(1, 1, 1, 0.4f), Noise(2, 3, 4, 9, 2)}) {
		const std::vector<float> exact(small.samples); // a copy holds no spare capacity
		IsoSurface surface;
		WalkModel model;
		for (const Field *field : {&big, &small}) {
			const float *samples = field == &big ? big.samples.data() : exact.data();
			PolygoniseIsoSurface(field->w, field->h, field->d, samples, 0, surface);
			model.Polygonise(field->w, field->h, field->d, samples, 0, Vector3(1, 1, 1));
			ExpectSame(surface, model.mesh, "kept vertices");
			ASSERT_FALSE(HasFatalFailure()) << small.w << "x" << small.h << "x" << small.d;
		}
	}
}

// Large fields have their normals made by the sweep, a layer at a time; here on small ones, from a
// surface that started empty, against the walk's normals made after it.
TEST(MarchingCubesSweep, MakesTheWalksNormalsLayerByLayer) {
	const Field fields[] = {Sphere(8, 8, 8, 3.3f), Sphere(20, 20, 20, 7.3f), Sphere(65, 4, 3, 2.1f),
	                        Noise(9, 5, 4, 36, 2), Noise(7, 6, 5, 3, 1),     Noise(6, 7, 8, 5, 0)};
	for (const Vector3 &scale : kScales)
		for (const Field &field : fields) {
			for (const bool cleared : {false, true}) {
				IsoSurface surface;
				if (cleared) { // an earlier larger run's normals stay beyond the vertices until replaced
					PolygoniseIsoSurface(20, 20, 20, fields[1].samples.data(), 0, surface, scale);
					surface.Clear(false);
				}
				bool made = false;
				if (!MarchingCubesSweep::Run(field.w, field.h, field.d, field.samples.data(), 0, surface, scale, &made))
					continue;
				EXPECT_TRUE(made);
				WalkModel model;
				model.Polygonise(field.w, field.h, field.d, field.samples.data(), 0, scale);
				ExpectSame(surface, model.mesh, "normals in the sweep");
				ASSERT_FALSE(HasFatalFailure())
				    << field.w << "x" << field.h << "x" << field.d << " scale " << scale.x << " cleared " << cleared;
			}
		}
	// A surface holding vertices already keeps the normals to the step after the sweep.
	const Field &field = fields[0];
	IsoSurface surface;
	PolygoniseIsoSurface(field.w, field.h, field.d, field.samples.data(), 0, surface);
	bool made = true;
	ASSERT_TRUE(
	    MarchingCubesSweep::Run(field.w, field.h, field.d, field.samples.data(), 0, surface, Vector3(1, 1, 1), &made));
	EXPECT_FALSE(made);
}

TEST(MarchingCubesSweep, TakesTheGridsTheWalkMakesAndLeavesTheOthers) {
	const Field field = Sphere(10, 10, 10, 3.7f);
	struct Case {
		Vector3 scale;
		bool swept;
	};
	const Case cases[] = {
	    {Vector3(1, 1, 1), true},         {Vector3(1.f / 64, 0.5f, 8), true},
	    {Vector3(-1, 1, 1), false},       {Vector3(1, 0, 1), false},
	    {Vector3(1, 1, INFINITY), false}, {Vector3(std::numeric_limits<float>::quiet_NaN(), 1, 1), false}};
	for (const Case &c : cases) {
		IsoSurface surface;
		EXPECT_EQ(MarchingCubesSweep::Run(10, 10, 10, field.samples.data(), 0, surface, c.scale), c.swept)
		    << c.scale.x << " " << c.scale.y << " " << c.scale.z;
		if (!c.swept) {
			EXPECT_TRUE(surface.vertices.empty());
			EXPECT_TRUE(surface.indices.empty());
		}
	}
}

} // namespace
} // namespace vx::core
