// The Lua class GeometryArray: an empty list of mesh pointers that scripts may create; it frees
// only its own storage.
#include "binding/geometry/geometry_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using GeometryArrayClass = Class<array<core::Geometry *>, Constructors<Args<>>>;

} // namespace

ClassRecord &geometry_array_class = GeometryArrayClass::record;

} // namespace vx::binding
