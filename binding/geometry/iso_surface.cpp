// The Lua class IsoSurface: the mesh that the polygonising functions fill.
#include "binding/geometry/geometry_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using S = core::IsoSurface;

using IsoSurfaceClass = Class<S,
                              Constructors<Args<>>,
                              Method<"Clear", &S::Clear, Defaults<true>>,
                              Method<"GetTriangleCount", &S::GetTriangleCount>>;

} // namespace

ClassRecord &iso_surface_class = IsoSurfaceClass::record;

} // namespace vx::binding
