// The Lua class SimpleGraphicSceneOverlay: a scene component that scripts fill with primitives
// every frame. The overlay itself holds the textures, fonts and geometries it is given until it
// has drawn them, so the script's values may be collected at any time.
#include "binding/font/font_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/scene/scene_overlay_types.h"

namespace vx::binding {
namespace {

using O = core::SimpleGraphicSceneOverlay;

// Forwards a script's drawing calls to the overlay, one free function per primitive, while the
// plain state setters and getters are bound straight to the members. The wrappers take colours as
// ColorArg and stop a missing font or geometry before the overlay sees it. In argument numbers the
// overlay counts as 1, so a line's coordinates are 2 to 7 and its colours 8 and 9.
void Line(O &overlay, float x1, float y1, float z1, float x2, float y2, float z2, ColorArg c1, ColorArg c2) {
	overlay.Line(x1, y1, z1, x2, y2, z2, c1, c2);
}
void Triangle(O &overlay,
              float x1,
              float y1,
              float z1,
              float x2,
              float y2,
              float z2,
              float x3,
              float y3,
              float z3,
              ColorArg c1,
              ColorArg c2,
              ColorArg c3) {
	overlay.Triangle(x1, y1, z1, x2, y2, z2, x3, y3, z3, c1, c2, c3);
}
// The class declaration gives size a default of 1, so a script may leave it out; it has to stay
// the last parameter for that. The font has no default.
void Text(O &overlay,
          lua_State *L,
          float x,
          float y,
          float z,
          const char *text,
          ColorArg color,
          render::RasterFont *font,
          float size) {
	// The 7 is the font's place as the script counts: overlay 1, x, y and z 2 to 4, text 5, color
	// 6, font 7. The lua_State is no script argument and is skipped. Adding or moving a parameter
	// ahead of the font means changing this number.
	if (!font)
		RaiseKindError(L, "vx::core::SimpleGraphicSceneOverlay::Text", 7, "vx::render::RasterFont *");
	overlay.Text(x, y, z, text, color, font, size);
}
// Four corners share just two texture coordinate pairs, (u0, v0) and (u1, v1), but have a colour
// each. The texture is argument 18, after 12 coordinates and 4 texture numbers. It is passed on
// unchecked, so a null one reaches the overlay, unlike a null font or geometry.
void Quad(O &overlay,
          float x1,
          float y1,
          float z1,
          float x2,
          float y2,
          float z2,
          float x3,
          float y3,
          float z3,
          float x4,
          float y4,
          float z4,
          float u0,
          float v0,
          float u1,
          float v1,
          gpu::Texture *texture,
          ColorArg c1,
          ColorArg c2,
          ColorArg c3,
          ColorArg c4) {
	overlay.Quad(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4, u0, v0, u1, v1, texture, c1, c2, c3, c4);
}
void Geometry(O &overlay,
              float x,
              float y,
              float z,
              float rx,
              float ry,
              float rz,
              float sx,
              float sy,
              float sz,
              render::Geometry *geometry,
              lua_State *L) {
	// Geometry is argument 11: the overlay, then nine numbers for position, rotation and scale.
	// None of the nine has a default, so an unscaled geometry still needs its three scale values.
	if (!geometry)
		RaiseKindError(L, "vx::core::SimpleGraphicSceneOverlay::Geometry", 11, "vx::render::Geometry *");
	overlay.Geometry(x, y, z, rx, ry, rz, sx, sy, sz, geometry);
}

using SimpleGraphicSceneOverlayClass = Class<O,
                                             Constructors<Args<bool>, Args<>>,
                                             Method<"GetIs2DOverlay", &O::GetIs2DOverlay>,
                                             Method<"SetIs2DOverlay", &O::SetIs2DOverlay>,
                                             Method<"SetBlendMode", &O::SetBlendMode>,
                                             Method<"GetBlendMode", &O::GetBlendMode>,
                                             Method<"SetDepthWrite", &O::SetDepthWrite>,
                                             Method<"GetDepthWrite", &O::GetDepthWrite>,
                                             Method<"SetDepthTest", &O::SetDepthTest>,
                                             Method<"GetDepthTest", &O::GetDepthTest>,
                                             Method<"Line", &Line>,
                                             Method<"Triangle", &Triangle>,
                                             Method<"Text", &Text, Defaults<1.f>>,
                                             Method<"Quad", &Quad>,
                                             Method<"Geometry", &Geometry>>;

} // namespace

// The class alias is local to this source file, so this reference is how others reach its record.
ClassRecord &simple_graphic_scene_overlay_class = SimpleGraphicSceneOverlayClass::record;

} // namespace vx::binding
