#pragma once

// Core geometries for navigation tests, built from boxes and flat quads, and a look at what a
// navigation mesh covers.

#include "engine/geometry/geometry.h"
#include "engine/math/vector3.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_mesh_triangles.h"
#include "engine/navigation/navigation_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace vx::test {

// Polygons of any size over a shared vertex list.
struct PolygonSoup {
	std::vector<Vector3> vertices;
	std::vector<std::vector<uint32_t>> polygons;

	void Add(std::initializer_list<Vector3> corners) {
		std::vector<uint32_t> polygon;
		for (const Vector3 &corner : corners) {
			polygon.push_back(uint32_t(vertices.size()));
			vertices.push_back(corner);
		}
		polygons.push_back(polygon);
	}
	// A level quad at height y whose polygon normal (first edges crossed) points up.
	void AddFloor(float x0, float z0, float x1, float z1, float y = 0) {
		Add({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
	}
	// The same quad facing down.
	void AddCeiling(float x0, float z0, float x1, float z1, float y) {
		Add({{x1, y, z0}, {x1, y, z1}, {x0, y, z1}, {x0, y, z0}});
	}
	// A closed box, every face pointing out.
	void AddBox(const Vector3 &mn, const Vector3 &mx) {
		AddFloor(mn.x, mn.z, mx.x, mx.z, mx.y);
		AddCeiling(mn.x, mn.z, mx.x, mx.z, mn.y);
		Add({{mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z}, {mx.x, mn.y, mx.z}});
		Add({{mn.x, mn.y, mx.z}, {mn.x, mx.y, mx.z}, {mn.x, mx.y, mn.z}, {mn.x, mn.y, mn.z}});
		Add({{mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}, {mx.x, mx.y, mx.z}, {mn.x, mx.y, mx.z}});
		Add({{mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mn.y, mn.z}, {mn.x, mn.y, mn.z}});
	}

	shared_ptr<core::Geometry> Build() const {
		shared_ptr<core::Geometry> geometry(new core::Geometry);
		geometry->AllocateVertex(uint32_t(vertices.size()));
		for (uint32_t i = 0; i < vertices.size(); ++i)
			geometry->SetVertex(i, vertices[i]);
		geometry->AllocatePolygon(uint32_t(polygons.size()));
		for (uint32_t p = 0; p < polygons.size(); ++p)
			geometry->SetPolygon(p, int(polygons[p].size()), 0);
		geometry->AllocatePolygonBinding();
		for (uint32_t p = 0; p < polygons.size(); ++p)
			geometry->SetPolygonBinding(p, uint32_t(polygons[p].size()), polygons[p].data());
		return geometry;
	}
};

// The floor plan of the main road: a 20 x 20 floor at y = 0 around the origin and a closed wall
// from x = -10 to 4, z = -0.5 to 0.5, 2 high.
inline PolygonSoup FloorPlan() {
	PolygonSoup soup;
	soup.AddFloor(-10, -10, 10, 10);
	soup.AddBox({-10, 0, -0.5f}, {4, 2, 0.5f});
	return soup;
}

// The detail triangles of a layer's ground polygons, three corners each.
inline std::vector<Vector3> MeshTriangles(const dtNavMesh &mesh) {
	std::vector<Vector3> corners;
	core::ForEachGroundTriangle(mesh, [&](const Vector3 &a, const Vector3 &b, const Vector3 &c) {
		corners.insert(corners.end(), {a, b, c});
	});
	return corners;
}

// Whether a walkable triangle lies over the point (x, z).
inline bool Covers(const dtNavMesh &mesh, float x, float z) {
	std::vector<Vector3> corners = MeshTriangles(mesh);
	for (size_t i = 0; i + 2 < corners.size(); i += 3) {
		const Vector3 &a = corners[i], &b = corners[i + 1], &c = corners[i + 2];
		auto side = [&](const Vector3 &p, const Vector3 &q) {
			return (q.x - p.x) * (z - p.z) - (q.z - p.z) * (x - p.x);
		};
		const float d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
		if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0))
			return true;
	}
	return false;
}

// The largest x any walkable corner reaches.
inline float MaxX(const dtNavMesh &mesh) {
	float x = -INFINITY;
	for (const Vector3 &corner : MeshTriangles(mesh))
		x = std::max(x, corner.x);
	return x;
}

// The points where the path turns by more than a degree.
inline std::vector<Vector3> Corners(const core::NavigationPath &path) {
	std::vector<Vector3> corners;
	for (uint32_t i = 1; i + 1 < path.GetPointCount(); ++i) {
		// Across the ground: the detail mesh's small height steps are no turns.
		auto flat = [](Vector3 v) { return Vector3(v.x, 0, v.z).Normalized(); };
		Vector3 in = flat(path.GetPoint(i) - path.GetPoint(i - 1));
		Vector3 out = flat(path.GetPoint(i + 1) - path.GetPoint(i));
		if (in.Len2() == 0 || out.Len2() == 0)
			continue;
		if (in.Dot(out) < std::cos(1.0f * 3.14159265f / 180))
			corners.push_back(path.GetPoint(i));
	}
	return corners;
}

} // namespace vx::test
