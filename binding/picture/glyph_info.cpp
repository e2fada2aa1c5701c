// The Lua class GlyphInfo: the bounds and advance of one glyph.
#include "binding/picture/picture_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using GlyphInfoClass = Class<GlyphInfo,
                             Constructor<>,
                             Attribute<"rect", &GlyphInfo::rect, Spell<1, "vx::iRect *">>,
                             Attribute<"advance", &GlyphInfo::advance, Spell<1, "vx::Vector2 *">>>;

} // namespace

ClassRecord &glyph_info_class = GlyphInfoClass::record;

} // namespace vx::binding
