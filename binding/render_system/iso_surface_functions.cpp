// The render system's functions over core geometries and iso-surfaces: debug lines of a mesh, and
// iso-surfaces into render geometries. A field polygonised on a worker is a copy owned by the task
// chain, so that a blob the script drops or changes meanwhile is never read.
#include "binding/geometry/geometry_types.h"
#include "binding/io/io_types.h"
#include "binding/module_parts.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"
#include "engine/render_system/debug_shapes.h"
#include "engine/render_system/iso_surface_render_geometry.h"

#include <utility>

namespace vx::binding {
namespace {

// Parameters are counted from zero in the registration below, so colour is number 2 there. The
// length comes last, which lets the single default of 0.1 stand in when a script leaves it out.
void DrawNormals(render::RenderSystem &system, const core::Geometry &geometry, const ColorArg &color, float length) {
	core::DrawGeometryNormals(system, geometry, color, length);
}
// Takes one colour for the tangents and one for the bitangents, parameters 2 and 3 of the
// registration, followed by the same optional length as DrawNormals.
void DrawTangents(render::RenderSystem &system,
                  const core::Geometry &geometry,
                  const ColorArg &t_color,
                  const ColorArg &b_color,
                  float length) {
	core::DrawGeometryTangents(system, geometry, t_color, b_color, length);
}

// Checks and copies the field on the calling thread, then hands the work to the engine and returns
// its future without waiting. The script may go on at once, but has the finished geometry only
// when that future is done.
future<void> PolygoniseToRender(lua_State *L,
                                render::RenderSystem &system,
                                render::Geometry &geometry,
                                render::Material &material,
                                uint32_t w,
                                uint32_t h,
                                uint32_t d,
                                const BinaryBlob &field,
                                float isolevel,
                                core::IsoSurface &surface,
                                const Vector3Arg &scale) {
	// The check against w, h and d has to come first, while the Lua state is at hand: the engine
	// call below is not given one, so a field of the wrong size could no longer be reported to the
	// script from there.
	CheckField(L, field, w, h, d);
	BinaryBlob copy(field);
	// A copy that did not get its memory is recognised by a size that differs from the source.
	// Without this test the polygoniser would be given dimensions that were checked against the
	// script's field but not against the shorter copy.
	if (copy.GetDataSize() != field.GetDataSize())
		RaiseOutOfMemory(L);
	// The move passes the copied data on without duplicating it again. The local blob must not be
	// read after this call.
	return core::PolygoniseIsoSurfaceToRenderGeometry(
	    system, geometry, material, w, h, d, std::move(copy), isolevel, surface, scale);
}
// The form for a call without a scale. It goes through the full form, so the size check, the copy
// and the out-of-memory test hold for both and need changing in one place only.
future<void> PolygoniseToRenderUnscaled(lua_State *L,
                                        render::RenderSystem &system,
                                        render::Geometry &geometry,
                                        render::Material &material,
                                        uint32_t w,
                                        uint32_t h,
                                        uint32_t d,
                                        const BinaryBlob &field,
                                        float isolevel,
                                        core::IsoSurface &surface) {
	Vector3Arg unit;
	// A factor of 1 on each axis leaves the surface at the size the polygoniser gives it.
	unit.x = unit.y = unit.z = 1;
	return PolygoniseToRender(L, system, geometry, material, w, h, d, field, isolevel, surface, unit);
}

// The render-side resources of geometry and materials, and what frames draw, beside the render
// system's own part.
ClassRecord *const classes[] = {
    &render_material_class, &render_material_list_class, &renderable_list_class, &render_pass_class};
const NamespaceRecord *const parts[] = {&render_geometry_functions, &render_material_functions};

} // namespace

// The numbers in Spell count the C++ parameters from zero, lua_State included where a function
// takes one. In PolygoniseToRender L is 0, so w, h and d are 4, 5 and 6 and the scale is 10;
// DrawNormals takes no L, so its colour is 2. Adding or moving a parameter means renumbering
// these.
const NamespaceRecord render_geometry_part{
    .name = "vx",
    .functions = NamespaceMembers<
        FunctionOverloads<"vx::core::DrawGeometryNormals",
                          Form<&DrawNormals, Defaults<0.1f>, Spell<2, "vx::Color const &">>>,
        FunctionOverloads<
            "vx::core::DrawGeometryTangents",
            Form<&DrawTangents, Defaults<0.1f>, Spell<2, "vx::Color const &">, Spell<3, "vx::Color const &">>>,
        Function<"vx::core::IsoSurfaceToRenderGeometry", &core::IsoSurfaceToRenderGeometry>,
        FunctionOverloads<"vx::core::PolygoniseIsoSurfaceToRenderGeometry",
                          Form<&PolygoniseToRender,
                               Spell<4, "uint">,
                               Spell<5, "uint">,
                               Spell<6, "uint">,
                               Spell<10, "vx::Vector3 const &">>,
                          Form<&PolygoniseToRenderUnscaled, Spell<4, "uint">, Spell<5, "uint">, Spell<6, "uint">>>>::
        functions,
    .classes = classes,
    .parts = parts,
};

} // namespace vx::binding
