#pragma once

#include "engine/picture/picture.h"

#include "engine/picture/agg_colors.h"
#include <agg_math_stroke.h>
#include <agg_path_storage.h>

// What the vector drawing of every format shares: the AGG settings behind the drawing state and
// the bounds that keep absurd geometry from exhausting time or memory.
namespace vx::path_geometry {

// Ellipses stop gaining vertices here (AGG's own count reaches it at a radius of about 1e8,
// where one more vertex moves the outline by far less than a pixel).
constexpr unsigned kMaxEllipseSteps = 1u << 16;
// Arcs of rounded corners and of round caps and joins keep the vertex count AGG gives at these
// radii; larger ones are approximated more coarsely.
constexpr double kMaxArcRadius = 1e8;
constexpr double kMaxStrokeHalfWidth = 1e6;

// AGG's step count for an ellipse: n = trunc(2π / da + 0.5) with da = 2 acos(ra / (ra + 1/8)),
// ra the mean radius; capped, and 2 for radii that are not numbers.
unsigned EllipseSteps(double rx, double ry);
// The approximation scale that keeps arcs of this radius (or half stroke width) within the
// vertex count of the limit: 1 below it.
double ApproximationScale(double radius, double limit);

// The AGG settings of a stored cap, join or inner join; values outside the enumerations give the
// defaults (butt cap, miter join, inner miter).
agg::line_cap_e LineCap(Picture::PenCap cap);
agg::line_join_e LineJoin(Picture::LineJoin join);
agg::inner_join_e InnerJoin(Picture::InnerJoin join);

// False when a vertex of the path is not a finite number: such a path draws nothing.
bool IsFinite(const agg::path_storage &path);
// The closed sub-paths of the shapes, as AGG's ellipse and rounded rectangle make them (the
// corner radius is not reduced to fit); a shape with an argument that is not finite leaves a
// vertex that is not finite, so that the path draws nothing.
void AddEllipse(agg::path_storage &path, double x, double y, double rx, double ry);
void AddRoundedRect(agg::path_storage &path, double x1, double y1, double x2, double y2, double radius);

} // namespace vx::path_geometry
