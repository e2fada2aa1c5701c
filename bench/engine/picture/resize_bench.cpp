/*
 * Times Picture's Resize, Crop and Compare on patterned square RGBA8 pictures, with AGG or
 * plain-loop yardsticks for all but the Lanczos resize. Resize and Crop go through OnFreshCopies,
 * which restores the picture off the clock before each call, because both change it in place. The
 * comparisons only read, so their two pictures are built once before the loop. Rates are given in
 * source pixels throughout, even where the result is smaller.
 */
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
#include <cstdlib>
#include <cstring>

// Resizing to half the side, cropping and comparing, at 1x, 10x and 100x the pixels (source
// sides 205, 648 and 2048), against AGG's own span pipeline or plain loops doing the same work.
namespace {

using vx::Picture;
using vx::bench::Filled;
using vx::bench::Sides;

// Starting from the 64-bit iteration count keeps the product from wrapping in unsigned.
void CountSource(benchmark::State &state, unsigned side) { state.SetItemsProcessed(state.iterations() * side * side); }

// Runs the change on a fresh copy of the filled picture each time (the copy is not timed).
template <class Change> void OnFreshCopies(benchmark::State &state, Change change) {
	const unsigned side = unsigned(state.range(0));
	const Picture original = Filled(side);
	Picture picture;
	for (auto _ : state) {
		state.PauseTiming();
		// The change shrinks the picture, so without a new copy a side of 205 would go to 102,
		// then 51, and each round would time less work.
		picture = original;
		state.ResumeTiming();
		if (!change(picture, side))
			state.SkipWithError("refused");
		benchmark::DoNotOptimize(picture.GetData());
	}
	CountSource(state, side);
}

// Picture::Resize to half the side.
void Resize(benchmark::State &state, Picture::Filter filter) {
	OnFreshCopies(state,
	              [filter](Picture &picture, unsigned side) { return picture.Resize(side / 2, side / 2, filter); });
}

// The same filter straight through AGG: a new buffer, the lookup table, one scanline pass.
void AGGPipeline(benchmark::State &state, bool nearest) {
	using PixelFormat = agg::pixfmt_rgba32;
	// Integer halving as in Resize above: 205 gives 102.
	const unsigned side = unsigned(state.range(0)), half = side / 2;
	const Picture original = Filled(side);
	// AGG's buffer takes a non-const pointer, hence the cast; the pixels are only read through it.
	// The last argument is the row stride in bytes.
	agg::rendering_buffer source_rows(const_cast<uint8_t *>(original.GetData()), side, side, int(side * 4));
	PixelFormat source(source_rows);
	for (auto _ : state) {
		auto *output = static_cast<uint8_t *>(std::malloc(size_t(half) * half * 4));
		agg::rendering_buffer rows(output, half, half, int(half * 4));
		PixelFormat format(rows);
		agg::renderer_base<PixelFormat> base(format);
		// The memory from malloc is uninitialised and the spans are blended onto it, so it needs
		// defined pixels first.
		base.clear(agg::rgba8(0, 0, 0, 0));
		agg::rasterizer_scanline_aa<> area;
		// The rectangle covers the whole output, in output pixels, so that the rasterizer produces
		// a span for every row.
		area.move_to_d(0, 0);
		area.line_to_d(half, 0);
		area.line_to_d(half, half);
		area.line_to_d(0, half);
		area.close_polygon();
		// Maps output positions to source positions, hence 2 and not 0.5 for halving: the centre
		// of output pixel 10, at 10.5, lands on 21 in the source.
		agg::trans_affine transform(2.0, 0, 0, 2.0, 0, 0);
		agg::span_interpolator_linear<> interpolator(transform);
		// Reads outside the source yield opaque black instead of touching memory past its edges.
		agg::image_accessor_clip<PixelFormat> accessor(source, agg::rgba8(0, 0, 0, 255));
		agg::span_allocator<agg::rgba8> spans;
		agg::scanline_u8 covers;
		// Nearest takes one source pixel per output pixel and needs no weight table.
		if (nearest) {
			agg::span_image_filter_rgba_nn<decltype(accessor), decltype(interpolator)> generator(accessor,
			                                                                                     interpolator);
			agg::render_scanlines_aa(area, covers, base, spans, generator);
		} else {
			// Built inside the timed loop, so its cost counts in each round. The true argument
			// normalises the weights, so that they add up to one and flat areas keep their
			// brightness.
			agg::image_filter_lut lut(agg::image_filter_bilinear(), true);
			agg::span_image_filter_rgba<decltype(accessor), decltype(interpolator)> generator(accessor, interpolator,
			                                                                                  lut);
			agg::render_scanlines_aa(area, covers, base, spans, generator);
		}
		benchmark::DoNotOptimize(output);
		// Unlike the copies in OnFreshCopies, allocation and release are both timed here.
		std::free(output);
	}
	CountSource(state, side);
}

void BM_ResizeHalfBilinear(benchmark::State &state) { Resize(state, Picture::Bilinear); }
void BM_AGGHalfBilinear(benchmark::State &state) { AGGPipeline(state, false); }
void BM_ResizeHalfNearest(benchmark::State &state) { Resize(state, Picture::Nearest); }
void BM_AGGHalfNearest(benchmark::State &state) { AGGPipeline(state, true); }
// The slow path: 16 × 16 taps and a 4096-entry table per call.
void BM_ResizeHalfLanczos256(benchmark::State &state) { Resize(state, Picture::Lanczos256); }

// Crop keeping the middle half, against copying the same rows by hand into a new buffer.
void BM_CropMiddle(benchmark::State &state) {
	// Dividing before multiplying matches the yardstick below: side 205 gives limits 51 and 153.
	OnFreshCopies(state, [](Picture &picture, unsigned side) {
		return picture.Crop(int(side / 4), int(side / 4), int(side / 4 * 3), int(side / 4 * 3));
	});
}
void BM_HandCropMiddle(benchmark::State &state) {
	// For side 205 the start is 51 and 153 - 51 = 102 pixels are kept each way.
	const unsigned side = unsigned(state.range(0)), start = side / 4, kept = side / 4 * 3 - start;
	const Picture original = Filled(side);
	for (auto _ : state) {
		auto *output = static_cast<uint8_t *>(std::malloc(size_t(kept) * kept * 4));
		// The kept rows are not adjacent in the source, so each is copied on its own; in the
		// output they lie end to end.
		for (unsigned y = 0; y < kept; ++y)
			std::memcpy(output + size_t(y) * kept * 4, original.GetPixelAddress(int(start), int(start + y)),
			            size_t(kept) * 4);
		benchmark::DoNotOptimize(output);
		std::free(output);
	}
	CountSource(state, side);
}

// Compare of equal pictures (every pixel read), against memcmp of the bytes.
void BM_CompareEqual(benchmark::State &state) {
	const unsigned side = unsigned(state.range(0));
	// Two separate fills give equal bytes in different buffers, so no early difference can end the
	// comparison.
	const Picture a = Filled(side), b = Filled(side);
	for (auto _ : state)
		benchmark::DoNotOptimize(a.Compare(b));
	CountSource(state, side);
}
void BM_MemcmpEqual(benchmark::State &state) {
	const unsigned side = unsigned(state.range(0));
	const Picture a = Filled(side), b = Filled(side);
	for (auto _ : state)
		benchmark::DoNotOptimize(std::memcmp(a.GetData(), b.GetData(), a.GetBufferSize()));
	CountSource(state, side);
}

// The slow path: every pixel differs by 1 in one channel, within the threshold, against a hand
// loop forming the same distances.
Picture NearlyFilled(unsigned side) {
	Picture picture = Filled(side);
	// Steps by whole 4-byte pixels and flips the lowest bit of the first channel. Unlike adding 1,
	// this cannot wrap: 254 becomes 255 and 255 becomes 254, a difference of exactly 1.
	for (uint32_t i = 0; i < picture.GetBufferSize(); i += 4)
		picture.GetData()[i] ^= 1;
	return picture;
}
void BM_CompareWithinThreshold(benchmark::State &state) {
	const unsigned side = unsigned(state.range(0));
	// Compare has to accept this pair; a false result marks the run as failed, since it might have
	// stopped early.
	const Picture a = Filled(side), b = NearlyFilled(side);
	for (auto _ : state)
		if (!a.Compare(b, 1.0f / 256))
			state.SkipWithError("unequal");
	CountSource(state, side);
}
void BM_HandCompareWithinThreshold(benchmark::State &state) {
	const unsigned side = unsigned(state.range(0));
	const Picture a = Filled(side), b = NearlyFilled(side);
	for (auto _ : state) {
		bool equal = true;
		const uint8_t *p = a.GetData(), *q = b.GetData();
		// Stops at the first pixel beyond the limit; with these pictures none is, so the loop
		// reaches the end.
		for (uint32_t i = 0; i < a.GetBufferSize() && equal; i += 4) {
			// Sum of squared channel differences. One channel off by 1 gives 1 and passes, while
			// two channels off by 1 give 2, or one off by 2 gives 4, and fail.
			int64_t d = 0;
			for (int c = 0; c < 4; ++c)
				d += int64_t(int(p[i + c]) - int(q[i + c])) * (int(p[i + c]) - int(q[i + c]));
			equal = d <= 1;
		}
		if (!equal)
			state.SkipWithError("unequal");
		// Keeps the result in use, so that the loop is not optimised away.
		benchmark::DoNotOptimize(equal);
	}
	CountSource(state, side);
}

// Each Picture call is registered just before its yardstick, so the two appear together in the
// report; the Lanczos resize stands alone.
BENCHMARK(BM_ResizeHalfBilinear)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AGGHalfBilinear)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeHalfNearest)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AGGHalfNearest)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeHalfLanczos256)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropMiddle)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandCropMiddle)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareEqual)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcmpEqual)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareWithinThreshold)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandCompareWithinThreshold)->Apply(Sides)->Unit(benchmark::kMillisecond);

} // namespace
