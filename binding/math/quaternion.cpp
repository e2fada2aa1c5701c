// The Lua class Quaternion. Division computes in the wrapper; the other members call the engine.
// The class has no equality of its own: == compares identity.
#include "binding/math/math_types.h"
#include "binding/math/rotation_order_argument.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using Q = Quaternion;

// Returning by value gives the script a quaternion of its own, so changing the copy leaves the
// argument untouched. The constructor list picks this form when its single argument converts to a
// quaternion.
Q Copy(const Q &q) { return q; }
// Takes the single-argument calls that Copy does not, since it is the fallback form of the
// constructor list.
Q FromX(float x) { return Q(x); }
// The reciprocal once, no test for zero: dividing by 0 gives infinities or NaN.
Q Div(const Q &q, float s) {
	// With s = 4, r is 0.25 and (4, 8, 0, 2) becomes (1, 2, 0, 0.5). w is scaled along with the
	// rest, so dividing a unit quaternion by 2 leaves one of length 0.5.
	const float r = 1.f / s;
	return {q.x * r, q.y * r, q.z * r, q.w * r};
}
// Turns the engine's member call into a function of two arguments, the shape in which the class
// table lists it as a static.
float Distance(const Q &a, const Q &b) { return a.Distance(b); }
Q FromAxisAngle(float angle, Vector3Arg axis) { return Q::FromAxisAngle(angle, axis); }
Q LookAt(Vector3Arg direction) { return Q::LookAt(direction); }
Vector3 ToEuler(const Q &q, RotationOrderArg order) { return q.ToEuler(order); }
// The order comes last so that it can be omitted. Angles taken from ToEuler describe the same
// rotation only if they are passed back with the order they were read in.
Q FromEuler(float x, float y, float z, RotationOrderArg order) { return Q::FromEuler(x, y, z, order); }

using ByQuaternion = When<Converts<Q>(2)>;

using QuaternionClass = Class<Q,
                              Constructors<Args<float, float, float, float>,
                                           Args<float, float, float>,
                                           Args<float, float>,
                                           Form<&FromX, Otherwise>,
                                           Args<>,
                                           Form<&Copy, When<Converts<Q>(1)>>>,
                              Attribute<"x", &Q::x>,
                              Attribute<"y", &Q::y>,
                              Attribute<"z", &Q::z>,
                              Attribute<"w", &Q::w>,
                              Operators<"__add",
                                        Form<Pick<Q(const Q &) const>(&Q::operator+), ByQuaternion>,
                                        Form<Pick<Q(float) const>(&Q::operator+), Otherwise>>,
                              Operators<"__sub",
                                        Form<Pick<Q(const Q &) const>(&Q::operator-), ByQuaternion>,
                                        Form<Pick<Q(float) const>(&Q::operator-), Otherwise>>,
                              Operators<"__mul",
                                        Form<Pick<Q(const Q &) const>(&Q::operator*), ByQuaternion>,
                                        Form<Pick<Q(float) const>(&Q::operator*), Otherwise>>,
                              Operator<"__div", &Div>,
                              Method<"Set", &Q::Set, Defaults<0.f, 0.f, 0.f, 1.f>>,
                              Method<"Dot", &Q::Dot>,
                              Method<"Normalized", &Q::Normalized>,
                              Method<"Inversed", &Q::Inversed>,
                              Method<"ToMatrix3", &Q::ToMatrix3>,
                              Method<"ToEuler", &ToEuler, Defaults<kDefaultRotationOrder>>,
                              Static<"Distance", &Distance>,
                              Static<"Slerp", &Q::Slerp>,
                              Static<"FromEuler", &FromEuler, Defaults<kDefaultRotationOrder>>,
                              Static<"FromAxisAngle", &FromAxisAngle>,
                              Static<"FromMatrix3", &Q::FromMatrix3>,
                              Static<"LookAt", &LookAt>>;

} // namespace

// The class alias is local to this file, so other files reach the record through this reference.
// It refers to the record itself and makes no copy.
ClassRecord &quaternion_class = QuaternionClass::record;

} // namespace vx::binding
