/*
 * Turns simple shapes and geometry helpers into coloured lines or triangles and hands them to the
 * render system's automatic draws. Crosses, frustums and boxes gather all their points first and
 * go out in a single line draw, while the cube and the square issue one draw per edge. The cube,
 * the filled box and the square need a renderer, and they replace its world matrix without putting
 * the old one back. The others set no world matrix here, so a caller must not rely on them to
 * reset it.
 */
#include "engine/render_system/debug_shapes.h"

#include "engine/geometry/geometry_debug_lines.h"
#include "engine/math/matrix4.h"
#include "engine/render_system/render_system.h"

#include <cmath>
#include <vector>

namespace vx::render {
namespace {

// Draws lines given as pairs of points, all in one colour, in one automatic draw.
void DrawLinesInColor(RenderSystem &system, const std::vector<Vector3> &points, const Color &color) {
	// One colour per point, not per line, hence the array as long as the points. The point count
	// must be even, since two consecutive points make a line.
	const std::vector<Color> colors(points.size(), color);
	system.DrawLineAuto(uint32_t(points.size() / 2), points.data(), colors.data(), nullptr, nullptr);
}

void DrawOneLine(RenderSystem &system, const Vector3 &a, const Vector3 &b, const Color &color) {
	const Vector3 points[2] = {a, b};
	const Color colors[2] = {color, color};
	system.DrawLineAuto(1, points, colors, nullptr, nullptr);
}

// A zero vector comes back unchanged, which avoids dividing by zero.
Vector3 UnitOrSelf(Vector3 v) {
	const float length = v.Len();
	return length == 0 ? v : v * (1 / length);
}

} // namespace

// The size is the reach to each side of the position: with size 2 at the origin, each of the three
// lines runs from -2 to 2.
void DrawCross(RenderSystem &system, uint32_t count, const Vector3 *positions, float size, const Color &color) {
	if (count == 0 || !positions)
		return;
	std::vector<Vector3> points;
	points.reserve(size_t(count) * 6);
	for (uint32_t i = 0; i < count; ++i) {
		const Vector3 &p = positions[i];
		points.insert(points.end(), {{p.x - size, p.y, p.z},
		                             {p.x + size, p.y, p.z},
		                             {p.x, p.y - size, p.z},
		                             {p.x, p.y + size, p.z},
		                             {p.x, p.y, p.z - size},
		                             {p.x, p.y, p.z + size}});
	}
	DrawLinesInColor(system, points, color);
}

void DrawFrustum(RenderSystem &system, const Frustum &frustum, const Color &color) {
	if (frustum.type != Frustum::Perspective)
		return;
	// The axes are brought to unit length so that scale in the world matrix does not stretch the
	// plane distances or the extents.
	const Vector3 x = UnitOrSelf(frustum.world.GetRow(0)), y = UnitOrSelf(frustum.world.GetRow(1)),
	              z = UnitOrSelf(frustum.world.GetRow(2)), t = frustum.world.GetTranslation();
	const float tangent = std::tan(frustum.fov / 2);
	struct Rectangle {
		Vector3 tl, tr, br, bl;
	};
	auto rectangle = [&](float d) {
		const Vector3 c = t + z * d;
		// Half extents grow linearly with distance. With a field of view of 90 degrees (given in
		// radians) the tangent is 1, so an aspect of 1 at distance 10 gives a half extent of 10.
		const Vector3 hx = x * (frustum.aspect.x * d * tangent), hy = y * (frustum.aspect.y * d * tangent);
		return Rectangle{c + hy - hx, c + hy + hx, c - hy + hx, c - hy - hx};
	};
	const Rectangle n = rectangle(frustum.znear), f = rectangle(frustum.zfar);
	// Twelve edges as pairs: four joining near to far, four around the far rectangle, four around
	// the near one.
	const std::vector<Vector3> points = {n.tl, f.tl, n.tr, f.tr, n.br, f.br, n.bl, f.bl, f.tl, f.tr, f.tr, f.br,
	                                     f.br, f.bl, f.bl, f.tl, n.tl, n.tr, n.tr, n.br, n.br, n.bl, n.bl, n.tl};
	DrawLinesInColor(system, points, color);
}

void DrawMinMax(RenderSystem &system, uint32_t count, const MinMax *boxes, const Color &color) {
	if (count == 0 || !boxes)
		return;
	std::vector<Vector3> points;
	points.reserve(size_t(count) * 24);
	for (uint32_t i = 0; i < count; ++i) {
		const Vector3 &mn = boxes[i].mn, &mx = boxes[i].mx;
		const float xz[4][2] = {{mn.x, mn.z}, {mx.x, mn.z}, {mx.x, mx.z}, {mn.x, mx.z}};
		// The corners go round in order, so the remainder by 4 closes each ring: k = 3 joins
		// corner 3 to corner 0. Two rings and four uprights make the 24 points reserved per box.
		for (float y : {mx.y, mn.y})
			for (int k = 0; k < 4; ++k)
				points.insert(points.end(), {{xz[k][0], y, xz[k][1]}, {xz[(k + 1) % 4][0], y, xz[(k + 1) % 4][1]}});
		for (int k = 0; k < 4; ++k)
			points.insert(points.end(), {{xz[k][0], mx.y, xz[k][1]}, {xz[k][0], mn.y, xz[k][1]}});
	}
	DrawLinesInColor(system, points, color);
}

void DrawCube(RenderSystem &system, const Vector3 &center, float half_size, const Color *color) {
	gpu::Renderer *renderer = system.GetRenderer();
	if (!renderer)
		return;
	const Color c = color ? *color : Color(0, 0.5f, 1, 1);
	const Vector3 mn = center - half_size, mx = center + half_size;
	// The corners below are already in world space, so a matrix left by an earlier draw would move
	// them.
	renderer->SetWorldMatrix(Matrix4::Identity);
	for (float y : {mn.y, mx.y}) {
		DrawOneLine(system, {mn.x, y, mn.z}, {mx.x, y, mn.z}, c);
		DrawOneLine(system, {mn.x, y, mn.z}, {mn.x, y, mx.z}, c);
		DrawOneLine(system, {mx.x, y, mn.z}, {mx.x, y, mx.z}, c);
		DrawOneLine(system, {mn.x, y, mx.z}, {mx.x, y, mx.z}, c);
	}
	const float xz[4][2] = {{mn.x, mn.z}, {mx.x, mn.z}, {mx.x, mx.z}, {mn.x, mx.z}};
	for (const auto &corner : xz)
		DrawOneLine(system, {corner[0], mn.y, corner[1]}, {corner[0], mx.y, corner[1]}, c);
}

void DrawFilledOBB(RenderSystem &system, const OBB &box, const Color *color) {
	gpu::Renderer *renderer = system.GetRenderer();
	if (!renderer)
		return;
	renderer->SetWorldMatrix(Matrix4::TransformationMatrix(box.position, box.rotation, box.scale));
	const Color c = color ? *color : Color(1, 0.5f, 0, 1);
	const Color colors[3] = {c, c, c};
	// A cube of edge 1 around the origin, so the box's scale is its full edge length, not half of
	// it.
	const Vector3 corners[8] = {{-0.5f, 0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, -0.5f, 0.5f},
	                            {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, -0.5f}};
	// All twelve triangles wind the same way: the cross product of their first two edges points
	// into the box. Keep that order when changing an entry, or culling would treat faces
	// differently.
	static constexpr int kTriangles[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 1}, {4, 1, 0}, {7, 6, 5}, {7, 5, 4},
	                                          {3, 2, 6}, {3, 6, 7}, {2, 1, 5}, {2, 5, 6}, {0, 3, 7}, {0, 7, 4}};
	for (const auto &t : kTriangles) {
		const Vector3 points[3] = {corners[t[0]], corners[t[1]], corners[t[2]]};
		system.DrawTriangleAuto(1, points, colors, nullptr, nullptr);
	}
}

void DrawSquare(RenderSystem &system, const Vector3 &center, float half_size) {
	gpu::Renderer *renderer = system.GetRenderer();
	if (!renderer)
		return;
	renderer->SetWorldMatrix(Matrix4::Identity);
	const float x = center.x, y = center.y, z = center.z, s = half_size;
	const Color white(1, 1, 1, 1);
	// The square lies in the plane of constant z, and its edges run round so that each starts
	// where the last ended.
	DrawOneLine(system, {x - s, y - s, z}, {x + s, y - s, z}, white);
	DrawOneLine(system, {x + s, y - s, z}, {x + s, y + s, z}, white);
	DrawOneLine(system, {x + s, y + s, z}, {x - s, y + s, z}, white);
	DrawOneLine(system, {x - s, y + s, z}, {x - s, y - s, z}, white);
}

} // namespace vx::render

namespace vx::core {

void DrawGeometryNormals(render::RenderSystem &system, const Geometry &geometry, const Color &color, float length) {
	DebugLines lines;
	if (BuildGeometryNormalLines(geometry, color, length, lines))
		system.DrawLineAuto(lines.count, lines.positions.data(), lines.colors.data(), nullptr, nullptr);
}

void DrawGeometryTangents(render::RenderSystem &system, const Geometry &geometry, const Color &t_color,
                          const Color &b_color, float length) {
	DebugLines t, b;
	// Tangents and bitangents are built together, so a failed build draws neither.
	if (!BuildGeometryTangentLines(geometry, t_color, b_color, length, t, b))
		return;
	system.DrawLineAuto(t.count, t.positions.data(), t.colors.data(), nullptr, nullptr);
	system.DrawLineAuto(b.count, b.positions.data(), b.colors.data(), nullptr, nullptr);
}

} // namespace vx::core
