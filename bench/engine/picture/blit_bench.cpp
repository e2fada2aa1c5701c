#include "bench/engine/picture/square_pictures.h"
#include "engine/picture/picture.h"

#include "engine/picture/agg_colors.h"
#include <agg_image_accessors.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_rgba.h>
#include <agg_span_interpolator_linear.h>

#include <benchmark/benchmark.h>

#include <cstdint>

// Bilinear blits whose destination rectangle starts a whole picture left of the destination
// (half of each row is cut away), and blits whose samples all map too far for AGG's stepping,
// at 1x, 10x and 100x the destination pixels (sides 205, 648 and 2048). The yardstick is AGG's
// own pipeline over the whole rectangle, which samples the cut half too.
namespace {

using vx::Picture;
using vx::bench::Filled;
using vx::bench::Sides;

void CountDestination(benchmark::State &state, unsigned side) {
	state.SetItemsProcessed(state.iterations() * side * side);
}

// The source stretched over a rectangle twice the picture's width, from -side to side.
void BM_BlitLeftOfTheClipBox(benchmark::State &state) {
	const unsigned side = unsigned(state.range(0));
	const Picture source = Filled(side);
	Picture picture(side, side, Picture::RGBA8);
	const int s = int(side);
	for (auto _ : state) {
		if (!picture.Blit(source, {0, 0, s, s}, {-s, 0, s, s}, Picture::Bilinear))
			state.SkipWithError("refused");
		benchmark::DoNotOptimize(picture.GetData());
	}
	CountDestination(state, side);
}

void BM_AGGLeftOfTheClipBox(benchmark::State &state) {
	using PixelFormat = agg::pixfmt_rgba32;
	const unsigned side = unsigned(state.range(0));
	const Picture original = Filled(side);
	agg::rendering_buffer source_rows(const_cast<uint8_t *>(original.GetData()), side, side, int(side * 4));
	PixelFormat source(source_rows);
	Picture picture(side, side, Picture::RGBA8);
	agg::rendering_buffer rows(picture.GetData(), side, side, int(side * 4));
	PixelFormat format(rows);
	agg::renderer_base<PixelFormat> base(format);
	const double s = side;
	for (auto _ : state) {
		agg::rasterizer_scanline_aa<> area;
		area.move_to_d(-s, 0);
		area.line_to_d(s, 0);
		area.line_to_d(s, s);
		area.line_to_d(-s, s);
		area.close_polygon();
		agg::trans_affine transform(0.5, 0, 0, 1.0, s / 2, 0);
		agg::span_interpolator_linear<> interpolator(transform);
		agg::image_accessor_clip<PixelFormat> accessor(source, agg::rgba8(0, 0, 0, 255));
		agg::span_allocator<agg::rgba8> spans;
		agg::scanline_u8 covers;
		agg::image_filter_lut lut(agg::image_filter_bilinear(), true);
		agg::span_image_filter_rgba<decltype(accessor), decltype(interpolator)> generator(accessor, interpolator, lut);
		agg::render_scanlines_aa(area, covers, base, spans, generator);
		benchmark::DoNotOptimize(picture.GetData());
	}
	CountDestination(state, side);
}

// Blits of the whole picture through the matrix.
void BlitThrough(benchmark::State &state, const vx::Matrix3 &m) {
	const unsigned side = unsigned(state.range(0));
	const Picture source = Filled(side);
	Picture picture(side, side, Picture::RGBA8);
	const int s = int(side);
	for (auto _ : state) {
		if (!picture.BlitTransform(source, {0, 0, s, s}, m, Picture::Bilinear))
			state.SkipWithError("refused");
		benchmark::DoNotOptimize(picture.GetData());
	}
	CountDestination(state, side);
}

// Every sample two million pixels away: each pixel is mapped on its own and reads the fill colour.
void BM_BlitMappedFar(benchmark::State &state) {
	BlitThrough(state, vx::Matrix3::TranslationMatrix(vx::Vector2(2e6f, 0)));
}

// The same blit mapped onto the source, stepped as AGG steps.
void BM_BlitMappedNear(benchmark::State &state) { BlitThrough(state, vx::Matrix3::Identity); }

} // namespace

BENCHMARK(BM_BlitLeftOfTheClipBox)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AGGLeftOfTheClipBox)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitMappedFar)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitMappedNear)->Apply(Sides)->Unit(benchmark::kMillisecond);
