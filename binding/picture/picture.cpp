// The Lua class Picture: pixels, drawing state, blits and the picture enumerations as constants.
// Sizes and coordinates go to the engine unchanged: it refuses sizes it cannot allocate, and
// every pixel access and drawing operation is clipped to the picture.
#include "binding/picture/picture_types.h"
#include "binding/runtime/class_declaration.h"

#include <cstdint>
#include <limits>

namespace vx::binding {
namespace {

using P = Picture;

// Compare changes nothing, yet its prototypes are listed without " const": taking the picture as
// a plain one drops the suffix, while its type test still names the const picture.
bool CompareWith(P &picture, const P &other, float tolerance) { return picture.Compare(other, tolerance); }

// Used as a constructor form, so its arguments are counted from 0 with no picture before them. The
// new object leaves as a raw pointer and nothing here keeps it.
Picture *Allocated(unsigned width, unsigned height, P::Format format) { return new Picture(width, height, format); }

// One number per byte; never more bytes than the buffer holds.
Pushed Data(const P &picture, lua_State *L) {
	// One operand is widened before the multiplication, so the product is formed in 64 bits: a
	// stride of 65536 with 65536 rows gives 4294967296, where 32-bit arithmetic would wrap to 0. A
	// stride of 16 bytes and 2 rows give 32.
	uint64_t count = uint64_t(picture.GetStride()) * picture.GetHeight();
	// The cap comes before the table limit, so the refusal depends on the bytes that will really
	// be read: a product of 32 with a buffer of 24 bytes yields 24 entries.
	if (count > picture.GetBufferSize())
		count = picture.GetBufferSize();
	// A Lua table holds at most 2^31 - 1 entries in its array part.
	if (count > uint64_t(std::numeric_limits<int>::max()))
		luaL_error(L, "picture too large for a table");
	// luaL_error does not return, so from here on count fits an int and the casts below lose
	// nothing. It may leave by a long jump, so keep objects that need a destructor out of the code
	// above it.
	const uint8_t *bytes = picture.GetData();
	// Reserving the whole array part at once spares Lua from growing the table again and again
	// during the loop. A count of 0 gives an empty table, and the byte pointer is then never read.
	lua_createtable(L, int(count), 0);
	// Lua arrays start at 1, so byte 0 goes to index 1 and the last byte to index count.
	for (uint64_t i = 0; i < count; ++i) {
		// The values are raw bytes from 0 to 255, whatever the format. For RGBA16 or RGBAF a
		// script has to put the channels together itself.
		lua_pushinteger(L, bytes[i]);
		// The byte is on top of the stack and the table just below it, hence -2. lua_rawseti pops
		// the byte, so the stack stays level over the loop and ends with the table on top.
		lua_rawseti(L, -2, int(i + 1));
	}
	// The number of values left for Lua, here the table alone. It is a copy, so changing its
	// entries does not touch the picture.
	return {1};
}

// The entry has no Defaults, so the four bounds are given together; ClearClipping is bound
// separately for removing them.
void SetClipping(P &picture, int sx, int sy, int ex, int ey) { picture.SetClipping(sx, sy, ex, ey); }

// Chosen when Lua argument 4 converts to iVector2, with the picture as argument 1, the source as 2
// and the rectangle as 3. Position names that same argument 3, since Spell counts the picture as
// 0.
bool BlitAt(P &picture, const P &source, iRect rect, iVector2 position) { return picture.Blit(source, rect, position); }
// The form taken when argument 4 is not a position. It accepts a target rectangle, which may
// differ in size from the source rectangle, and so needs a filter, Bilinear if the script names
// none.
bool BlitInto(P &picture, const P &source, iRect rect, iRect target, P::Filter filter) {
	return picture.Blit(source, rect, target, filter);
}
// There is no source rectangle here: the one rectangle is the target. Its entry still uses the
// Source alias, which just spells argument 2 as vx::iRect, so go by the position of the argument
// and not by the alias name.
bool BlitTransform(P &picture, const P &source, iRect target, const Matrix3 &m, P::Filter filter) {
	return picture.BlitTransform(source, target, m, filter);
}
// Takes the same arguments as BlitAt but has a single form, so nothing is tested to choose it. As
// with the other blits, the engine's bool goes back to the script unchanged.
bool BlitCopy(P &picture, const P &source, iRect rect, iVector2 position) {
	return picture.BlitCopy(source, rect, position);
}

// A missing text draws nothing.
void DrawText(P &picture, FontEngine &font, const char *text, float x, float y) {
	// The test is for null alone; an empty string goes on to the engine. GetTextRect of FontEngine
	// treats a null text in the matching way, with an empty rectangle, so measuring and drawing
	// agree.
	if (text)
		picture.DrawText(font, text, x, y);
}

using Position = Spell<3, "vx::iVector2">;
// The picture interface spells its rectangles by the alias, where the math classes use the template.
using Source = Spell<2, "vx::iRect">;
using Target = Spell<3, "vx::iRect">;

using PictureClass =
    Class<P,
          Constructors<Args<>, Form<&Allocated, Spell<0, "uint">, Spell<1, "uint">>, Args<const P &>>,
          Method<"GetWidth", &P::GetWidth>,
          Method<"GetHeight", &P::GetHeight>,
          Method<"GetCenter", &P::GetCenter>,
          Method<"GetStride", &P::GetStride>,
          Method<"GetFormat", &P::GetFormat>,
          Method<"GetRect", &P::GetRect>,
          Overloads<"AllocAs",
                    Form<Pick<bool(unsigned, unsigned, P::Format)>(&P::AllocAs), Spell<1, "uint">, Spell<2, "uint">>,
                    Form<Pick<bool(const P &)>(&P::AllocAs)>>,
          Method<"Free", &P::Free>,
          Method<"GetData", &Data>,
          Method<"ClearClipping", &P::ClearClipping>,
          Method<"SetClipping", &SetClipping>,
          Method<"ClearRGBA", &P::ClearRGBA, Defaults<1.f>>,
          Method<"GetPixelRGBA", &P::GetPixelRGBA>,
          Method<"PutPixelRGBA", &P::PutPixelRGBA, Defaults<1.f>>,
          Method<"BlendPixelRGBA", &P::BlendPixelRGBA, Defaults<1.f>>,
          Method<"SetFillColorRGBA", &P::SetFillColorRGBA, Defaults<1.f>>,
          Method<"SetPenColorRGBA", &P::SetPenColorRGBA, Defaults<1.f>>,
          Method<"BlitCopy", &BlitCopy, Source, Position>,
          Overloads<"Blit",
                    Form<&BlitAt, Source, Position, When<Converts<iVector2>(4)>>,
                    Form<&BlitInto, Source, Target, Defaults<P::Bilinear>, Otherwise>>,
          Method<"BlitTransform", &BlitTransform, Source, Defaults<P::Bilinear>>,
          Method<"Flip", &P::Flip>,
          Method<"Crop", &P::Crop>,
          Method<"Resize", &P::Resize, Defaults<P::Bilinear>, Spell<1, "uint">, Spell<2, "uint">>,
          Method<"Convert", &P::Convert>,
          Method<"SetFillMode", &P::SetFillMode>,
          Method<"SetPenMode", &P::SetPenMode>,
          Method<"SetPenWidth", &P::SetPenWidth>,
          Method<"SetPenCap", &P::SetPenCap>,
          Method<"SetLineJoin", &P::SetLineJoin>,
          Method<"SetInnerJoin", &P::SetInnerJoin>,
          Method<"MoveTo", &P::MoveTo>,
          Method<"LineTo", &P::LineTo>,
          Method<"ClosePolygon", &P::ClosePolygon>,
          Method<"AddRoundedRect", &P::AddRoundedRect>,
          Method<"AddEllipse", &P::AddEllipse>,
          Method<"AddCircle", &P::AddCircle>,
          Method<"DrawPath", &P::DrawPath>,
          Method<"DrawLine", &P::DrawLine>,
          Method<"DrawRect", &P::DrawRect>,
          Method<"DrawRoundedRect", &P::DrawRoundedRect>,
          Method<"DrawEllipse", &P::DrawEllipse>,
          Method<"DrawCircle", &P::DrawCircle>,
          Method<"DrawGlyph", &P::DrawGlyph, Spell<2, "uint">>,
          Method<"DrawText", &DrawText>,
          Method<"Compare", &CompareWith, Spell<0, "vx::Picture const *">, Defaults<0.f>>,
          Constant<"Gray8", P::Gray8>,
          Constant<"Gray16", P::Gray16>,
          Constant<"GrayF", P::GrayF>,
          Constant<"RGB555", P::RGB555>,
          Constant<"RGB565", P::RGB565>,
          Constant<"RGB8", P::RGB8>,
          Constant<"BGR8", P::BGR8>,
          Constant<"RGBA8", P::RGBA8>,
          Constant<"BGRA8", P::BGRA8>,
          Constant<"ARGB8", P::ARGB8>,
          Constant<"ABGR8", P::ABGR8>,
          Constant<"RGB16", P::RGB16>,
          Constant<"BGR16", P::BGR16>,
          Constant<"RGBA16", P::RGBA16>,
          Constant<"BGRA16", P::BGRA16>,
          Constant<"ARGB16", P::ARGB16>,
          Constant<"ABGR16", P::ABGR16>,
          Constant<"RGBF", P::RGBF>,
          Constant<"BGRF", P::BGRF>,
          Constant<"RGBAF", P::RGBAF>,
          Constant<"BGRAF", P::BGRAF>,
          Constant<"ARGBF", P::ARGBF>,
          Constant<"ABGRF", P::ABGRF>,
          Constant<"InvalidFormat", P::InvalidFormat>,
          Constant<"BrushNone", P::BrushNone>,
          Constant<"BrushSolid", P::BrushSolid>,
          Constant<"PenNone", P::PenNone>,
          Constant<"PenSolid", P::PenSolid>,
          Constant<"ButtCap", P::ButtCap>,
          Constant<"SquareCap", P::SquareCap>,
          Constant<"RoundCap", P::RoundCap>,
          Constant<"MiterJoin", P::MiterJoin>,
          Constant<"MiterJoinRevert", P::MiterJoinRevert>,
          Constant<"RoundJoin", P::RoundJoin>,
          Constant<"BevelJoin", P::BevelJoin>,
          Constant<"MiterJoinRound", P::MiterJoinRound>,
          Constant<"InnerBevel", P::InnerBevel>,
          Constant<"InnerMiter", P::InnerMiter>,
          Constant<"InnerJag", P::InnerJag>,
          Constant<"InnerRound", P::InnerRound>,
          Constant<"Nearest", P::Nearest>,
          Constant<"Bilinear", P::Bilinear>,
          Constant<"Hanning", P::Hanning>,
          Constant<"Hamming", P::Hamming>,
          Constant<"Hermite", P::Hermite>,
          Constant<"Quadric", P::Quadric>,
          Constant<"Bicubic", P::Bicubic>,
          Constant<"Kaiser", P::Kaiser>,
          Constant<"Catrom", P::Catrom>,
          Constant<"Mitchell", P::Mitchell>,
          Constant<"Spline16", P::Spline16>,
          Constant<"Spline36", P::Spline36>,
          Constant<"Gaussian", P::Gaussian>,
          Constant<"Bessel", P::Bessel>,
          Constant<"Sinc36", P::Sinc36>,
          Constant<"Sinc64", P::Sinc64>,
          Constant<"Sinc256", P::Sinc256>,
          Constant<"Lanczos36", P::Lanczos36>,
          Constant<"Lanczos64", P::Lanczos64>,
          Constant<"Lanczos256", P::Lanczos256>,
          Constant<"Blackman36", P::Blackman36>,
          Constant<"Blackman64", P::Blackman64>,
          Constant<"Blackman256", P::Blackman256>>;

} // namespace

// The enumeration values are listed one by one above, so a format or filter added to the engine
// has no name in Lua until it gets a Constant there. Defaults fill parameters from the end: the
// 1.f of the RGBA calls stands for the last component, and Compare without a tolerance runs with
// 0.
ClassRecord &picture_class = PictureClass::record;

} // namespace vx::binding
