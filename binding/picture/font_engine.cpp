// The Lua class FontEngine: a font file and size for measuring and drawing glyphs.
#include "binding/picture/picture_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using F = FontEngine;

// A missing text measures as nothing at the start position.
fRect TextRect(F &font, const char *text, float x, float y) {
	// With x = 10 and y = 20 a null text gives {10, 20, 10, 20}, a rectangle of no width or
	// height, and the null pointer does not reach the engine. An empty string is not null and is
	// measured by the engine.
	if (!text)
		return {x, y, x, y};
	return font.GetTextRect(text, x, y);
}

using FontEngineClass = Class<F,
                              Constructor<>,
                              Method<"SetFont", &F::SetFont, Defaults<false>>,
                              Method<"SetSize", &F::SetSize>,
                              Method<"GetGlyphInfo", &F::GetGlyphInfo, Spell<1, "uint">>,
                              Method<"GetTextRect", &TextRect>,
                              Overloads<"GetKerning",
                                        Form<Pick<bool(uint32_t, uint32_t, float &, float &)>(&F::GetKerning),
                                             Outs<3, 4>,
                                             Spell<1, "uint">,
                                             Spell<2, "uint">,
                                             Spell<3, "float &">,
                                             Spell<4, "float &">,
                                             When<IsNumber(2), IsNumber(3)>>,
                                        Form<Pick<bool(const char *, const char *, float &, float &)>(&F::GetKerning),
                                             Outs<3, 4>,
                                             Spell<3, "float &">,
                                             Spell<4, "float &">,
                                             Otherwise>>>;

} // namespace

// GetKerning in the list above picks its form by the two glyph arguments: two numbers select the
// code form, anything else the string form. When counts Lua stack slots from 1 with the font
// first, so it tests 2 and 3, while Spell and Outs count the font as 0 and name the same arguments
// 1 and 2, with the two float results at 3 and 4.
ClassRecord &font_engine_class = FontEngineClass::record;

} // namespace vx::binding
