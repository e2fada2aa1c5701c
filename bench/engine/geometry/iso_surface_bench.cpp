// Polygonising a sphere field beside a yardstick run in the same program: a bare loop over the
// same cells that only forms each cube index. Fields of 32, 64 and 128 cells a side show how the
// cost grows with the cell count (8x per step).

#include "bench/engine/geometry/sphere_field.h"
#include "engine/geometry/iso_surface.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using bench::SphereField;

void SetCells(benchmark::State &state, uint32_t n) {
	state.counters["cells"] = double(n) * n * n;
	state.SetItemsProcessed(int64_t(state.iterations()) * n * n * n);
}

void Polygonise(benchmark::State &state) {
	const uint32_t n = uint32_t(state.range(0));
	const vx::BinaryBlob field = SphereField(n);
	uint32_t triangles = 0;
	for (auto _ : state) {
		vx::core::IsoSurface surface;
		vx::core::PolygoniseIsoSurface(n, n, n, field, 0, surface);
		triangles = surface.GetTriangleCount();
		benchmark::DoNotOptimize(surface.indices.data());
	}
	state.counters["triangles"] = triangles;
	SetCells(state, n);
}

// The same field in the unit cube, as scenes place it (a scale of 1/n).
void PolygoniseUnitCube(benchmark::State &state) {
	const uint32_t n = uint32_t(state.range(0));
	const vx::BinaryBlob field = SphereField(n);
	const vx::Vector3 scale(1.f / float(n), 1.f / float(n), 1.f / float(n));
	for (auto _ : state) {
		vx::core::IsoSurface surface;
		vx::core::PolygoniseIsoSurface(n, n, n, field, 0, surface, scale);
		benchmark::DoNotOptimize(surface.indices.data());
	}
	SetCells(state, n);
}

// The yardstick: every cube's eight samples read and compared, nothing more.
void CubeIndexOnly(benchmark::State &state) {
	const uint32_t n = uint32_t(state.range(0));
	const vx::BinaryBlob field = SphereField(n);
	const float *f = reinterpret_cast<const float *>(field.GetData());
	const uint64_t nx = n + 2, nxz = nx * (n + 2);
	const uint64_t offset[8] = {0, nx, nx + 1, 1, nxz, nxz + nx, nxz + nx + 1, nxz + 1};
	for (auto _ : state) {
		uint64_t crossed = 0;
		for (uint32_t y = 0; y < n; ++y)
			for (uint32_t z = 0; z < n; ++z)
				for (uint32_t x = 0; x < n; ++x) {
					const float *c0 = f + x + nx * z + nxz * y;
					unsigned cube = 0;
					for (int c = 0; c < 8; ++c)
						cube |= unsigned(0.f > c0[offset[c]]) << c;
					crossed += cube != 0 && cube != 255;
				}
		benchmark::DoNotOptimize(crossed);
	}
	SetCells(state, n);
}

BENCHMARK(Polygonise)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(PolygoniseUnitCube)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(CubeIndexOnly)->Arg(32)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace
