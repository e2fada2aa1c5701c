#pragma once

// Small geometric queries on points and lines. A line is given by two points a, b (parameter 0 at
// a, 1 at b) or by an origin and a direction (origin + t * direction). Outputs that a query cannot
// compute are left unwritten and the query returns false.

#include "engine/math/vector3.h"

namespace vx::geometric {

// Parameter of the point of the infinite line through a and b nearest to p; closest receives
// that point. A zero-length line (a == b) gives a non-finite parameter.
float LineClosestPoint(const Vector3 &a, const Vector3 &b, const Vector3 &p, Vector3 *closest = nullptr);

// The same on the segment from a to b: the parameter is clamped to [0, 1], and a non-finite one
// (zero-length segment) becomes 0.
float SegmentClosestPoint(const Vector3 &a, const Vector3 &b, const Vector3 &p, Vector3 *closest = nullptr);

// Parameters of the mutually closest points a0 + s * (a1 - a0) and b0 + t * (b1 - b0) of two
// infinite lines. False, with s and t unwritten, when the lines are (nearly) parallel; the test
// is absolute, so very short lines also count as parallel.
bool LineClosestPointToLine(const Vector3 &a0, const Vector3 &a1, const Vector3 &b0, const Vector3 &b1, float &s,
                            float &t);

// t where origin + t * direction meets the plane through point with the given normal (neither
// vector needs unit length). False, t unwritten, when the line runs parallel to the plane.
bool LineIntersectPlane(const Vector3 &origin, const Vector3 &direction, const Vector3 &normal, const Vector3 &point,
                        float &t);

// Parameters t0 <= t1 where the line enters and leaves the sphere (both may be negative).
// direction must have unit length. False, outputs unwritten, when the line misses.
bool LineIntersectSphere(const Vector3 &origin, const Vector3 &direction, const Vector3 &center, float radius,
                         float &t0, float &t1);

// Weights with p = u * a + v * b + w * c for p in the plane of the triangle. A degenerate triangle
// gives non-finite weights.
void Barycentric(const Vector3 &a, const Vector3 &b, const Vector3 &c, const Vector3 &p, float &u, float &v, float &w);

} // namespace vx::geometric
