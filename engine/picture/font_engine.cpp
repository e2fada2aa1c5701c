/*
 * Turns font files into glyph metrics, kerning and text extents. SetFont reads a file once into a
 * slot, hands its bytes to AGG's engine and tells the glyph cache whether a face is current; the
 * size setters only touch the engine, and the cache notices the change at its next lookup. The
 * measuring methods go through that cache, so they also move its previous and last glyph.
 */
#include "engine/picture/font_engine.h"

#include "engine/picture/freetype/glyph_outline_limit.h"
#include "engine/picture/freetype/library_freetype.h"

#include "engine/foundation/utf8.h"
#include "engine/foundation/vector.h"
#include "engine/io/filesystem.h"

#include <algorithm>
#include <cmath>

namespace vx {

// 4 × 8192 × 8192 is 2^28, exactly kMaxArea, so raising kMaxSize alone stops the build here.
static_assert(GlyphOutlineLimit::kMaxArea >= 4 * int64_t(FontEngine::kMaxSize) * int64_t(FontEngine::kMaxSize),
              "a glyph of 2 by 2 em renders at the largest size");

FontEngine::FontEngine() : engine(kMaxFonts), cache(engine, kMaxFonts) { SetFont(kDefaultFont, false); }

FontEngine::~FontEngine() = default;

// When the path is null, the slots are full or the file cannot be read, the engine is not touched
// and the earlier font stays current. Only a failed load_font leaves no font at all.
bool FontEngine::SetFont(const char *path, bool hinting) {
	if (!path || !LoadFreeType())
		return false;
	uint32_t index = 0;
	while (index < font_count && !(fonts[index].path == path))
		++index;
	// No slot matched. A known path skips this block, so its file is not read again.
	if (index == font_count) {
		io::Filesystem *filesystem = GetFilesystem();
		if (font_count == kMaxFonts || !filesystem)
			return false;
		FontFile &entry = fonts[index];
		entry.path = path;
		// An empty file would make AGG open the path from the host disk, around the filesystem.
		if (!filesystem->FileLoad(entry.path, entry.data) || entry.data.empty()) {
			entry.path = string();
			entry.data.resize(0);
			return false;
		}
		// Counted only once the bytes are in, so a failed read leaves the slot to the next path.
		++font_count;
	}
	const FontFile &font = fonts[index];
	// A failed load of a new face leaves the engine without a current face.
	if (!engine.load_font(path, 0, agg::glyph_ren_agg_gray8, font.data.data(), long(font.data.size()))) {
		cache.set_has_font(false);
		return false;
	}
	cache.set_has_font(true);
	// Size belongs to a FreeType face, so a newly loaded one must be given the current size here.
	// The flip makes y run downward, as GlyphInfo promises.
	engine.hinting(hinting);
	engine.flip_y(true);
	engine.width(size);
	engine.height(size);
	return true;
}

void FontEngine::SetSize(float size_) {
	// Written as a negated range because NaN fails every comparison and is thereby refused too.
	if (!(size_ > 0 && size_ <= kMaxSize) || size_ == size)
		return;
	size = size_;
	engine.width(size);
	engine.height(size);
}

GlyphInfo FontEngine::GetGlyphInfo(uint32_t code_point) {
	GlyphInfo info;
	const agg::glyph_cache *glyph = cache.glyph(code_point);
	if (!glyph)
		return info;
	// AGG marks a glyph without pixels with inverted sentinel bounds.
	const agg::rect_i &bounds = glyph->bounds;
	if (bounds.x1 < bounds.x2 && bounds.y1 < bounds.y2)
		info.rect = {bounds.x1, bounds.y1, bounds.x2, bounds.y2};
	info.advance = {float(glyph->advance_x), float(glyph->advance_y)};
	return info;
}

bool FontEngine::GetKerning(uint32_t first, uint32_t second, float &x, float &y) {
	x = y = 0;
	if (first == 0)
		return false;
	const agg::glyph_cache *first_glyph = cache.glyph(first);
	if (!first_glyph)
		return false;
	const agg::glyph_cache *second_glyph = cache.glyph(second);
	if (!second_glyph)
		return false;
	double dx = 0, dy = 0;
	// The result is ignored: a pair without kerning leaves 0, 0 and still counts as success.
	engine.add_kerning(first_glyph->glyph_index, second_glyph->glyph_index, &dx, &dy);
	x = float(dx);
	y = float(dy);
	return true;
}

bool FontEngine::GetKerning(const char *first, const char *second, float &x, float &y) {
	uint32_t first_code = 0, second_code = 0;
	// A null text keeps code 0, which as the first character makes the call below return false.
	if (first)
		utf8_decode(first, first_code);
	if (second)
		utf8_decode(second, second_code);
	return GetKerning(first_code, second_code, x, y);
}

fRect FontEngine::GetTextRect(const char *text, float x, float) {
	vector<unsigned int> code_points;
	utf8_to_codepoints(text, code_points);
	double pen = x, right = x;
	int top = 0, bottom = 0, line_offset = 0;
	bool has_previous = false;
	for (unsigned int code_point : code_points) {
		if (code_point == '\n') {
			bottom = 0;
			pen = x;
			// Added as floats and truncated toward zero; a sum past the int range stays put.
			const float next = float(line_offset) + size;
			// At size 12.5 the offsets run 12, 24, 36: each line's fraction is dropped before the
			// next is added.
			line_offset = next < 2147483520.0f ? int(next) : line_offset;
			has_previous = false;
			continue;
		}
		const agg::glyph_cache *glyph = cache.glyph(code_point);
		if (!glyph)
			continue;
		// The cache's pair may still come from before the line feed or from an earlier call, so a
		// line's first glyph is not kerned. A missing glyph does not enter the pair, so its
		// neighbours are kerned with each other.
		if (has_previous) {
			double kx = 0, ky = 0;
			cache.add_kerning(&kx, &ky);
			pen += kx;
		}
		pen += glyph->advance_x;
		// Negative kerning can pull the pen back; the box keeps the furthest position.
		right = std::max(right, pen);
		const agg::rect_i &bounds = glyph->bounds;
		if (bounds.x1 < bounds.x2 && bounds.y1 < bounds.y2) {
			top = std::min(top, bounds.y1);
			bottom = std::max(bottom, bounds.y2);
		}
		has_previous = true;
	}
	return {float(x), float(top), float(right), float(int64_t(line_offset) + bottom)};
}

} // namespace vx
