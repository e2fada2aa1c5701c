#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/picture/glyph_cache.h"

#include <cstdint>

namespace vx {

// A glyph's coverage bounds in whole pixels around its origin on the baseline, y downward, the
// end corner one past the last covered column and row (all zero for a glyph without pixels),
// and how far the pen moves after it.
struct GlyphInfo {
	iRect rect{0, 0, 0, 0};
	Vector2 advance{0, 0};
};

// TrueType glyph metrics and 8-bit coverage through AGG's FreeType engine. Font files are read
// whole through the engine filesystem and kept: FreeType reads its faces straight from them.
class FontEngine : public shared_object {
public:
	static constexpr unsigned kMaxFonts = 32;
	static constexpr const char *kDefaultFont = "@core/fonts/default.ttf";
	// A glyph's coverage is kept whole, so its memory grows with the square of the size (a glyph
	// of 65535 pixels, FreeType's own cap, takes gigabytes): larger sizes are refused. For the same
	// reason a glyph whose outline reaches past GlyphOutlineLimit (8 em from its origin, 2^28
	// pixels in all) is no glyph: the font cannot give it, and nothing of it is rasterised.
	static constexpr float kMaxSize = 8192;

	// Starts with the default font at size 12 when it can be read, else with no font.
	FontEngine();
	FontEngine(const FontEngine &) = delete;
	FontEngine &operator=(const FontEngine &) = delete;
	~FontEngine() override;

	// Makes the font file at the path (compared byte for byte) current. False when a 33rd
	// distinct path is asked for, the file cannot be read or is empty, or it is no font.
	bool SetFont(const char *path, bool hinting = false);
	// Glyph width and height in pixels. A size that is not a number, not above 0 or above
	// kMaxSize is ignored.
	void SetSize(float size);
	float GetSize() const { return size; }
	uint32_t GetFontCount() const { return font_count; }

	GlyphInfo GetGlyphInfo(uint32_t code_point);
	// The font's kerning of the pair in pixels (0, 0 when it has none); false, with 0, 0, when
	// the first code point is 0 or either glyph is missing.
	bool GetKerning(uint32_t first, uint32_t second, float &x, float &y);
	// The same with the first character of each UTF-8 text (an empty text gives code point 0).
	bool GetKerning(const char *first, const char *second, float &x, float &y);
	// The box of the laid-out text: from x to the furthest pen position, from the highest glyph
	// top to the last line's lowest point below the summed line offsets; a line feed starts a
	// line `size` (truncated) lower. y does not enter the box.
	fRect GetTextRect(const char *text, float x, float y);

	struct FontFile {
		string path;
		ByteArray data;
	};

	// Declared before the engine and its cache so that they, and with them every face read from
	// these bytes, are destroyed first.
	FontFile fonts[kMaxFonts];
	agg::font_engine_freetype_int32 engine;
	GlyphCache cache;
	uint32_t font_count = 0;
	float size = 12;
};

} // namespace vx
