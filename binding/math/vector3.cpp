// The Lua class Vector3. Members the engine computes call it; the others compute in the wrapper,
// in single precision, so that scripts see the same results whatever the engine inlines.
#include "binding/foundation/foundation_types.h"
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using V = Vector3;

V AddVector(const V &v, const V &w) { return {v.x + w.x, v.y + w.y, v.z + w.z}; }
// The number is added to each component: (1, 2, 3) + 1 gives (2, 3, 4).
V AddNumber(const V &v, float s) { return {v.x + s, v.y + s, v.z + s}; }
// The second operand is subtracted from the first; Dist2 relies on this helper with its points
// swapped.
V SubVector(const V &v, const V &w) { return {v.x - w.x, v.y - w.y, v.z - w.z}; }
V SubNumber(const V &v, float s) { return {v.x - s, v.y - s, v.z - s}; }
// Multiplies component by component, which is neither Dot nor Cross: (1, 2, 3) * (4, 5, 6) gives
// (4, 10, 18).
V MulVector(const V &v, const V &w) { return {v.x * w.x, v.y * w.y, v.z * w.z}; }
// This is the fallback form of __mul, for a right operand that suits neither the vector form nor a
// matrix form.
V MulNumber(const V &v, float s) { return {v.x * s, v.y * s, v.z * s}; }
// The vector stands on the left of the matrix. Swapping the operands would be a different product,
// so keep this order here and in MulMatrix4.
V MulMatrix3(const V &v, const Matrix3 &m) { return v * m; }
V MulMatrix4(const V &v, const Matrix4 &m) { return v * m; }
// Unlike DivNumber, this has no test for zero: a zero component in w gives an infinity, or NaN
// where v is zero there too.
V DivVector(const V &v, const V &w) { return {v.x / w.x, v.y / w.y, v.z / w.z}; }
// Dividing by zero gives the zero vector rather than infinities.
V DivNumber(const V &v, float s) {
	// The test comes before the division, and -0 passes it as well. With s = 4 the factor is 0.25,
	// and (4, 8, 2) becomes (1, 2, 0.5).
	const float f = s == 0.f ? 0.f : 1.f / s;
	return {v.x * f, v.y * f, v.z * f};
}
// There is no tolerance: values that differ in the last bit are unequal, and a vector holding NaN
// is not equal even to itself. 0 and -0 compare equal.
bool Equal(const V &v, const V &w) { return v.x == w.x && v.y == w.y && v.z == w.z; }

float Dot(const V &v, const V &w) { return v.x * w.x + v.y * w.y + v.z * w.z; }
// The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping
// them gives the negated vector.
V Cross(const V &v, const V &w) { return {v.y * w.z - v.z * w.y, v.z * w.x - v.x * w.z, v.x * w.y - v.y * w.x}; }
// Leaves out the square root, which is enough for comparing lengths: (3, 4, 0) gives 25, where Len
// gives 5.
float Len2(const V &v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float Len(const V &v) { return math::Sqrt(Len2(v)); }
V Normalized(const V &v) {
	const float length = Len(v);
	// A zero length selects the factor 1, so the zero vector comes back unchanged instead of as
	// NaN. Otherwise (3, 0, 4) has length 5, the factor is about 0.2 and the result is about (0.6,
	// 0, 0.8). Callers must not assume that the result has length 1.
	const float f = length != 0.f ? 1.f / length : 1.f;
	return {v.x * f, v.y * f, v.z * f};
}
V Reversed(const V &v) { return {-v.x, -v.y, -v.z}; }
// Works on the script's own vector through the mutable reference, while Reversed leaves its
// argument alone and returns a new one.
void Reverse(V &v) { v = Reversed(v); }
// Takes the reciprocal of each component without a test for zero: (2, 4, 0) gives (0.5, 0.25,
// infinity).
V Inversed(const V &v) { return {1.f / v.x, 1.f / v.y, 1.f / v.z}; }
// A component of 0 fails the > test and is negated to -0, which Equal still counts as 0.
V Abs(const V &v) { return {v.x > 0.f ? v.x : -v.x, v.y > 0.f ? v.y : -v.y, v.z > 0.f ? v.z : -v.z}; }
// Zero counts as positive, so no component of the result is 0: (-2, 0, 5) gives (-1, 1, 1).
V Sign(const V &v) { return {v.x < 0.f ? -1.f : 1.f, v.y < 0.f ? -1.f : 1.f, v.z < 0.f ? -1.f : 1.f}; }
V Reflected(const V &v, const V &n) {
	// n is used as given, so it must have length 1 for a true mirror image. For v = (1, -1, 0) and
	// n = (0, 1, 0), d is -2 and the result is (1, 1, 0).
	const float d = 2.f * Dot(v, n);
	return {v.x - d * n.x, v.y - d * n.y, v.z - d * n.z};
}
V Refracted(const V &v, const V &n, float ratio1, float ratio2) {
	// Only the quotient of the ratios matters. Equal ratios, such as the defaults 1 and 1, make o
	// equal to 1; the n terms then vanish and v comes back unchanged.
	const float o = ratio1 / ratio2;
	return {o * v.x + (o - 1.f) * n.x, o * v.y + (o - 1.f) * n.y, o * v.z + (o - 1.f) * n.z};
}
// Chooses per component, so the result may equal neither argument: (1, 5, 3) and (4, 2, 3) give
// (4, 5, 3). If either value is NaN the comparison fails and b's is taken.
V Maximum(const V &a, const V &b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z}; }
// Here a failed comparison takes a's value, so a NaN on either side selects a, the opposite of
// Maximum.
V Minimum(const V &a, const V &b) { return {a.x >= b.x ? b.x : a.x, a.y >= b.y ? b.y : a.y, a.z >= b.z ? b.z : a.z}; }
// The direction of the difference does not matter, since its components are squared: (1, 0, 0) and
// (4, 4, 0) differ by (3, 4, 0), giving 25.
float Dist2(const V &a, const V &b) { return Len2(SubVector(b, a)); }
float Dist(const V &a, const V &b) { return a.Dist(b); }
// The fallback form of Random, with limits of -1 and 1 when the script gives none. RandomIn is
// chosen only when both arguments convert to Vector3.
V RandomBetween(float min, float max) { return V::Random(min, max); }
V RandomIn(const V &a, const V &b) { return V::Random(a, b); }
void SetTable(V &v, const array<float> &values) { v.Set(values); }
// The engine reads three floats through the pointer; scripts hand it over as a float array, which
// must hold them.
V *FromFloats(lua_State *L, const array<float> *values) {
	// The null test must come first, because size() is called through the pointer. The code below
	// relies on RaiseKindError not returning. An array of more than three floats is accepted.
	if (!values || values->size() < 3)
		RaiseKindError(L, "vx::Vector3::Vector3", 1, "float const *");
	return new V(values->data());
}

// The interface's spellings where they differ from the C++ declaration.
using NumberOperand = Spell<1, "float const">;
using Mutable = Spell<0, "vx::Vector3 *">;
using BothVectors = When<Converts<V>(2), Converts<V>(3)>;

using Vector3Class = Class<V,
                           Constructors<Args<float, float, float>,
                                        Args<const Vector2 &>,
                                        Args<const iVector2 &>,
                                        Args<const Vector4 &>,
                                        Form<&FromFloats, Spell<1, "float const *">, When<Converts<array<float>>(1)>>,
                                        Form<&Construct<V, ColorArg>, Otherwise>,
                                        Form<&Construct<V, const V &>, When<Converts<V>(1)>>,
                                        Args<>>,
                           Attribute<"x", &V::x>,
                           Attribute<"y", &V::y>,
                           Attribute<"z", &V::z>,
                           Operator<"__eq", &Equal>,
                           Operators<"__add", Form<&AddVector>, Form<&AddNumber, NumberOperand>>,
                           Operators<"__sub", Form<&SubVector>, Form<&SubNumber, NumberOperand>>,
                           Operators<"__mul",
                                     Form<&MulVector>,
                                     Form<&MulNumber, NumberOperand, Otherwise>,
                                     Form<&MulMatrix3, When<Converts<Matrix3>(2)>>,
                                     Form<&MulMatrix4, When<Converts<Matrix4>(2)>>>,
                           Operators<"__div", Form<&DivVector>, Form<&DivNumber, NumberOperand>>,
                           Overloads<"Set",
                                     Form<Pick<void(float, float, float)>(&V::Set), Defaults<0.f, 0.f, 0.f>>,
                                     Form<Pick<void(const V &)>(&V::Set), Spell<1, "vx::Vector3 &">>,
                                     Form<&SetTable, Spell<1, "vx::array< float > const &">>>,
                           Method<"Dot", &Dot>,
                           Method<"Cross", &Cross>,
                           Method<"Len2", &Len2>,
                           Method<"Len", &Len>,
                           Method<"Normalize", &V::Normalize>,
                           Method<"Normalized", &Normalized>,
                           Method<"Reverse", &Reverse>,
                           Method<"Reversed", &Reversed>,
                           Method<"Inverse", &V::Inverse>,
                           Method<"Inversed", &Inversed>,
                           Method<"Abs", &Abs>,
                           Method<"Sign", &Sign>,
                           Method<"Floor", &V::Floor>,
                           Method<"Ceil", &V::Ceil>,
                           Overloads<"Clamped",
                                     Form<Pick<V(float, float) const>(&V::Clamped), Otherwise>,
                                     Form<Pick<V(const V &, const V &) const>(&V::Clamped), BothVectors>>,
                           Method<"ClampedMagnitude", &V::ClampedMagnitude>,
                           Method<"Reflected", &Reflected>,
                           Method<"Refracted", &Refracted, Defaults<1.f, 1.f>>,
                           Method<"FaceForward", &V::FaceForward, Mutable, Spell<1, "vx::Vector3 &">>,
                           Static<"Maximum", &Maximum>,
                           Static<"Minimum", &Minimum>,
                           Static<"Dist2", &Dist2>,
                           Static<"Dist", &Dist>,
                           StaticOverloads<"Random",
                                           Form<&RandomBetween, Defaults<-1.f, 1.f>, Otherwise>,
                                           Form<&RandomIn, When<Converts<V>(1), Converts<V>(2)>>>,
                           StaticValue<"Zero", &V::Zero>,
                           StaticValue<"One", &V::One>,
                           StaticValue<"Left", &V::Left>,
                           StaticValue<"Right", &V::Right>,
                           StaticValue<"Up", &V::Up>,
                           StaticValue<"Down", &V::Down>,
                           StaticValue<"Front", &V::Front>,
                           StaticValue<"Back", &V::Back>>;

} // namespace

// The declaration behind this record settles calls that several forms could take. A lone
// constructor argument that fits no other form is read as a colour, and Clamped uses its vector
// form only if both limits convert to Vector3.
ClassRecord &vector3_class = Vector3Class::record;

} // namespace vx::binding
