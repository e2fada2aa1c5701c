// The Lua class RenderGeometry: a render geometry a script makes or receives from the render
// system, and its bounds as a copy.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using G = render::Geometry;

MinMax Bounds(const G &geometry) { return geometry.GetMinMax(); }

using RenderGeometryClass = Class<G,
    Constructor<>,
    Method<"GetMaterialCount", &G::GetMaterialCount>,
    Method<"GetMinMax", &Bounds>>;

using RenderGeometryListClass = Class<shared_array_list<G *>, Constructor<>>;

} // namespace

ClassRecord& render_geometry_class = RenderGeometryClass::record;
ClassRecord& render_geometry_list_class = RenderGeometryListClass::record;

} // namespace vx::binding
