// The Lua class Vector4. The operators compute in the wrapper, in single precision; == compares
// x, y and z exactly and ignores w.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using V = Vector4;

// w is added like the other components, so the sum of two vectors with w = 1 has w = 2.
V AddVector(const V &v, const V &w) { return {v.x + w.x, v.y + w.y, v.z + w.z, v.w + w.w}; }
// The number reaches w too: (1, 2, 3, 1) + 1 gives (2, 3, 4, 2).
V AddNumber(const V &v, float s) { return {v.x + s, v.y + s, v.z + s, v.w + s}; }
// Two vectors with the same finite w give a difference whose w is 0.
V SubVector(const V &v, const V &w) { return {v.x - w.x, v.y - w.y, v.z - w.z, v.w - w.w}; }
V SubNumber(const V &v, float s) { return {v.x - s, v.y - s, v.z - s, v.w - s}; }
V MulVector(const V &v, const V &w) { return {v.x * w.x, v.y * w.y, v.z * w.z, v.w * w.w}; }
// Scales w as well, so (1, 2, 3, 1) * 2 gives (2, 4, 6, 2).
V MulNumber(const V &v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }
V MulMatrix4(const V &v, const Matrix4 &m) { return v * m; }
// Has no test for zero, and w counts too: if w is 0 in both operands, the result's w is NaN.
V DivVector(const V &v, const V &w) { return {v.x / w.x, v.y / w.y, v.z / w.z, v.w / w.w}; }
// Dividing by zero gives the zero vector rather than infinities.
V DivNumber(const V &v, float s) {
	// The zero test covers -0 as well and keeps the reciprocal finite for a zero divisor. With s =
	// 2 the factor is 0.5, applied to all four components.
	const float f = s == 0.f ? 0.f : 1.f / s;
	return {v.x * f, v.y * f, v.z * f, v.w * f};
}
// (1, 2, 3, 0) and (1, 2, 3, 1) are therefore equal; a script that cares about w has to compare it
// separately.
bool Equal(const V &v, const V &w) { return v.x == w.x && v.y == w.y && v.z == w.z; }
// Includes w, unlike Equal. A component of 0 becomes -0, which still compares equal to 0.
V Abs(const V &v) {
	return {v.x > 0.f ? v.x : -v.x, v.y > 0.f ? v.y : -v.y, v.z > 0.f ? v.z : -v.z, v.w > 0.f ? v.w : -v.w};
}

// The cast takes the Vector3 out of the argument wrapper, so that the matching engine constructor
// is chosen. The new object is handed to the caller as a raw pointer.
V *FromVector3(Vector3Arg v) { return new V(static_cast<const Vector3 &>(v)); }
// As the fallback constructor form, this receives the single arguments that the other forms turn
// down.
V *FromColor(ColorArg c) { return new V(static_cast<const Color &>(c)); }

using NumberOperand = Spell<1, "float const">;

// One argument: a two-component vector, a Vector4, a table or Vector3 read as (x, y, z, 1), and
// anything else read as a colour.
using Vector4Class =
    Class<V,
          Constructors<Args<float, float, float, float>,
                       Form<&Construct<V, const Vector2 &>, When<Converts<Vector2>(1)>>,
                       Form<&Construct<V, const iVector2 &>, When<Converts<iVector2>(1)>>,
                       Form<&FromVector3, When<TableOrExactly<Vector3>(1)>>,
                       Listed<"(float const *)">,
                       Form<&FromColor, Otherwise>,
                       Form<&Construct<V, const V &>, When<Converts<V>(1)>>,
                       Args<>>,
          Attribute<"x", &V::x>,
          Attribute<"y", &V::y>,
          Attribute<"z", &V::z>,
          Attribute<"w", &V::w>,
          Operator<"__eq", &Equal>,
          Operators<"__add", Form<&AddVector>, Form<&AddNumber, NumberOperand>>,
          Operators<"__sub", Form<&SubVector>, Form<&SubNumber, NumberOperand>>,
          Operators<"__mul",
                    Form<&MulVector>,
                    Form<&MulNumber, NumberOperand, Otherwise>,
                    Form<&MulMatrix4, When<Converts<Matrix4>(2)>>>,
          Operators<"__div", Form<&DivVector>, Form<&DivNumber, NumberOperand>>,
          Method<"Abs", &Abs>,
          Overloads<"Set",
                    Form<Pick<void(float, float, float)>(&V::Set), Defaults<0.f, 0.f, 0.f>>,
                    Form<Pick<void(const array<float> &)>(&V::Set), Spell<1, "vx::array< float > const &">>>,
          StaticValue<"Zero", &V::Zero>,
          StaticValue<"One", &V::One>>;

} // namespace

// The fallback forms in this class's declaration depend on the conditions of their neighbours:
// loosening one, such as the test for a table or Vector3, takes arguments away from the colour
// constructor.
ClassRecord &vector4_class = Vector4Class::record;

} // namespace vx::binding
