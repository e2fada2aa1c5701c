// Math functions of the "vx" namespace table that belong to no class.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "engine/math/geometric_queries.h"
#include "engine/math/scalar.h"

namespace vx::binding {
namespace {

// The closest point comes back as a second result.
float SegmentClosestPoint(Vector3Arg a, Vector3Arg b, Vector3Arg p, Vector3& closest) {
	return geometric::SegmentClosestPoint(a, b, p, &closest);
}

constexpr float kEqualEpsilon = 0.000001f;

using PartMembers = NamespaceMembers<
    FunctionOverloads<"vx::geometric::SegmentClosestPoint",
        Form<&SegmentClosestPoint, Outs<3>, Spell<3, "vx::Vector3 *">>,
        Listed<"(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &)">>,
    FunctionOverloads<"vx::math::TestEqual", Form<&math::TestEqual, Defaults<kEqualEpsilon>>>>;

} // namespace

const NamespaceRecord math_functions{.name = "vx", .functions = PartMembers::functions};

} // namespace vx::binding
