/*
 * Defines the FreeType functions that AGG's font engine calls and passes each on to the system
 * library, which is loaded at the first call. All of them get their function table from
 * FreeType(), and when it is null they return a failure value without touching their output
 * arguments. FT_Load_Glyph alone adds a step of its own: it measures the loaded outline and turns
 * one that is too large into an error.
 */
#include "engine/picture/freetype/library_freetype.h"

#include "engine/foundation/system_library.h"
#include "engine/picture/freetype/glyph_outline_limit.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace vx {
namespace {

// The forwarders below call through the table member of the same name, so a new forwarder needs
// its name in this list as well.
#define VX_FREETYPE_ENTRY_POINTS(X)                                                                                    \
	X(FT_Init_FreeType)                                                                                                \
	X(FT_Done_FreeType)                                                                                                \
	X(FT_New_Face)                                                                                                     \
	X(FT_New_Memory_Face)                                                                                              \
	X(FT_Attach_File)                                                                                                  \
	X(FT_Done_Face)                                                                                                    \
	X(FT_Select_Charmap)                                                                                               \
	X(FT_Set_Char_Size)                                                                                                \
	X(FT_Set_Pixel_Sizes)                                                                                              \
	X(FT_Get_Char_Index)                                                                                               \
	X(FT_Get_Kerning)                                                                                                  \
	X(FT_Load_Glyph)                                                                                                   \
	X(FT_Render_Glyph)

VX_SYSTEM_LIBRARY_TABLE(FreeTypeLibrary, VX_FREETYPE_ENTRY_POINTS)

const FreeTypeLibrary *FreeType() { return LoadedOnce<FreeTypeLibrary>("libfreetype.so.6", "Failed to load FreeType"); }

// Without the library no FreeType object exists, so only the start can be asked for.
constexpr FT_Error kNoLibrary = FT_Err_Cannot_Open_Resource;

} // namespace

// Shares the table with the forwarders, so it makes no second load. AGG's engine calls
// FT_Init_FreeType in its constructor, so creating a FontEngine already triggers the loading.
bool LoadFreeType() { return FreeType() != nullptr; }

} // namespace vx

// Expands to a declaration and an unfinished return, so it has to be the whole body of a function,
// with the semicolon added by the user. It declares a local called library, which is why the
// parameters are named library_in and library_out: a parameter called library would clash. The
// call goes through the table's member, not back into the function being defined.
#define VX_FORWARD(name, fail, ...)                                                                                    \
	const auto *library = vx::FreeType();                                                                              \
	return library ? library->name(__VA_ARGS__) : fail

// The program's own callers reach these; the program does not export them (host/program_exports.map),
// so FreeType itself and every other library keep binding to FreeType's own definitions.
extern "C" {
FT_Error FT_Init_FreeType(FT_Library *library_out) { VX_FORWARD(FT_Init_FreeType, vx::kNoLibrary, library_out); }
FT_Error FT_Done_FreeType(FT_Library library_in) { VX_FORWARD(FT_Done_FreeType, vx::kNoLibrary, library_in); }
FT_Error FT_New_Face(FT_Library library_in, const char *path, FT_Long index, FT_Face *face) {
	VX_FORWARD(FT_New_Face, vx::kNoLibrary, library_in, path, index, face);
}
// FreeType does not copy the bytes at base; they must stay in place until FT_Done_Face has closed
// the face.
FT_Error FT_New_Memory_Face(FT_Library library_in, const FT_Byte *base, FT_Long size, FT_Long index, FT_Face *face) {
	VX_FORWARD(FT_New_Memory_Face, vx::kNoLibrary, library_in, base, size, index, face);
}
FT_Error FT_Attach_File(FT_Face face, const char *path) { VX_FORWARD(FT_Attach_File, vx::kNoLibrary, face, path); }
FT_Error FT_Done_Face(FT_Face face) { VX_FORWARD(FT_Done_Face, vx::kNoLibrary, face); }
FT_Error FT_Select_Charmap(FT_Face face, FT_Encoding encoding) {
	VX_FORWARD(FT_Select_Charmap, vx::kNoLibrary, face, encoding);
}
FT_Error FT_Set_Char_Size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt horizontal_resolution,
                          FT_UInt vertical_resolution) {
	VX_FORWARD(FT_Set_Char_Size, vx::kNoLibrary, face, width, height, horizontal_resolution, vertical_resolution);
}
// The size set here or by FT_Set_Char_Size is what GlyphOutlineFits reads back from the face, so
// it must be set before glyphs are loaded. At 12 pixels an outline may reach 8 × 12 = 96 pixels,
// or 6144 in 26.6 units; at 6 pixels the minimum of 64 applies instead of 48.
FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt width, FT_UInt height) {
	VX_FORWARD(FT_Set_Pixel_Sizes, vx::kNoLibrary, face, width, height);
}
// Returns a glyph index and not an error code, so it fails with 0, FreeType's index for a missing
// character.
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code) { VX_FORWARD(FT_Get_Char_Index, 0, face, code); }
FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left, FT_UInt right, FT_UInt mode, FT_Vector *kerning) {
	VX_FORWARD(FT_Get_Kerning, vx::kNoLibrary, face, left, right, mode, kerning);
}
// AGG's font engine rasterises a glyph as soon as it is loaded: a glyph whose outline reaches past
// the limit is refused here, as one the font cannot give, before any of it is rasterised or cached.
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph, FT_Int32 flags) {
	const auto *library = vx::FreeType();
	if (!library)
		return vx::kNoLibrary;
	const FT_Error error = library->FT_Load_Glyph(face, glyph, flags);
	// Reads as (error or fits) ? error : overflow. The slot is inspected only after a load that
	// succeeded, and a glyph that fits returns error, which is then 0. A refused glyph makes
	// prepare_glyph fail, so GlyphCache::glyph answers null for it.
	return error || vx::GlyphOutlineFits(*face) ? error : FT_Err_Raster_Overflow;
}
FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode mode) {
	VX_FORWARD(FT_Render_Glyph, vx::kNoLibrary, slot, mode);
}
}
