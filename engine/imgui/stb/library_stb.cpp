/*
 * Defines stb_truetype and stb_rect_pack functions under their own C names and passes each call on
 * to libstb through a table of its entry points. Stb fetches that table, loading the library on
 * first use, and answers null when libstb could not be loaded. Each forwarder asks Stb itself, so
 * no setup call has to come first; LoadStb lets a caller learn the outcome beforehand.
 */
#include "engine/imgui/stb/library_stb.h"

#include "engine/foundation/system_library.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace vx::gui {
namespace {

// Each name here becomes a member of StbLibrary, which the forwarders below call, so a new
// forwarder needs its name in this list too.
#define VX_STB_ENTRY_POINTS(X)                                                                                         \
	X(stbrp_pack_rects)                                                                                                \
	X(stbtt_FindGlyphIndex)                                                                                            \
	X(stbtt_GetFontOffsetForIndex)                                                                                     \
	X(stbtt_GetFontVMetrics)                                                                                           \
	X(stbtt_GetGlyphBitmapBoxSubpixel)                                                                                 \
	X(stbtt_GetPackedQuad)                                                                                             \
	X(stbtt_InitFont)                                                                                                  \
	X(stbtt_PackBegin)                                                                                                 \
	X(stbtt_PackEnd)                                                                                                   \
	X(stbtt_PackFontRangesRenderIntoRects)                                                                             \
	X(stbtt_ScaleForMappingEmToPixels)                                                                                 \
	X(stbtt_ScaleForPixelHeight)

VX_SYSTEM_LIBRARY_TABLE(StbLibrary, VX_STB_ENTRY_POINTS)

const StbLibrary *Stb() { return LoadedOnce<StbLibrary>("libstb.so.0", "Failed to load libstb"); }

} // namespace

bool LoadStb() { return Stb() != nullptr; }

} // namespace vx::gui

// The macro declares a local and returns, so it must be a function's last statement and stand in
// it once; the caller writes the final semicolon. The call goes through the table's member: a
// plain call by the same name would reach the forwarder itself and recurse without end.
#define VX_FORWARD(name, fail, ...)                                                                                    \
	const auto *library = vx::gui::Stb();                                                                              \
	if (!library)                                                                                                      \
		return fail;                                                                                                   \
	return library->name(__VA_ARGS__)

// The program's own callers reach these; the program does not export them (host/program_exports.map),
// so libstb itself and every other library keep binding to libstb's own definitions.
extern "C" {
// 0 is the packer's answer when not every rectangle found a place; without libstb the rectangles
// are left as they came.
int stbrp_pack_rects(stbrp_context *context, stbrp_rect *rects, int count) {
	VX_FORWARD(stbrp_pack_rects, 0, context, rects, count);
}
// Glyph 0 is what stb_truetype gives for a character the font lacks.
int stbtt_FindGlyphIndex(const stbtt_fontinfo *info, int code_point) {
	VX_FORWARD(stbtt_FindGlyphIndex, 0, info, code_point);
}
int stbtt_GetFontOffsetForIndex(const unsigned char *data, int index) {
	// -1 is stb_truetype's answer for a font index that does not exist; 0 would be a valid offset,
	// that of a plain single-font file.
	VX_FORWARD(stbtt_GetFontOffsetForIndex, -1, data, index);
}
void stbtt_GetFontVMetrics(const stbtt_fontinfo *info, int *ascent, int *descent, int *line_gap) {
	// A void function has no failure value to hand to VX_FORWARD, so the test is written out.
	// Without libstb the outputs keep what the caller had in them.
	const auto *library = vx::gui::Stb();
	if (library)
		library->stbtt_GetFontVMetrics(info, ascent, descent, line_gap);
}
void stbtt_GetGlyphBitmapBoxSubpixel(const stbtt_fontinfo *font, int glyph, float scale_x, float scale_y, float shift_x,
                                     float shift_y, int *ix0, int *iy0, int *ix1, int *iy1) {
	const auto *library = vx::gui::Stb();
	if (library)
		library->stbtt_GetGlyphBitmapBoxSubpixel(font, glyph, scale_x, scale_y, shift_x, shift_y, ix0, iy0, ix1, iy1);
}
void stbtt_GetPackedQuad(const stbtt_packedchar *chars, int width, int height, int index, float *x, float *y,
                         stbtt_aligned_quad *quad, int align_to_integer) {
	const auto *library = vx::gui::Stb();
	if (library)
		library->stbtt_GetPackedQuad(chars, width, height, index, x, y, quad, align_to_integer);
}
int stbtt_InitFont(stbtt_fontinfo *info, const unsigned char *data, int offset) {
	VX_FORWARD(stbtt_InitFont, 0, info, data, offset);
}
int stbtt_PackBegin(stbtt_pack_context *context, unsigned char *pixels, int width, int height, int stride, int padding,
                    void *alloc_context) {
	VX_FORWARD(stbtt_PackBegin, 0, context, pixels, width, height, stride, padding, alloc_context);
}
void stbtt_PackEnd(stbtt_pack_context *context) {
	// Without libstb, stbtt_PackBegin answered 0 and allocated nothing, so there is nothing to
	// release.
	const auto *library = vx::gui::Stb();
	if (library)
		library->stbtt_PackEnd(context);
}
int stbtt_PackFontRangesRenderIntoRects(stbtt_pack_context *context, const stbtt_fontinfo *info,
                                        stbtt_pack_range *ranges, int count, stbrp_rect *rects) {
	VX_FORWARD(stbtt_PackFontRangesRenderIntoRects, 0, context, info, ranges, count, rects);
}
// Without libstb the scale is 0, which a caller must not divide by.
float stbtt_ScaleForMappingEmToPixels(const stbtt_fontinfo *info, float pixels) {
	VX_FORWARD(stbtt_ScaleForMappingEmToPixels, 0.0f, info, pixels);
}
float stbtt_ScaleForPixelHeight(const stbtt_fontinfo *info, float pixels) {
	VX_FORWARD(stbtt_ScaleForPixelHeight, 0.0f, info, pixels);
}
}
