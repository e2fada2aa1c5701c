/*
 * Times Picture's format conversion, in-place flipping and per-pixel writing, with plain loops
 * beside several of them as yardsticks. The first benchmark argument is the side of a square
 * picture, and the flips take direction flags as a second. Filled supplies patterned bytes, the
 * timed loop runs either the Picture call or the plain loop, and Count turns the iterations into
 * pixel and byte rates. A conversion uses up its input, so that is restored with the clock
 * stopped, while the flips keep working on one buffer.
 */
#include "engine/picture/picture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <utility>

// Conversion and flipping against plain loops over the same bytes, at 1x, 10x and 100x the
// pixels; the largest side is 4096.
namespace {

using vx::Picture;

// The sides give 168,100, 1,679,616 and 16,777,216 pixels, so a cost linear in the pixels shows as
// times growing about tenfold per step.
void Sides(benchmark::internal::Benchmark *benchmark) {
	for (int side : {410, 1296, 4096})
		benchmark->Arg(side);
}

// Bytes are written whatever the channel type, so float formats get arbitrary bit patterns. The
// shift keeps the pattern from repeating every 256 bytes: byte 0 gets 0, but byte 4096 gets 28672
// + 1, which is 1 after the cut to 8 bits.
Picture Filled(unsigned side, Picture::Format format) {
	Picture picture(side, side, format);
	for (uint32_t i = 0; i < picture.GetBufferSize(); ++i)
		picture.GetData()[i] = uint8_t(i * 7 + (i >> 12));
	return picture;
}

// The 64-bit iteration count comes first so that the whole product is 64-bit; 4096 * 4096 * 256 in
// unsigned alone would wrap to 0. The byte rate counts source bytes, which keeps a conversion and
// its yardstick comparable.
void Count(benchmark::State &state, unsigned side, unsigned source_bytes) {
	state.SetItemsProcessed(state.iterations() * side * side);
	state.SetBytesProcessed(state.iterations() * side * side * source_bytes);
}

// Picture::Convert from a fresh copy of the source each time (the copy is not timed).
void Convert(benchmark::State &state, Picture::Format source, Picture::Format target) {
	const unsigned side = unsigned(state.range(0));
	const Picture original = Filled(side, source);
	Picture picture;
	for (auto _ : state) {
		state.PauseTiming();
		// The previous round left the picture in the target format, so without this copy later
		// rounds would not convert from the source format.
		picture = original;
		state.ResumeTiming();
		if (!picture.Convert(target))
			state.SkipWithError("refused");
		benchmark::DoNotOptimize(picture.GetData());
	}
	Count(state, side, Picture::GetBytesPerPixel(source));
}

// The yardstick does what Convert does with the pixels: a new buffer, one loop, the old one freed.
template <class Loop>
void HandConvert(benchmark::State &state, Picture::Format source, unsigned target_bytes, Loop loop) {
	const unsigned side = unsigned(state.range(0));
	const Picture original = Filled(side, source);
	const size_t pixels = size_t(side) * side;
	for (auto _ : state) {
		state.PauseTiming();
		// The timed part frees the input, so each round needs a new one.
		auto *input = static_cast<uint8_t *>(std::malloc(original.GetBufferSize()));
		std::memcpy(input, original.GetData(), original.GetBufferSize());
		state.ResumeTiming();
		auto *output = static_cast<uint8_t *>(std::malloc(pixels * target_bytes));
		loop(output, input, pixels);
		std::free(input);
		// Makes the buffer observable, so that the compiler cannot drop the loop's stores as
		// unused.
		benchmark::DoNotOptimize(output);
		// Only the input's release counts as conversion work; the output is freed off the clock.
		state.PauseTiming();
		std::free(output);
		state.ResumeTiming();
	}
	Count(state, side, Picture::GetBytesPerPixel(source));
}

void ConvertRGBA8ToRGB8(benchmark::State &state) { Convert(state, Picture::RGBA8, Picture::RGB8); }
void HandRGBA8ToRGB8(benchmark::State &state) {
	// Reads four bytes and writes three per pixel, leaving out the fourth.
	HandConvert(state, Picture::RGBA8, 3, [](uint8_t *out, const uint8_t *in, size_t pixels) {
		for (size_t i = 0; i < pixels; ++i, in += 4, out += 3) {
			out[0] = in[0];
			out[1] = in[1];
			out[2] = in[2];
		}
	});
}
void ConvertRGB8ToGray8(benchmark::State &state) { Convert(state, Picture::RGB8, Picture::Gray8); }
void HandRGB8ToGray8(benchmark::State &state) {
	// The weights add up to 256, so the shift by 8 brings the sum back to 0..255: white gives 255
	// * 256 >> 8 = 255, and pure red 255 * 77 >> 8 = 76.
	HandConvert(state, Picture::RGB8, 1, [](uint8_t *out, const uint8_t *in, size_t pixels) {
		for (size_t i = 0; i < pixels; ++i, in += 3)
			out[i] = uint8_t((in[0] * 77 + in[1] * 150 + in[2] * 29) >> 8);
	});
}
// Slower pairs: 16-bit channels and the float grey written without an AGG converter.
void ConvertRGBA16ToRGBA8(benchmark::State &state) { Convert(state, Picture::RGBA16, Picture::BGRA8); }
void ConvertRGB8ToGrayF(benchmark::State &state) { Convert(state, Picture::RGB8, Picture::GrayF); }
void ConvertRGB565ToRGBA8(benchmark::State &state) { Convert(state, Picture::RGB565, Picture::RGBA8); }

BENCHMARK(ConvertRGBA8ToRGB8)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(HandRGBA8ToRGB8)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertRGB8ToGray8)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(HandRGB8ToGray8)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertRGBA16ToRGBA8)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertRGB8ToGrayF)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertRGB565ToRGBA8)->Apply(Sides)->Unit(benchmark::kMillisecond);

// Picture::Flip in place, horizontal and vertical as the flags of the benchmark's second argument.
void Flip(benchmark::State &state, Picture::Format format) {
	const unsigned side = unsigned(state.range(0));
	// Bit 0 asks for the horizontal flip and bit 1 for the vertical one, so 3 means both.
	const bool horizontal = state.range(1) & 1, vertical = state.range(1) & 2;
	// Filled once: each round flips the result of the one before.
	Picture picture = Filled(side, format);
	for (auto _ : state) {
		picture.Flip(horizontal, vertical);
		benchmark::DoNotOptimize(picture.GetData());
		// Forces pending writes to memory, so that successive flips cannot be merged or cancelled
		// out.
		benchmark::ClobberMemory();
	}
	Count(state, side, Picture::GetBytesPerPixel(format));
}

// The yardstick swaps mirrored pixels of Size bytes one pair at a time, row by row.
template <unsigned Size> void HandFlip(benchmark::State &state) {
	const unsigned side = unsigned(state.range(0));
	const bool horizontal = state.range(1) & 1, vertical = state.range(1) & 2;
	const size_t stride = size_t(side) * Size;
	// Zeroed memory will do, since the number of swaps does not depend on the contents.
	auto *data = static_cast<uint8_t *>(std::calloc(stride, side));
	for (auto _ : state) {
		// Stops at half the width, or each pair would be swapped back. At side 410, pixel 0 meets
		// 409 and the last pair is 204 and 205.
		if (horizontal) {
			for (unsigned y = 0; y < side; ++y) {
				uint8_t *row = data + y * stride;
				for (unsigned x = 0; x < side / 2; ++x)
					for (unsigned b = 0; b < Size; ++b)
						std::swap(row[x * Size + b], row[(side - 1 - x) * Size + b]);
			}
		}
		// With both flags this is a second full pass over the rows already mirrored above.
		if (vertical) {
			for (unsigned y = 0; y < side / 2; ++y) {
				uint8_t *top = data + y * stride, *bottom = data + (side - 1 - y) * stride;
				for (size_t i = 0; i < stride; ++i)
					std::swap(top[i], bottom[i]);
			}
		}
		benchmark::DoNotOptimize(data);
		benchmark::ClobberMemory();
	}
	std::free(data);
	Count(state, side, Size);
}

void FlipGray8(benchmark::State &state) { Flip(state, Picture::Gray8); }
void FlipRGBA8(benchmark::State &state) { Flip(state, Picture::RGBA8); }
void FlipRGB555(benchmark::State &state) { Flip(state, Picture::RGB555); } // moved pixels gain the alpha bit
void FlipRGBF(benchmark::State &state) { Flip(state, Picture::RGBF); }

// The order matters: the side is read back as range(0) and the flags as range(1). Three flag
// values by three sides give nine runs per benchmark.
void FlipArgs(benchmark::internal::Benchmark *benchmark) {
	for (int flags : {1, 2, 3})
		for (int side : {410, 1296, 4096})
			benchmark->Args({side, flags});
}
BENCHMARK(FlipGray8)->Apply(FlipArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(HandFlip, 1)->Apply(FlipArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(FlipRGBA8)->Apply(FlipArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(HandFlip, 4)->Apply(FlipArgs)->Unit(benchmark::kMillisecond);
// These formats run only at the largest side with both flips, next to a hand loop over 12-byte
// pixels.
BENCHMARK(FlipRGB555)->Args({4096, 3})->Unit(benchmark::kMillisecond);
BENCHMARK(FlipRGBF)->Args({4096, 3})->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(HandFlip, 12)->Args({4096, 3})->Unit(benchmark::kMillisecond);

// Pixel access through the renderer (one virtual call per pixel) against a plain store.
void PutPixels(benchmark::State &state) {
	const unsigned side = unsigned(state.range(0));
	Picture picture(side, side, Picture::RGBA8);
	for (auto _ : state) {
		for (unsigned y = 0; y < side; ++y)
			for (unsigned x = 0; x < side; ++x)
				picture.PutPixelRGBA(int(x), int(y), 0.25f, 0.5f, 0.75f, 1);
		benchmark::DoNotOptimize(picture.GetData());
		benchmark::ClobberMemory();
	}
	Count(state, side, 4);
}
void HandPutPixels(benchmark::State &state) {
	const unsigned side = unsigned(state.range(0));
	Picture picture(side, side, Picture::RGBA8);
	for (auto _ : state) {
		uint8_t *p = picture.GetData();
		// Walks the buffer as one run of 4-byte pixels without row steps. The largest count,
		// 16,777,216, fits in unsigned.
		for (unsigned i = 0; i < side * side; ++i, p += 4) {
			// The same colour as in PutPixels, already scaled by 255 and rounded: 63.75 to 64,
			// 127.5 to 128, 191.25 to 191, and 1 to 255. No float conversion is timed here.
			p[0] = 64;
			p[1] = 128;
			p[2] = 191;
			p[3] = 255;
		}
		benchmark::DoNotOptimize(picture.GetData());
		benchmark::ClobberMemory();
	}
	Count(state, side, 4);
}
BENCHMARK(PutPixels)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(HandPutPixels)->Apply(Sides)->Unit(benchmark::kMillisecond);

} // namespace
