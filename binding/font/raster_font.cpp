// The Lua class RasterFont: a TrueType font rasterised into page textures, written into the
// render system's text batch. A missing text or path is refused by the font, never passed on.
#include "binding/font/font_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {
namespace {

using render::RasterFont;
using render::RenderSystem;
// A position and a colour are boxes or tables of numbers, passed by value.
using Position = Vector3ArgOf<"vx::Vector3">;
using Tint = ColorArgOf<"vx::Color">;

bool Prepare(RasterFont &font, RenderSystem &system, const char *text) { return text && font.Prepare(system, text); }
bool WriteAll(RasterFont &font,
              RenderSystem &system,
              const char *text,
              Position position,
              Tint color,
              float scale,
              bool snap,
              bool face_view) {
	return text && font.Write(system, text, position, color, scale, snap, face_view);
}
bool WriteSnapped(
    RasterFont &font, RenderSystem &system, const char *text, Position position, Tint color, float scale, bool snap) {
	return WriteAll(font, system, text, position, color, scale, snap, true);
}
bool WriteScaled(RasterFont &font, RenderSystem &system, const char *text, Position position, Tint color, float scale) {
	return WriteAll(font, system, text, position, color, scale, true, true);
}
bool WriteColored(RasterFont &font, RenderSystem &system, const char *text, Position position, Tint color) {
	return WriteAll(font, system, text, position, color, 1, true, true);
}
bool WriteWhite(RasterFont &font, RenderSystem &system, const char *text, Position position) {
	return text && font.Write(system, text, position);
}
// A missing text measures as nothing at the pen.
fRect TextRect(RasterFont &font, RenderSystem &system, const char *text) {
	return text ? font.GetTextRect(system, text) : fRect{0, 0, 0, 0};
}
// The render system is const to scripts here; selecting this font on its shared font engine is
// the only change these make to it.
bool Load(RasterFont &font, const RenderSystem &system, const char *path) {
	return path && font.Load(const_cast<RenderSystem &>(system), path);
}
bool Save(const RasterFont &font, const RenderSystem &system, const char *path) {
	return path && font.Save(const_cast<RenderSystem &>(system), path);
}

using RasterFontClass = Class<RasterFont,
                              Constructors<Form<&Construct<RasterFont, const char *, float, uint32_t, uint32_t, bool>,
                                                Defaults<512u, 2u, false>,
                                                Spell<2, "uint">,
                                                Spell<3, "uint">>>,
                              Method<"Prepare", &Prepare>,
                              Overloads<"Write",
                                        Form<&WriteAll>,
                                        Form<&WriteSnapped>,
                                        Form<&WriteScaled>,
                                        Form<&WriteColored>,
                                        Form<&WriteWhite>>,
                              Method<"GetTextRect", &TextRect>,
                              Method<"Load", &Load>,
                              Method<"Save", &Save>>;

} // namespace

ClassRecord &raster_font_class = RasterFontClass::record;

} // namespace vx::binding
