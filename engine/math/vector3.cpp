/*
 * Holds the vector code that needs the complete Color, Vector4 and Matrix4 types or the random
 * generator, plus length clamping.
 */
#include "engine/math/vector3.h"

#include "engine/math/color.h"
#include "engine/math/matrix4.h"
#include "engine/math/random.h"
#include "engine/math/vector4.h"

namespace vx {

Vector3::Vector3(const Vector4 &v) : x(v.x), y(v.y), z(v.z) {}

Vector3::Vector3(const Color &c) : x(c.r), y(c.g), z(c.b) {}

Vector4::Vector4(const Color &c) : x(c.r), y(c.g), z(c.b), w(c.a) {}

Vector3 Vector3::ClampedMagnitude(float min, float max) const {
	const float s = Len2();
	// Comparing squares skips the root when the length already fits. (3, 4, 0) with [1, 2] has s =
	// 25, so it is scaled by 2 / 5 to (1.2, 1.6, 0).
	if (s >= min * min && (s <= max * max || s < 0.000001f))
		return *this;
	const float len = math::Sqrt(s);
	const float target = len < min ? min : (max < len ? max : len);
	// A zero vector has no direction to stretch: factor 0 keeps it zero even when min is positive.
	const float inverse = len == 0.f ? 0.f : 1.f / len;
	return *this * (target * inverse);
}

Vector3 Vector3::Random(float a, float b) {
	Vector3 v;
	v.z = math::FRand(a, b);
	v.y = math::FRand(a, b);
	v.x = math::FRand(a, b);
	return v;
}

Vector3 Vector3::Random(const Vector3 &min, const Vector3 &max) {
	Vector3 v;
	v.z = math::FRand(min.z, max.z);
	v.y = math::FRand(min.y, max.y);
	v.x = math::FRand(min.x, max.x);
	return v;
}

void Vector3::Transform(const Matrix4 &m) { *this = *this * m; }

} // namespace vx
