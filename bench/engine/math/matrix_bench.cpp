// Matrix4 products and point transforms over a million elements, each beside the same loop
// written on plain float arrays, so the cost of the value types shows directly.

#include "engine/math/matrix4.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Matrix products and point transforms through the engine's types are timed beside hand-written
// loops over packed floats. Inputs are computed from the element index, so the versions of one
// operation work on equal values without a random generator. Allocating, filling and unpacking
// happen before the timed loop, which leaves only the arithmetic and its loads and stores to
// measure. The plain loops show the layout they rely on: 12 floats per matrix, three rows of four.
constexpr size_t kCount = 1'000'000;

std::vector<vx::Matrix4> SampleMatrices(float seed) {
	std::vector<vx::Matrix4> m(kCount);
	// Entries lie between seed and seed + 0.96, because the remainder is at most 96. For i = 10
	// and k = 2 it is (70 + 26) % 97 = 96, so a seed of 0.5 gives 1.46.
	for (size_t i = 0; i < kCount; ++i)
		for (int k = 0; k < 12; ++k)
			m[i].e[k] = seed + float((i * 7 + size_t(k) * 13) % 97) * 0.01f;
	return m;
}

std::vector<vx::Vector3> SamplePoints() {
	std::vector<vx::Vector3> v(kCount);
	// The three periods share no factor, so a point recurs only after 101 * 37 * 53 = 198,061
	// elements.
	for (size_t i = 0; i < kCount; ++i)
		v[i] = vx::Vector3(float(i % 101) * 0.1f, float(i % 37) * -0.2f, float(i % 53) * 0.3f);
	return v;
}

// The three point benchmarks share this transform, so their results differ only by how the loop is
// written.
const vx::Matrix4 kTransform =
    vx::Matrix4::TransformationMatrix(vx::Vector3(1, 2, 3), vx::Vector3(0.3f, -0.5f, 1.2f), vx::Vector3(2, 1, 0.5f));

void Matrix4TimesMatrix4(benchmark::State &state) {
	const std::vector<vx::Matrix4> a = SampleMatrices(0.5f), b = SampleMatrices(-0.25f);
	std::vector<vx::Matrix4> out(kCount);
	for (auto _ : state) {
		for (size_t i = 0; i < kCount; ++i)
			out[i] = a[i] * b[i];
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void PlainFloatMatrixProduct(benchmark::State &state) {
	const std::vector<vx::Matrix4> ma = SampleMatrices(0.5f), mb = SampleMatrices(-0.25f);
	std::vector<float> a(kCount * 12), b(kCount * 12), out(kCount * 12);
	for (size_t i = 0; i < kCount; ++i)
		for (int k = 0; k < 12; ++k) {
			a[i * 12 + size_t(k)] = ma[i].e[k];
			b[i * 12 + size_t(k)] = mb[i].e[k];
		}
	for (auto _ : state) {
		for (size_t i = 0; i < kCount; ++i) {
			const float *x = &a[i * 12], *y = &b[i * 12];
			float *d = &out[i * 12];
			for (int r = 0; r < 3; ++r) {
				const float *row = x + 4 * r;
				for (int c = 0; c < 4; ++c)
					d[4 * r + c] = row[0] * y[c] + row[1] * y[4 + c] + row[2] * y[8 + c];
				// The fourth row is not stored and counts as 0 0 0 1, so row[3] is added to the
				// last column alone. This must follow the column loop, which assigns that element.
				// With two pure translations of 1 and 4 along the first axis, the loop gives 4 and
				// this line makes it 5.
				d[4 * r + 3] += row[3];
			}
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void Vector3TimesMatrix4(benchmark::State &state) {
	const std::vector<vx::Vector3> in = SamplePoints();
	std::vector<vx::Vector3> out(kCount);
	const vx::Matrix4 m = kTransform;
	for (auto _ : state) {
		for (size_t i = 0; i < kCount; ++i)
			out[i] = in[i] * m;
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void Matrix4ArrayTransform(benchmark::State &state) {
	const std::vector<vx::Vector3> in = SamplePoints();
	std::vector<vx::Vector3> out(kCount);
	for (auto _ : state) {
		// One call handles the whole array, output first, where the operator version makes a call
		// per point.
		kTransform.Transform(out.data(), in.data(), uint32_t(kCount));
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

void PlainFloatPointTransform(benchmark::State &state) {
	const std::vector<vx::Vector3> points = SamplePoints();
	std::vector<float> in(kCount * 3), out(kCount * 3);
	for (size_t i = 0; i < kCount; ++i) {
		in[i * 3] = points[i].x;
		in[i * 3 + 1] = points[i].y;
		in[i * 3 + 2] = points[i].z;
	}
	float m[12];
	for (int k = 0; k < 12; ++k)
		m[k] = kTransform.e[k];
	for (auto _ : state) {
		for (size_t i = 0; i < kCount; ++i) {
			const float x = in[i * 3], y = in[i * 3 + 1], z = in[i * 3 + 2];
			// The point's implied fourth coordinate is 1, so m[3], m[7] and m[11] are added
			// unscaled. Sample point 0 is the origin and comes out as exactly those three values.
			out[i * 3] = m[0] * x + m[1] * y + m[2] * z + m[3];
			out[i * 3 + 1] = m[4] * x + m[5] * y + m[6] * z + m[7];
			out[i * 3 + 2] = m[8] * x + m[9] * y + m[10] * z + m[11];
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kCount));
}

} // namespace

BENCHMARK(Matrix4TimesMatrix4)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFloatMatrixProduct)->Unit(benchmark::kMillisecond);
BENCHMARK(Vector3TimesMatrix4)->Unit(benchmark::kMillisecond);
BENCHMARK(Matrix4ArrayTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainFloatPointTransform)->Unit(benchmark::kMillisecond);
