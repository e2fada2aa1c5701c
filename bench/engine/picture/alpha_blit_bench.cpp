#include "bench/engine/picture/square_pictures.h"
#include "engine/picture/picture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// A translucent RGBA8 picture blitted unscaled onto another of its size (the position form of
// Blit), at 1x, 10x and 100x the pixels (sides 205, 648 and 2048), against two plain loops: the
// straight-alpha blend as a C programmer writes it (each channel (s * a + d * (255 - a)) / 255
// rounded, the alpha a + d * (255 - a) / 255), the yardstick; and the same blend with the
// blender's own integer arithmetic, skipping a transparent pixel and copying an opaque one.
namespace {

using vx::Picture;
using vx::bench::Filled;
using vx::bench::Sides;

uint8_t Multiply(uint32_t a, uint32_t b) {
	const uint32_t t = a * b + 128;
	return uint8_t(((t >> 8) + t) >> 8);
}

uint8_t Lerp(uint32_t p, uint32_t q, uint32_t a) {
	const int t = (int(q) - int(p)) * int(a) + 128 - (p > q);
	return uint8_t(int(p) + (((t >> 8) + t) >> 8));
}

void BM_BlitTranslucent(benchmark::State &state) {
	const auto side = unsigned(state.range(0));
	const Picture source = Filled(side);
	Picture target(side, side, Picture::RGBA8);
	for (auto _ : state) {
		state.PauseTiming();
		target.ClearRGBA(0.2f, 0.4f, 0.6f, 0.8f);
		state.ResumeTiming();
		target.Blit(source, {0, 0, int(side), int(side)}, vx::iVector2{0, 0});
		benchmark::DoNotOptimize(target.GetData());
	}
	state.SetItemsProcessed(state.iterations() * side * side);
}

// The same pictures and clearing as the blit, with blend(d, s) for every pixel.
template <class Blend> void BlendEveryPixel(benchmark::State &state, Blend blend) {
	const auto side = unsigned(state.range(0));
	const Picture source = Filled(side);
	Picture target(side, side, Picture::RGBA8);
	for (auto _ : state) {
		state.PauseTiming();
		target.ClearRGBA(0.2f, 0.4f, 0.6f, 0.8f);
		state.ResumeTiming();
		const uint8_t *s = source.GetData();
		uint8_t *d = target.GetData();
		for (size_t i = 0, n = size_t(side) * side; i < n; ++i, s += 4, d += 4)
			blend(d, s);
		benchmark::DoNotOptimize(target.GetData());
	}
	state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_YardstickBlendLoop(benchmark::State &state) {
	BlendEveryPixel(state, [](uint8_t *d, const uint8_t *s) {
		const uint32_t a = s[3];
		if (a == 0)
			return;
		if (a == 255) {
			d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
			return;
		}
		d[0] = Lerp(d[0], s[0], a);
		d[1] = Lerp(d[1], s[1], a);
		d[2] = Lerp(d[2], s[2], a);
		d[3] = uint8_t(d[3] + a - Multiply(d[3], a));
	});
}

void BM_YardstickPlainStraightAlpha(benchmark::State &state) {
	BlendEveryPixel(state, [](uint8_t *d, const uint8_t *s) {
		const uint32_t a = s[3], rest = 255 - a;
		d[0] = uint8_t((s[0] * a + d[0] * rest + 127) / 255);
		d[1] = uint8_t((s[1] * a + d[1] * rest + 127) / 255);
		d[2] = uint8_t((s[2] * a + d[2] * rest + 127) / 255);
		d[3] = uint8_t(a + (d[3] * rest + 127) / 255);
	});
}

} // namespace

BENCHMARK(BM_BlitTranslucent)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickBlendLoop)->Apply(Sides)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickPlainStraightAlpha)->Apply(Sides)->Unit(benchmark::kMillisecond);
