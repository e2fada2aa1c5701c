// The math functions of the module: scalar functions, rotation orders and fields of view,
// projections and frusta, frustum tests, line and sphere queries, and box conversions. Output
// parameters of the engine functions become further results.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "engine/math/geometric_queries.h"
#include "engine/math/projection.h"
#include "engine/math/scalar.h"

#include <cstdint>

namespace vx::binding {
namespace {

using PointArg = Vector3ArgOf<"vx::Vector3 const *">;

// The tolerance used when a script leaves it out: EqualZero(x) runs as EqualZero(x, 0.000001).
// TestEqual shares it, so a change here alters both.
constexpr float kEpsilon = 0.000001f;
// The distance ClassifyPoint gets when the script gives none.
constexpr float kNoDistance = 0.f;

// The script form carries one point: a count above 1 is taken as 1 (the engine would read that
// many points), 0 tests none.
ClassifyResult ClassifyPointAt(const FrustumPlanes &planes, uint32_t count, PointArg p, float distance) {
	// A named reference is needed because the engine takes the address of the point. It stays
	// valid until this function returns, which covers the call below.
	const Vector3 &point = p;
	// The address leads to exactly one Vector3, so the count must not exceed 1: a script's 5
	// becomes 1, and 0 stays 0.
	return ClassifyPoint(planes, count > 0 ? 1 : 0, &point, distance);
}
// This wrapper exists for the type of centre: Vector3Arg stands in the signature where the engine
// function takes its vector. ClassifyMinMax needs no such step and is bound directly.
ClassifyResult ClassifySphereAt(const FrustumPlanes &planes, Vector3Arg centre, float radius) {
	// The centre converts to the engine's vector type in this call.
	return ClassifySphere(planes, centre, radius);
}

// Counting from 0, a, b, c and p are parameters 0 to 3 and u, v and w are 4 to 6, hence Outs<4, 5,
// 6> in the table. A script passes four points and receives three numbers. Moving a parameter
// means changing those indices too.
void BarycentricOf(Vector3Arg a, Vector3Arg b, Vector3Arg c, Vector3Arg p, float &u, float &v, float &w) {
	// The engine writes straight into the three references; the wrapper adds no result of its own.
	geometric::Barycentric(a, b, c, p, u, v, w);
}
// The closest point is parameter 3, marked by Outs<3>, so the script passes three points and gets
// the float and then the point.
float LineClosest(Vector3Arg a, Vector3Arg b, Vector3Arg p, Vector3 &closest) {
	// The engine wants a pointer for the point; taken from a reference, it is never null here.
	return geometric::LineClosestPoint(a, b, p, &closest);
}
// Bound under two forms that both run this function with the same output, so whichever form is
// chosen, the computation is the same.
float SegmentClosest(Vector3Arg a, Vector3Arg b, Vector3Arg p, Vector3 &closest) {
	// Differs from LineClosest only in the engine function called; the order of arguments and
	// results is alike.
	return geometric::SegmentClosestPoint(a, b, p, &closest);
}
// Four points go in as parameters 0 to 3; s and t are 4 and 5, as Outs<4, 5> says, and come after
// the bool.
bool LineToLine(Vector3Arg a0, Vector3Arg a1, Vector3Arg b0, Vector3Arg b1, float &s, float &t) {
	// The wrapper gives s and t no value of its own, so a script should test the bool before it
	// uses them.
	return geometric::LineClosestPointToLine(a0, a1, b0, b1, s, t);
}
// The plane is given by a normal and a point on it, after the line's origin and direction; t is
// parameter 4, the single output.
bool LinePlane(Vector3Arg origin, Vector3Arg direction, Vector3Arg normal, Vector3Arg point, float &t) {
	// As with LineToLine, the bool tells whether t is to be used.
	return geometric::LineIntersectPlane(origin, direction, normal, point, t);
}
// The radius takes position 3, so the outputs t1 and t2 are 4 and 5.
bool LineSphere(Vector3Arg origin, Vector3Arg direction, Vector3Arg centre, float radius, float &t1, float &t2) {
	// Both values come from one engine call, and the script receives three results: the bool, t1
	// and t2.
	return geometric::LineIntersectSphere(origin, direction, centre, radius, t1, t2);
}

using Aspect = Spell<3, "vx::Vector2 const &">;

using ModuleMembers =
    NamespaceMembers<Function<"vx::math::Sqrt", &math::Sqrt>,
                     Function<"vx::math::Pow", &math::Pow>,
                     Function<"vx::math::Ceil", &math::Ceil>,
                     Function<"vx::math::Floor", &math::Floor>,
                     Function<"vx::math::Frac", &math::Frac>,
                     Function<"vx::math::Mod", &math::Mod>,
                     Function<"vx::math::Quantize", &math::Quantize>,
                     Function<"vx::math::RangeAdjust", &math::RangeAdjust>,
                     Function<"vx::math::Sin", &math::Sin>,
                     Function<"vx::math::Cos", &math::Cos>,
                     Function<"vx::math::Tan", &math::Tan>,
                     Function<"vx::math::ASin", &math::ASin>,
                     Function<"vx::math::ACos", &math::ACos>,
                     Function<"vx::math::ATan", &math::ATan>,
                     Function<"vx::math::IsFinite", &math::IsFinite>,
                     Function<"vx::math::EqualZero", &math::EqualZero, Defaults<kEpsilon>>,
                     Function<"vx::math::TestEqual", &math::TestEqual, Defaults<kEpsilon>>,
                     Function<"vx::math::ReverseRotationOrder", &math::ReverseRotationOrder>,
                     Function<"vx::FovToZoomFactor", &FovToZoomFactor>,
                     Function<"vx::ZoomFactorToFov", &ZoomFactorToFov>,
                     Function<"vx::geometric::Barycentric", &BarycentricOf, Outs<4, 5, 6>>,
                     Function<"vx::geometric::LineClosestPoint", &LineClosest, Outs<3>>,
                     FunctionOverloads<"vx::geometric::SegmentClosestPoint",
                                       Form<&SegmentClosest, Outs<3>, Spell<3, "vx::Vector3 *">, Otherwise>,
                                       Form<&SegmentClosest, Outs<3>, When<IsNumber(1)>>>,
                     Function<"vx::geometric::LineClosestPointToLine", &LineToLine, Outs<4, 5>>,
                     Function<"vx::geometric::LineIntersectPlane", &LinePlane, Outs<4>>,
                     Function<"vx::geometric::LineIntersectSphere", &LineSphere, Outs<4, 5>>,
                     Function<"vx::MinMaxFromOBB", &MinMaxFromOBB>,
                     Function<"vx::OBBFromMinMax", &OBBFromMinMax>,
                     Function<"vx::ComputePerspectiveProjectionMatrix", &ComputePerspectiveProjectionMatrix, Aspect>,
                     Function<"vx::ComputeOrthographicProjectionMatrix", &ComputeOrthographicProjectionMatrix, Aspect>,
                     Function<"vx::MakePerspectiveFrustum", &MakePerspectiveFrustum, Aspect>,
                     Function<"vx::MakeOrthographicFrustum", &MakeOrthographicFrustum, Aspect>,
                     Function<"vx::BuildFrustumPlanes", &BuildFrustumPlanes>,
                     Function<"vx::ClassifyPoint", &ClassifyPointAt, Spell<1, "uint">, Defaults<kNoDistance>>,
                     Function<"vx::ClassifySphere", &ClassifySphereAt>,
                     Function<"vx::ClassifyMinMax", &ClassifyMinMax>,
                     NamespaceVariable<"vx::math::Pi", &math::Pi>,
                     NamespaceVariable<"vx::math::HalfPi", &math::HalfPi>,
                     NamespaceVariable<"vx::math::TwoPi", &math::TwoPi>>;

// Built at compile time from the engine's enumerators, so the numbers follow the engine while the
// quoted names are what scripts depend on. Outside, Inside and Clipped are there to compare with
// the result of the classify functions.
constexpr ConstantRecord constants[] = {
    IntegerConstant("RotationOrderZYX", math::RotationOrderZYX),
    IntegerConstant("RotationOrderYZX", math::RotationOrderYZX),
    IntegerConstant("RotationOrderZXY", math::RotationOrderZXY),
    IntegerConstant("RotationOrderXZY", math::RotationOrderXZY),
    IntegerConstant("RotationOrderYXZ", math::RotationOrderYXZ),
    IntegerConstant("RotationOrderXYZ", math::RotationOrderXYZ),
    IntegerConstant("RotationOrderXY", math::RotationOrderXY),
    IntegerConstant("RotationOrder_Default", math::RotationOrder_Default),
    IntegerConstant("AxisX", math::AxisX),
    IntegerConstant("AxisY", math::AxisY),
    IntegerConstant("AxisZ", math::AxisZ),
    IntegerConstant("AxisNone", math::AxisNone),
    IntegerConstant("Outside", Outside),
    IntegerConstant("Inside", Inside),
    IntegerConstant("Clipped", Clipped),
};

} // namespace

// Pi, HalfPi and TwoPi go in as variables, kept apart from the integer constants of the table
// above. This record lists no classes. The designators must stay in the order of the fields'
// declaration.
const NamespaceRecord math_functions{
    .name = "vx", .functions = ModuleMembers::functions, .variables = ModuleMembers::variables, .constants = constants};

} // namespace vx::binding
