// The noise generator from C++: samples per second of each noise type (fractal forms with the
// default 3 octaves) in 2D and 3D, over a grid of 656, 6 560 and 65 536 points (rows of 256)
// so that growth shows. Each run alternates with the yardstick, the bare lattice hash of
// GetWhiteNoiseInt at the same points, the least any sample costs: counters give both times
// per sample ("noise_ns", "hash_ns") and their ratio.

#include "engine/math/fast_noise.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using vx::FastNoise;

template <int Dimensions> float Sample(const FastNoise &noise, int i) {
	const float x = float(i % 256), y = float(i / 256);
	if constexpr (Dimensions == 2)
		return noise.GetNoise(x, y);
	else
		return noise.GetNoise(x, y, 0.5f * x - y);
}

template <int Dimensions> void Noise(benchmark::State &state, FastNoise::NoiseType type) {
	const int n = int(state.range(0));
	FastNoise noise(1337);
	noise.SetNoiseType(type);
	double noise_seconds = 0, hash_seconds = 0;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		float sum = 0;
		for (int i = 0; i < n; ++i)
			sum += Sample<Dimensions>(noise, i);
		benchmark::DoNotOptimize(sum);
		auto middle = std::chrono::steady_clock::now();
		float hashes = 0;
		for (int i = 0; i < n; ++i)
			hashes += Dimensions == 2 ? noise.GetWhiteNoiseInt(i % 256, i / 256)
			                          : noise.GetWhiteNoiseInt(i % 256, i / 256, i);
		benchmark::DoNotOptimize(hashes);
		auto end = std::chrono::steady_clock::now();
		const double elapsed = std::chrono::duration<double>(middle - start).count();
		noise_seconds += elapsed;
		hash_seconds += std::chrono::duration<double>(end - middle).count();
		state.SetIterationTime(elapsed);
	}
	const double samples = double(state.iterations()) * n;
	state.counters["noise_ns"] = noise_seconds / samples * 1e9;
	state.counters["hash_ns"] = hash_seconds / samples * 1e9;
	state.counters["ratio"] = noise_seconds / hash_seconds;
	state.SetItemsProcessed(int64_t(samples));
}

void Noise2D(benchmark::State &state, FastNoise::NoiseType type) { Noise<2>(state, type); }
void Noise3D(benchmark::State &state, FastNoise::NoiseType type) { Noise<3>(state, type); }

#define NOISE(type)                                                                                                    \
	BENCHMARK_CAPTURE(Noise2D, type, FastNoise::type)->UseManualTime()->Arg(656)->Arg(6560)->Arg(65536);               \
	BENCHMARK_CAPTURE(Noise3D, type, FastNoise::type)->UseManualTime()->Arg(656)->Arg(6560)->Arg(65536)
NOISE(Value);
NOISE(ValueFractal);
NOISE(Gradient);
NOISE(GradientFractal);
NOISE(Simplex);
NOISE(SimplexFractal);
NOISE(Cellular);
NOISE(WhiteNoise);

} // namespace
