#include "engine/picture/picture.h"
#include "engine/scene/terrain/terrain_bounds_pyramid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The terrain's bounds pyramid of 16-bit heightmaps of 1024², 2048² and 4096² samples (1x, 4x and
// 16x the samples), against a plain loop folding the same samples into 256 x 256 cells; and the
// slow layouts: 8-bit, float, and a colour picture read by its red channel.
namespace {

using vx::Picture;

Picture Heightmap(unsigned side, Picture::Format format) {
	Picture picture(side, side, format);
	uint8_t *data = picture.GetData();
	for (uint32_t i = 0; i < picture.GetBufferSize(); ++i)
		data[i] = uint8_t(i * 31 + (i >> 9));
	if (format == Picture::GrayF) {
		float *samples = reinterpret_cast<float *>(data);
		for (size_t i = 0, n = size_t(side) * side; i < n; ++i)
			samples[i] = float(i % 1000) / 1000.f;
	}
	return picture;
}

void BuildPyramid(benchmark::State &state, Picture::Format format) {
	const auto side = unsigned(state.range(0));
	const Picture picture = Heightmap(side, format);
	vx::core::TerrainBoundsPyramid pyramid;
	for (auto _ : state) {
		if (!pyramid.Build(picture))
			state.SkipWithError("refused");
		benchmark::DoNotOptimize(pyramid.GetLevel(0).cells.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void BM_BoundsPyramidGray16(benchmark::State &state) { BuildPyramid(state, Picture::Gray16); }
void BM_BoundsPyramidGray8(benchmark::State &state) { BuildPyramid(state, Picture::Gray8); }
void BM_BoundsPyramidGrayF(benchmark::State &state) { BuildPyramid(state, Picture::GrayF); }
void BM_BoundsPyramidRGBA8(benchmark::State &state) { BuildPyramid(state, Picture::RGBA8); }

// The finest level only, in the plainest form: each sample folded into its cell.
void BM_YardstickFoldLoop(benchmark::State &state) {
	const auto side = unsigned(state.range(0));
	const Picture picture = Heightmap(side, Picture::Gray16);
	const uint16_t *samples = reinterpret_cast<const uint16_t *>(picture.GetData());
	std::vector<uint16_t> low(256 * 256), high(256 * 256);
	const unsigned shift = __builtin_ctz(side / 256);
	for (auto _ : state) {
		std::fill(low.begin(), low.end(), uint16_t(65535));
		std::fill(high.begin(), high.end(), uint16_t(0));
		for (unsigned z = 0; z < side; ++z)
			for (unsigned x = 0; x < side; ++x) {
				const unsigned cell = (z >> shift) * 256 + (x >> shift);
				const uint16_t v = samples[size_t(z) * side + x];
				low[cell] = std::min(low[cell], v);
				high[cell] = std::max(high[cell], v);
			}
		benchmark::DoNotOptimize(low.data());
		benchmark::DoNotOptimize(high.data());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

} // namespace

BENCHMARK(BM_BoundsPyramidGray16)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YardstickFoldLoop)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundsPyramidGray8)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundsPyramidGrayF)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundsPyramidRGBA8)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);
