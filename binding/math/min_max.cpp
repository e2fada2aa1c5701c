// The Lua class MinMax. Corners arrive as Vector3 objects or tables of three numbers; axes are
// checked here, since an axis that names no component would otherwise read another one.
#include "binding/math/math_types.h"
#include "binding/math/vector_attribute.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using B = MinMax;

// Takes the axis as an int so that the range is tested before the value becomes an enum. The limit
// is inclusive and chosen by the caller, and a negative axis such as -1 is refused whatever the
// limit.
math::Axis CheckedAxis(lua_State *L, int axis, int last) {
	if (axis < 0 || axis > last) {
		PushErrorString(L, "axis %d out of range 0..%d", axis, last);
		RaiseTop(L);
	}
	// Reached with a bad axis only if RaiseTop came back, so the check depends on RaiseTop leaving
	// through a Lua error.
	return math::Axis(axis);
}

// The limit is AxisZ because exactly one component is read.
float GetMin(const B &b, int axis, lua_State *L) { return b.GetMin(CheckedAxis(L, axis, math::AxisZ)); }
float GetMax(const B &b, int axis, lua_State *L) { return b.GetMax(CheckedAxis(L, axis, math::AxisZ)); }
void Set(B &b, Vector3Arg mn, Vector3Arg mx) { b.Set(mn, mx); }
void SetFromPositionSize(B &b, Vector3Arg position, Vector3Arg size) { b.SetFromPositionSize(position, size); }
// Grow also accepts a box, so the cast selects the engine's point overload. A script argument that
// converts to MinMax never gets here, as its form is tested first.
void GrowPoint(B &b, Vector3Arg p) { b.Grow(static_cast<const Vector3 &>(p)); }
bool IsInside(const B &b, Vector3Arg p) { return b.IsInside(p); }
// The limit is AxisNone here, so that value passes through to the engine, whereas GetMin and
// GetMax stop at AxisZ.
bool OverlapOn(const B &b, const B &other, int axis, lua_State *L) {
	return b.TestOverlap(other, CheckedAxis(L, axis, math::AxisNone));
}
bool Overlap(const B &b, const B &other) { return b.TestOverlap(other); }
// Exact: a NaN corner equals nothing.
bool Equal(const B &a, const B &b) {
	// All six components must match with no tolerance.
	return a.mn.x == b.mn.x && a.mn.y == b.mn.y && a.mn.z == b.mn.z && a.mx.x == b.mx.x && a.mx.y == b.mx.y &&
	       a.mx.z == b.mx.z;
}

using AxisText = Spell<2, "vx::math::Axis">;

using MinMaxClass =
    Class<B,
          Constructors<Args<>, Args<Vector3Arg, Vector3Arg>>,
          Operator<"__eq", &Equal>,
          Vector3Attribute<"mn", &B::mn>,
          Vector3Attribute<"mx", &B::mx>,
          Method<"GetMin", &GetMin, Spell<1, "vx::math::Axis">>,
          Method<"GetMax", &GetMax, Spell<1, "vx::math::Axis">>,
          Method<"GetCenter", &B::GetCenter>,
          Method<"GetArea", &B::GetArea>,
          Method<"Set", &Set>,
          Method<"SetFromPositionSize", &SetFromPositionSize>,
          Method<"Reset", &B::Reset>,
          Overloads<"Grow", Form<Pick<void(const B &)>(&B::Grow), When<Converts<B>(2)>>, Form<&GrowPoint, Otherwise>>,
          Method<"IsInside", &IsInside>,
          Overloads<"TestOverlap", Form<&OverlapOn, AxisText>, Form<&Overlap>>,
          Method<"Transformed", &B::Transformed>>;

} // namespace

ClassRecord &min_max_class = MinMaxClass::record;

} // namespace vx::binding
