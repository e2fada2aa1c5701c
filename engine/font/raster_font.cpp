/*
 * Draws text from glyph pictures packed into texture pages. Prepare collects the characters that
 * are not in the glyph map, and RasterizeGlyph draws each into the scratch picture, gets a cell
 * from PlaceCell and copies the pixels to that page. Write runs Prepare first, then walks the text
 * with a pen and adds one textured quad per placed glyph to the host's batch. The font engine
 * belongs to the host, so the font is selected again before it is used for measuring or drawing.
 * Save writes the pages as pictures and the glyph data as XML.
 */
#include "engine/font/raster_font.h"

#include "engine/document/xml_document_writer.h"
#include "engine/font/radix_sort.h"
#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/foundation/utf8.h"
#include "engine/foundation/vector.h"
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/scalar.h"
#include "engine/picture/font_engine.h"
#include "engine/picture/picture_io.h"
#include "engine/renderer/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vx::render {
namespace {

constexpr uint32_t kNewline = 10;

// NaN needs its own test because every comparison with it is false; it becomes 1, as 0.25 does.
float StoredSize(float size) { return std::isnan(size) || size < 1 ? 1.0f : size; }

// The scratch side: the integer part of the size plus 16, or 0 (no scratch picture) for sizes a
// picture cannot hold; glyphs larger than the scratch picture grow it.
unsigned ScratchSide(float size) { return size < 65535.0f - 16 ? unsigned(size) + 16 : 0; }

// A zero axis is returned unchanged, which avoids a division by zero.
Vector3 UnitAxis(const Vector3 &axis) {
	const float length = axis.Len();
	return length == 0 ? axis : axis * (1 / length);
}

} // namespace

RasterFont::RasterFont(const char *path_, float size_, uint32_t page_size_, uint32_t margin_, bool hinting_)
    : path(text_or_empty(path_)), size(StoredSize(size_)), hinting(hinting_), margin(margin_), page_size(page_size_) {
	// Construction goes on after the message; RasterizeGlyph tests the page size again and places
	// nothing.
	if (page_size == 0 || page_size > kMaxPageSize)
		error(format("Raster font '%1': page size %2 is not between 1 and %3, no glyph will be placed")
		          .arg(path)
		          .arg(page_size)
		          .arg(kMaxPageSize)
		          .c_str());
	// A size of 32.5 gives a side of 48.
	const unsigned side = ScratchSide(size);
	if (side)
		scratch.AllocAs(side, side, Picture::RGBA8);
	scratch.SetFillColorRGBA(1, 1, 1, 1);
}

RasterFont::~RasterFont() = default;

const RasterFont::Glyph *RasterFont::FindGlyph(uint32_t code_point) const {
	const auto found = glyphs.find(code_point);
	return found == glyphs.end() ? nullptr : &found->second;
}

bool RasterFont::SelectFont(FontEngine &font) const {
	if (!font.SetFont(path.c_str(), hinting))
		return false;
	// A size the engine refuses would leave it at another font's size.
	font.SetSize(size);
	// A size that the engine stores as a different value counts as refused too.
	return font.GetSize() == size;
}

bool RasterFont::Prepare(RasterFontHost &host, const char *text) {
	FontEngine &font = host.GetFontEngine();
	// The font is selected even when no glyph turns out to be missing, because Write asks the same
	// engine for kerning afterwards.
	if (!SelectFont(font))
		return false;
	vector<unsigned int> code_points;
	utf8_to_codepoints(text, code_points);
	std::vector<RadixRecord> missing, scratch_records;
	// A character that occurs twice is listed twice; RasterizeGlyph skips the second one.
	for (const unsigned int c : code_points)
		if (!glyphs.count(c))
			missing.push_back({0, c});
	if (missing.empty())
		return true;
	// Pages are textures: without a renderer nothing new can be placed.
	if (!host.GetRenderer())
		return false;
	// Tallest first, so that the packer's bands fill well; equal heights in reverse text order.
	for (RadixRecord &record : missing) {
		const iRect rect = font.GetGlyphInfo(record.value).rect;
		record.key = uint32_t(rect.ey - rect.sy);
	}
	scratch_records.resize(missing.size());
	// The sort is ascending and stable and leaves its result in missing, so the loop below walks
	// it backwards. Heights 10, 14, 10 for a, b, c sort to a, c, b and are placed as b, c, a.
	RadixSort32(uint32_t(missing.size()), missing.data(), scratch_records.data());
	for (auto record = missing.rbegin(); record != missing.rend(); ++record)
		RasterizeGlyph(host, record->value);
	return true;
}

int32_t RasterFont::PlaceCell(gpu::Renderer &renderer, const tVector2<int> &extent, iRect &cell) {
	// Older pages are tried first, so a new texture is made only when no page has room left.
	for (size_t i = 0; i < pages.size(); ++i)
		if (pages[i].packer.Pack(extent, cell))
			return int32_t(i);
	// A fully transparent white page.
	const size_t bytes = size_t(page_size) * page_size * 4;
	uint8_t *buffer = static_cast<uint8_t *>(std::malloc(bytes));
	if (!buffer) {
		error(format("Cannot allocate a raster font page of %1 pixels").arg(page_size).c_str());
		return -1;
	}
	// White under zero alpha keeps filtered glyph edges from blending towards a dark colour.
	for (size_t i = 0; i < bytes; i += 4) {
		buffer[i] = buffer[i + 1] = buffer[i + 2] = 255;
		buffer[i + 3] = 0;
	}
	Page &page = pages.emplace_back();
	page.texture = renderer.NewTexture("RasterFontPage");
	renderer.CreateTexture(page.texture.get(), buffer, bytes, int32_t(page_size), int32_t(page_size),
	                       gpu::Texture::RGBA8, gpu::Texture::NoAA, gpu::Texture::IsRenderTarget, true);
	// The buffer is freed at once, so CreateTexture has to be done with the bytes when it returns.
	std::free(buffer);
	// Without a margin a cell ending on the coordinate S would put pixels outside the texture.
	const int end = int(page_size) - (margin == 0 ? 1 : 0);
	page.packer.Reset(iRect(0, 0, end, end));
	if (!page.packer.Pack(extent, cell))
		return -1;
	return int32_t(pages.size() - 1);
}

void RasterFont::RasterizeGlyph(RasterFontHost &host, uint32_t c) {
	gpu::Renderer *renderer = host.GetRenderer();
	// A newline gets no entry in the map; Write handles it before looking up glyphs.
	if (c == kNewline || glyphs.count(c) || !renderer)
		return;
	// The entry is created before the checks, so a character that one of the returns below gives
	// up on is not tried again.
	Glyph &glyph = glyphs[c];
	FontEngine &font = host.GetFontEngine();
	const GlyphInfo info = font.GetGlyphInfo(c);
	// 64-bit arithmetic keeps the differences and the added margins from overflowing before they
	// are checked.
	const int64_t width = int64_t(info.rect.ex) - info.rect.sx, height = int64_t(info.rect.ey) - info.rect.sy;
	const int64_t m = margin;
	// The extent is the distance from the first pixel to the last: a glyph 10 wide with margin 1
	// covers 12 pixels and asks for 11.
	const int64_t extent_x = width + 2 * m - 1, extent_y = height + 2 * m - 1;
	// The same usable side as in PlaceCell, so a glyph too large for an empty page is refused
	// here, before a page is added for it.
	const int64_t area = int64_t(page_size) - (margin == 0 ? 1 : 0);
	// An empty rectangle passes, since a glyph without pixels still needs a page and its advance
	// for Write to move the pen.
	if (page_size == 0 || page_size > kMaxPageSize || extent_x > area || extent_y > area || width < 0 || height < 0)
		return;
	iRect cell;
	const int32_t page = PlaceCell(*renderer, tVector2<int>(int(extent_x), int(extent_y)), cell);
	if (page < 0)
		return;

	// The glyph's top-left corner at pixel (0, 0) of the scratch picture, which grows when the
	// glyph is larger than it.
	if (uint64_t(width) > scratch.GetWidth() || uint64_t(height) > scratch.GetHeight()) {
		// The picture stays square and does not shrink: a 60 x 20 glyph turns a side of 48 into
		// 60.
		const unsigned side = unsigned(std::max<int64_t>({width, height, scratch.GetWidth()}));
		scratch.AllocAs(side, side, Picture::RGBA8);
	}
	// The size is tested again in case the allocation did not give the larger picture. The metrics
	// below are stored either way.
	if (width > 0 && height > 0 && uint64_t(width) <= scratch.GetWidth() && uint64_t(height) <= scratch.GetHeight()) {
		// Wipes the previous glyph, which the scratch picture still holds.
		scratch.ClearRGBA(1, 1, 1, 0);
		scratch.SetFillColorRGBA(1, 1, 1, 1);
		// Subtracting the rectangle's start moves the corner to the origin: a glyph with sx -2 is
		// drawn at x 2.
		scratch.DrawGlyph(font, c, float(-info.rect.sx), float(-info.rect.sy));
		// Compacted in place into a tightly packed width x height block.
		uint8_t *data = scratch.GetData();
		const size_t stride = scratch.GetStride(), row = size_t(width) * 4;
		// Row 0 is already in place. The rows must go upwards, as each moves to a lower address:
		// with a stride of 192 and a width of 10, row 1 moves from byte 192 to byte 40. Source and
		// target can overlap, hence memmove.
		for (int64_t y = 1; y < height; ++y)
			std::memmove(data + size_t(y) * row, data + size_t(y) * stride, row);
		renderer->BlitTexture(pages[size_t(page)].texture.get(), data, scratch.GetBufferSize(), uint32_t(width),
		                      uint32_t(height), uint32_t(cell.sx + m), uint32_t(cell.sy + m));
	}

	const float texel = 1.0f / float(page_size);
	glyph.page = page;
	// The right and bottom ends take in one margin, and the texture rectangle below grows by the
	// same amount, so the two match texel for texel. With width 10, margin 1 and a cell at 20, the
	// quad is 11 wide and samples texels 21 to 32.
	glyph.rect = iRect(info.rect.sx, info.rect.sy, int(info.rect.ex + m), int(info.rect.ey + m));
	glyph.advance = info.advance;
	glyph.uv = fRect(float(cell.sx + m) * texel, float(cell.sy + m) * texel, float(cell.sx + width + 2 * m) * texel,
	                 float(cell.sy + height + 2 * m) * texel);
}

float RasterFont::GetCachedKerning(FontEngine &font, uint32_t left, uint32_t right) {
	// The order in the pair matters: left then right has its own entry, apart from the reverse.
	const auto key = std::make_pair(left, right);
	const auto found = kerning.find(key);
	if (found != kerning.end())
		return found->second;
	float x = 0, y = 0;
	// The font must already be selected, which Write ensures through Prepare. Only the horizontal
	// part is kept.
	font.GetKerning(left, right, x, y);
	kerning.emplace(key, x);
	return x;
}

bool RasterFont::Write(RasterFontHost &host, const char *text, Vector3 position, Color color, float scale, bool snap,
                       bool face_view) {
	if (!Prepare(host, text))
		return false;
	vector<unsigned int> code_points;
	utf8_to_codepoints(text, code_points);
	Vector3 x_axis(1, 0, 0), y_axis(0, 1, 0);
	if (face_view && host.GetRenderer()) {
		// Using the view's own x and y axes turns the text towards the camera; they are brought to
		// unit length so that the view matrix does not scale it.
		const Matrix3 rotation = host.GetRenderer()->GetViewMatrix().GetRotationMatrix();
		x_axis = UnitAxis(rotation.GetX());
		y_axis = UnitAxis(rotation.GetY());
	}
	FontEngine &font = host.GetFontEngine();
	RasterFontBatch &batch = host.GetRasterFontBatch();
	Vector3 pen = position, line_start = position;
	const Color colors[4] = {color, color, color, color};
	for (uint32_t i = 0; i < code_points.size(); ++i) {
		const uint32_t c = code_points[i];
		if (c == kNewline) {
			// The step starts from the line's beginning, not from the pen: size 16 at scale 2 goes
			// down 32 along the text's y axis.
			line_start = line_start - y_axis * (size * scale);
			pen = line_start;
			continue;
		}
		const Glyph *glyph = FindGlyph(c);
		if (!glyph)
			continue;
		// Kerning moves the pen along the text's own x axis, as the advance does.
		if (i > 0)
			pen = pen + x_axis * (GetCachedKerning(font, code_points[i - 1], c) * scale);
		// A glyph without a page has no pixels, no area and no advance.
		if (glyph->page < 0)
			continue;
		// This is the quad's lower left corner. Glyph rectangles count y downwards, so the bottom
		// edge ey is subtracted: with sx 1, ey 3 and scale 2 the corner lies 2 right of the pen
		// and 6 below it.
		Vector3 o = pen + x_axis * (float(glyph->rect.sx) * scale) - y_axis * (float(glyph->rect.ey) * scale);
		// Only the corner is rounded down, not the pen, so the rounding does not add up along the
		// line.
		if (snap) {
			o.x = math::Floor(o.x);
			o.y = math::Floor(o.y);
		}
		const float w = float(glyph->rect.ex - glyph->rect.sx) * scale;
		const float h = float(glyph->rect.ey - glyph->rect.sy) * scale;
		const Vector3 corners[4] = {o, o + y_axis * h, o + x_axis * w + y_axis * h, o + x_axis * w};
		const fRect &uv = glyph->uv;
		// In the order of the corners: the lower ones take ey and the upper ones sy, since the
		// texture's y also runs downwards.
		const tVector2<float> uvs[4] = {{uv.sx, uv.ey}, {uv.sx, uv.sy}, {uv.ex, uv.sy}, {uv.ex, uv.ey}};
		batch.AddQuad(corners, uvs, colors, pages[size_t(glyph->page)].texture.get());
		pen = pen + x_axis * (glyph->advance.x * scale);
	}
	return true;
}

fRect RasterFont::GetTextRect(RasterFontHost &host, const char *text) {
	FontEngine &font = host.GetFontEngine();
	// The text is measured by the engine at the font's own size, from the origin and without
	// Write's scale. No glyph is placed, so this needs no renderer.
	SelectFont(font);
	return font.GetTextRect(text, 0, 0);
}

bool RasterFont::Save(RasterFontHost &host, const char *out_path) const {
	gpu::Renderer *renderer = host.GetRenderer();
	PictureIO *io = GetPictureIO();
	// The first page that fails ends the save, with the earlier page files already written. The
	// XML follows only after all pages are saved; with no pages no renderer is needed.
	for (uint32_t i = 0; i < pages.size(); ++i) {
		Picture picture;
		if (!renderer || !renderer->CaptureTexture(pages[i].texture.get(), picture))
			return false;
		const string name = format("%1-page_%2.tga").arg(out_path).arg(i);
		if (!io || !io->Save(picture, name.c_str(), "STB", "format: tga"))
			return false;
	}
	XMLDocumentWriter writer;
	writer.EnterScope("Glyphs");
	// Characters without a cell are written too, as they have entries in the map.
	for (const auto &[code_point, glyph] : glyphs) {
		writer.EnterScope("Glyph");
		writer.WriteUnsignedInt("U", code_point);
		writer.WriteFloat("UV_sx", glyph.uv.sx);
		writer.WriteFloat("UV_sy", glyph.uv.sy);
		writer.WriteFloat("UV_ex", glyph.uv.ex);
		writer.WriteFloat("UV_ey", glyph.uv.ey);
		writer.WriteInt("Page", glyph.page);
		writer.WriteInt("Rect_sx", glyph.rect.sx);
		writer.WriteInt("Rect_sy", glyph.rect.sy);
		writer.WriteInt("Rect_ex", glyph.rect.ex);
		writer.WriteInt("Rect_ey", glyph.rect.ey);
		writer.WriteFloat("Advance_x", glyph.advance.x);
		writer.WriteFloat("Advance_y", glyph.advance.y);
		writer.ExitScope();
	}
	writer.ExitScope();
	const string name = format("%1.ras").arg(out_path);
	// Without the XML library the writer refuses the calls above, and this Save then returns
	// false.
	return writer.Save(name.c_str());
}

bool RasterFont::Load(RasterFontHost &, const char *) { return false; }

} // namespace vx::render
