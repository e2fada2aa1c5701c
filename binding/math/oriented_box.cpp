// The Lua class OBB, the oriented box: its three fields as attributes (reads refer into the box)
// and its transform by a Matrix4.
#include "binding/math/math_types.h"
#include "binding/math/vector_attribute.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using B = OBB;

using OBBClass =
    Class<B,
          Constructors<Args<>, Args<Vector3Arg, Vector3Arg, const Matrix3 *>, Args<Vector3Arg, Vector3Arg>>,
          Vector3Attribute<"position", &B::position>,
          Vector3Attribute<"scale", &B::scale>,
          Attribute<"rotation", &B::rotation>,
          Method<"Transform", &B::Transform>,
          Method<"Transformed", &B::Transformed>>;

} // namespace

ClassRecord &obb_class = OBBClass::record;

} // namespace vx::binding
