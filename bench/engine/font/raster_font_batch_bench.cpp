#include "engine/font/raster_font_batch.h"
#include "engine/picture/font_engine.h"
#include "engine/renderer/renderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// One frame of text through the raster-font batch: lines of 54 glyph quads on two page textures
// queued and drawn by a host that only counts, against a hand-written loop writing the same
// corners into arrays that keep their memory between frames. 10, 100 and 1,000 lines: the time
// per quad must stay flat, and a frame after the first must not allocate again.
namespace {

using vx::Color;
using vx::tVector2;
using vx::Vector3;

class CountingHost : public vx::render::RasterFontHost {
public:
	vx::FontEngine &GetFontEngine() override { return font; }
	vx::gpu::Renderer *GetRenderer() const override { return nullptr; }
	vx::render::RasterFontBatch &GetRasterFontBatch() override { return batch; }
	void DrawTriangleAuto(uint32_t triangles, const Vector3 *positions, const Color *, const tVector2<float> *,
	                      vx::gpu::Texture *, const uint16_t *, uint32_t) override {
		drawn += triangles;
		benchmark::DoNotOptimize(positions);
	}

	vx::FontEngine font;
	vx::render::RasterFontBatch batch;
	uint64_t drawn = 0;
};

constexpr int glyphs_per_line = 54;

struct GlyphQuad {
	Vector3 positions[4];
	tVector2<float> uvs[4];
	Color colors[4];
};

GlyphQuad Glyph(int line, int column) {
	GlyphQuad q;
	const float x = float(column * 8), y = float(line * 12);
	for (int i = 0; i < 4; ++i) {
		q.positions[i] = Vector3(x + float(i & 1) * 8, y + float(i >> 1) * 12, 0);
		q.uvs[i] = tVector2<float>(float(i & 1) * 0.1f, float(i >> 1) * 0.1f);
		q.colors[i] = Color(1, 1, 1, 1);
	}
	return q;
}

void BM_RasterFontBatchFrame(benchmark::State &state) {
	const int lines = int(state.range(0));
	vx::gpu::Renderer renderer;
	vx::shared_ptr<vx::gpu::Texture> pages[2] = {renderer.NewTexture("page0"), renderer.NewTexture("page1")};
	CountingHost host;
	const GlyphQuad q = Glyph(3, 5);
	for (auto _ : state) {
		for (int line = 0; line < lines; ++line)
			for (int column = 0; column < glyphs_per_line; ++column)
				host.batch.AddQuad(q.positions, q.uvs, q.colors, pages[column & 1].get());
		vx::render::DrawRasterFontBatch(host);
	}
	state.SetItemsProcessed(state.iterations() * lines * glyphs_per_line);
}
BENCHMARK(BM_RasterFontBatchFrame)->Arg(10)->Arg(100)->Arg(1000);

// Yardstick: per page, three arrays cleared (memory kept) and appended to, then one call per
// page as the batch makes.
void BM_YardstickTextArrays(benchmark::State &state) {
	const int lines = int(state.range(0));
	CountingHost host;
	struct Page {
		std::vector<Vector3> positions;
		std::vector<tVector2<float>> uvs;
		std::vector<Color> colors;
	} pages[2];
	const GlyphQuad q = Glyph(3, 5);
	for (auto _ : state) {
		for (int line = 0; line < lines; ++line)
			for (int column = 0; column < glyphs_per_line; ++column) {
				Page &page = pages[column & 1];
				page.positions.insert(page.positions.end(), q.positions, q.positions + 4);
				page.uvs.insert(page.uvs.end(), q.uvs, q.uvs + 4);
				page.colors.insert(page.colors.end(), q.colors, q.colors + 4);
			}
		for (Page &page : pages) {
			host.DrawTriangleAuto(uint32_t(page.positions.size() / 2), page.positions.data(), page.colors.data(),
			                      page.uvs.data(), nullptr, nullptr, uint32_t(page.positions.size()));
			page.positions.clear();
			page.uvs.clear();
			page.colors.clear();
		}
	}
	state.SetItemsProcessed(state.iterations() * lines * glyphs_per_line);
}
BENCHMARK(BM_YardstickTextArrays)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
