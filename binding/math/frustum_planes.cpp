// The Lua class FrustumPlanes: six zero planes when made by a script, usable ones from
// BuildFrustumPlanes; read only by the frustum tests.
#include "binding/math/math_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {

ClassRecord &frustum_planes_class = Class<FrustumPlanes, Constructor<>>::record;

} // namespace vx::binding
