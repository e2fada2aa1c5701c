// The debug-shape functions of the module: crosses, frusta, boxes, cubes and squares drawn at once
// through a render system. Counts are checked against their tables, since the engine reads as
// many entries as the count says; a nil render system, frustum or box is refused.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/table_conversion.h"
#include "engine/render_system/debug_shapes.h"

#include <lauxlib.h>

namespace vx::binding {
namespace {

using RS = render::RenderSystem;
using Tint = ColorArgOf<"vx::Color">;
using TintPointer = ColorArgOf<"vx::Color const *">;
using Centre = Vector3ArgOf<"vx::Vector3 const &">;

// Turns the nullable pointer of the first argument into a reference, naming the called function in
// the error. Functions that take RS & directly do not go through here.
RS &System(lua_State *L, const char *name, RS *system) {
	if (!system)
		RaiseKindError(L, name, 1, "vx::render::RenderSystem *");
	return *system;
}
// Passes when the table holds at least count entries: extra ones are ignored, and a count of 0
// fits an empty table. With 3 entries and a count of 4 it raises. The argument number is fixed at
// 3, so a caller must take its table right after the system and the count.
template <class T> void Fits(lua_State *L, const char *name, const array<T> &table, uint32_t count) {
	if (table.size() < count)
		luaL_error(L,
		           "Error in %s (arg 3), the table holds %d entries but the count needs %f",
		           name,
		           int(table.size()),
		           double(count));
}

// The table is checked before the system, so when both are wrong the script hears about the table.
// One position is needed per cross.
void Cross(RS *system, uint32_t count, const array<Vector3> &positions, float size, Tint color, lua_State *L) {
	Fits(L, "DrawCross", positions, count);
	render::DrawCross(System(L, "vx::render::DrawCross", system), count, positions.data(), size, color);
}
// Past this declaration the plain name Frustum means this function here, so the engine's type
// needs its vx:: prefix.
void Frustum(RS *system, const vx::Frustum &frustum, Tint color, lua_State *L) {
	render::DrawFrustum(System(L, "vx::render::DrawFrustum", system), frustum, color);
}
// The count is in whole boxes, one MinMax entry each, and is compared with the table size
// unscaled.
void Boxes(RS *system, uint32_t count, const array<MinMax> &boxes, Tint color, lua_State *L) {
	Fits(L, "DrawMinMax", boxes, count);
	render::DrawMinMax(System(L, "vx::render::DrawMinMax", system), count, boxes.data(), color);
}
// The engine function takes the colour by address, so the argument is first converted into a local
// Color, which lives only until this call returns.
void Cube(RS &system, Centre centre, float half_size, TintPointer color) {
	const Color tint = color;
	render::DrawCube(system, centre, half_size, &tint);
}
// As in Cube, the colour's address is valid only for the duration of the call.
void FilledOBB(RS &system, const OBB &box, TintPointer color) {
	const Color tint = color;
	render::DrawFilledOBB(system, box, &tint);
}
// Takes no colour, unlike the other shapes here.
void Square(RS &system, Centre centre, float half_size) { render::DrawSquare(system, centre, half_size); }

using Count = Spell<1, "uint const">;

using ModuleMembers = NamespaceMembers<Function<"vx::render::DrawCross", &Cross, Count>,
                                       Function<"vx::render::DrawFrustum", &Frustum>,
                                       Function<"vx::render::DrawMinMax", &Boxes, Count>,
                                       Function<"vx::render::DrawCube", &Cube>,
                                       Function<"vx::render::DrawFilledOBB", &FilledOBB>,
                                       Function<"vx::render::DrawSquare", &Square>,
                                       Constant<"BlendOpaque", render::BlendOpaque>,
                                       Constant<"BlendAlpha", render::BlendAlpha>,
                                       Constant<"BlendAdditive", render::BlendAdditive>>;

} // namespace

// Functions and constants both come from the one ModuleMembers list, so a new entry there needs no
// change to this record.
const NamespaceRecord debug_shape_functions{
    .name = "vx", .functions = ModuleMembers::functions, .constants = ModuleMembers::constants};

} // namespace vx::binding
