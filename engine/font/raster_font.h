#pragma once

#include "engine/font/raster_font_batch.h"
#include "engine/font/rect_packer.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/picture/picture.h"
#include "engine/renderer/texture.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vx::render {

// One TrueType font at one pixel size, its glyphs rasterised on demand into page textures and
// drawn as textured quads. Every operation selects this font on the host's shared font engine and
// leaves it selected; those that touch textures run on the thread that owns the renderer's
// context, never at the same time as another user of that font engine.
class RasterFont : public shared_object {
public:
	// The largest page texture that GL implementations commonly accept (llvmpipe's limit too).
	static constexpr uint32_t kMaxPageSize = 16384;

	struct Page {
		shared_ptr<gpu::Texture> texture;
		RectPacker<int> packer;
	};

	struct Glyph {
		int32_t page = -1; // -1 while not on any page, for good when too large for one
		iRect rect;        // around the pen, y down; ex and ey include the margin
		Vector2 advance{0, 0};
		fRect uv; // on the page texture, in texels / page size
	};

	// Sizes below 1 or not a number are taken as 1. Reads no file, makes no texture. A page size of 0 or above kMaxPageSize places no glyph.
	RasterFont(const char *path, float size, uint32_t page_size = 512, uint32_t margin = 2, bool hinting = false);
	~RasterFont() override;

	// Gives every code point of the UTF-8 text an entry and, when it fits a page, its pixels on
	// one. False only when the font file cannot be selected, the font engine cannot take the
	// size (above FontEngine::kMaxSize), or glyphs are missing while the host has no renderer.
	bool Prepare(RasterFontHost &host, const char *text);
	// Prepares the text, then adds one quad per glyph to the host's batch, the pen starting on
	// the baseline of the first line at position. False, adding nothing, when Prepare fails.
	bool Write(RasterFontHost &host, const char *text, Vector3 position, Color color = Color(1, 1, 1, 1),
	           float scale = 1, bool snap = true, bool face_view = true);
	// The box of the text measured by the font engine, the pen at (0, 0); rasterises nothing.
	fRect GetTextRect(RasterFontHost &host, const char *text);
	// Writes the pages as "<path>-page_<i>.tga" through the "STB" codec, then "<path>.ras".
	bool Save(RasterFontHost &host, const char *path) const;
	// There is no reader: always false, nothing changes.
	bool Load(RasterFontHost &host, const char *path);

	float GetCachedKerning(FontEngine &font, uint32_t left, uint32_t right);

	const string &GetPath() const { return path; }
	float GetSize() const { return size; }
	uint32_t GetPageSize() const { return page_size; }
	uint32_t GetMargin() const { return margin; }
	const Picture &GetScratch() const { return scratch; }
	const std::vector<Page> &GetPages() const { return pages; }
	const std::map<uint32_t, Glyph> &GetGlyphs() const { return glyphs; }
	// Null when the code point has no entry.
	const Glyph *FindGlyph(uint32_t code_point) const;

private:
	bool SelectFont(FontEngine &font) const;
	void RasterizeGlyph(RasterFontHost &host, uint32_t code_point);
	// The page index holding a cell of that extent, a new page made when none has room; -1 when
	// no page can be made.
	int32_t PlaceCell(gpu::Renderer &renderer, const tVector2<int> &extent, iRect &cell);

	string path;
	float size;
	bool hinting;
	uint32_t margin;
	uint32_t page_size;
	Picture scratch;
	std::vector<Page> pages;
	std::map<uint32_t, Glyph> glyphs;
	std::map<std::pair<uint32_t, uint32_t>, float> kerning;
};

} // namespace vx::render
