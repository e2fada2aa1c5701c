#include "engine/foundation/format.h"
#include "engine/plus/plus.h"

namespace vx {

namespace {

// Raster fonts make their pages this size, with this much padding around each glyph.
constexpr uint32_t kFontPageSize = 512;
constexpr uint32_t kGlyphMargin = 2;

// Text goes into a batch of its own: alpha-blended unless the blend is additive, never depth
// tested; the engine's settings come back afterwards for the items that follow.
void QueueText(render::SimpleGraphicEngine &engine, float x, float y, float z, const char *text, const Color &color,
               render::RasterFont *font) {
	const render::BlendMode blend = engine.GetBlendMode();
	const bool depth_test = engine.GetDepthTest();
	if (blend == render::BlendOpaque)
		engine.SetBlendMode(render::BlendAlpha);
	engine.SetDepthTest(false);
	engine.Text(x, y, z, text_or_empty(text), color, font, 1);
	engine.SetBlendMode(blend);
	engine.SetDepthTest(depth_test);
}

} // namespace

void Plus::SetFont(const char *path) { default_font_path = text_or_empty(path); }

const char *Plus::GetFont() const { return default_font_path.empty() ? nullptr : default_font_path.c_str(); }

render::RasterFont *Plus::GetRasterFont(const char *path, float size) {
	const string font_path = path ? string(path) : default_font_path;
	// The path is joined as it is, so that a "%" in it is never taken for a placeholder.
	const string key = font_path + "_" + string(format("%1").arg(size));
	shared_ptr<render::RasterFont> &font = font_cache[key];
	if (!font)
		font = new render::RasterFont(font_path.c_str(), size, kFontPageSize, kGlyphMargin, false);
	return font.get();
}

void Plus::Text2D(float x, float y, const char *text, float size, const Color &color, const char *font_path) {
	QueueText(engine_2d, x, y, 0, text, color, GetRasterFont(font_path, size));
}

void Plus::Text3D(float x, float y, float z, const char *text, float size, const Color &color, const char *font_path) {
	QueueText(engine_3d, x, y, z, text, color, GetRasterFont(font_path, size));
}

} // namespace vx
