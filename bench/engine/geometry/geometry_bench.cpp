// Vertex normals with the crease angle, and merging, each beside a yardstick run in the same
// program: a loop that only sums cross products into the vertices, and memcpy of the same arrays.
// Sizes grow by 10 and 100 to show how the cost grows.

#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_merge.h"
#include "engine/plus/plus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using vx::Vector3;
using vx::core::Geometry;

// Generated spheres of about 1,000, 10,000 and 100,000 triangles (a quad counts as two).
std::unique_ptr<Geometry> Sphere(int64_t triangles) {
	vx::Plus plus;
	switch (triangles) {
	case 1000: return std::unique_ptr<Geometry>(plus.CreateSphere(1, 15, 32));
	case 10000: return std::unique_ptr<Geometry>(plus.CreateSphere(1, 49, 100));
	default: return std::unique_ptr<Geometry>(plus.CreateSphere(1, 157, 316));
	}
}

void SetTriangles(benchmark::State &state, const Geometry &g, int64_t copies = 1) {
	int64_t triangles = 0;
	for (const vx::core::Polygon &p : g.Primitive)
		triangles += p.Size - 2;
	state.counters["triangles"] = double(triangles * copies);
	state.SetItemsProcessed(int64_t(state.iterations()) * triangles * copies);
}

// range(0): triangles of the sphere, range(1): the crease angle in milliradians. At 10 the crease
// is too narrow for the summed shortcut: the slow path, where every vertex is walked pairwise.
void VertexNormals(benchmark::State &state) {
	auto g = Sphere(state.range(0));
	const float angle = float(state.range(1)) / 1000.f;
	for (auto _ : state) {
		g->ComputePolygonNormal(true);
		g->ComputeVertexNormal(angle, true);
		benchmark::DoNotOptimize(g->VertexNormal.data());
	}
	SetTriangles(state, *g);
}

// The yardstick: one cross product per polygon, added into each of its vertices.
void SumCrossProducts(const Geometry &g, std::vector<Vector3> &sums) {
	std::fill(sums.begin(), sums.end(), Vector3());
	const uint32_t *binding = g.PrimitiveBinding.data();
	for (const vx::core::Polygon &p : g.Primitive) {
		const Vector3 &q0 = g.Vertex[binding[0]];
		Vector3 n = (g.Vertex[binding[1]] - q0).Cross(g.Vertex[binding[2]] - q0);
		for (uint32_t c = 0; c < p.Size; ++c)
			sums[binding[c]] = sums[binding[c]] + n;
		binding += p.Size;
	}
	benchmark::DoNotOptimize(sums.data());
}

void SummedCrossProducts(benchmark::State &state) {
	auto g = Sphere(state.range(0));
	std::vector<Vector3> sums(g->GetVertexCount());
	for (auto _ : state)
		SumCrossProducts(*g, sums);
	SetTriangles(state, *g);
}

double Median(std::vector<double> values) {
	auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
	std::nth_element(values.begin(), middle, values.end());
	return *middle;
}

// Both of the above in turn within each iteration, the one that starts changing every round, so
// that both meet the same machine state. Other processes on a shared machine only add time: the
// counters give the median of the per-round ratios ("ratio_med") and each one's median processor
// time.
void VertexNormalsAgainstYardstick(benchmark::State &state) {
	auto g = Sphere(state.range(0));
	std::vector<Vector3> sums(g->GetVertexCount());
	auto normals = [&] {
		g->ComputePolygonNormal(true);
		g->ComputeVertexNormal(0.7f, true);
		benchmark::DoNotOptimize(g->VertexNormal.data());
	};
	auto yardstick = [&] { SumCrossProducts(*g, sums); };
	// The thread's processor time: with more runnable threads than processors, a longer run is
	// more often switched out, which wall time would count against it.
	auto time = [](auto &&run) {
		timespec start{}, end{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
		run();
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
		return double(end.tv_sec - start.tv_sec) * 1e9 + double(end.tv_nsec - start.tv_nsec);
	};
	normals(), yardstick();
	std::vector<double> engine_ns, yardstick_ns, ratios;
	bool engine_first = true;
	for (auto _ : state) {
		double e = 0, y = 0;
		if (engine_first)
			e = time(normals), y = time(yardstick);
		else
			y = time(yardstick), e = time(normals);
		engine_first = !engine_first;
		engine_ns.push_back(e), yardstick_ns.push_back(y), ratios.push_back(e / y);
		state.SetIterationTime((e + y) * 1e-9);
	}
	state.counters["ratio_med"] = Median(ratios);
	state.counters["engine_med_ns"] = Median(engine_ns);
	state.counters["yardstick_med_ns"] = Median(yardstick_ns);
	SetTriangles(state, *g);
}

// The slow path: a cone's apex is used by every side, whose normals spread past the crease, so
// each of its corners looks its neighbours up among all the others.
void ConeApexNormals(benchmark::State &state) {
	vx::Plus plus;
	std::unique_ptr<Geometry> g(plus.CreateCone(1, 1, int(state.range(0))));
	for (auto _ : state) {
		g->ComputeVertexNormal(0.7f, true);
		benchmark::DoNotOptimize(g->VertexNormal.data());
	}
	state.counters["slices"] = double(state.range(0));
}

std::unique_ptr<Geometry> MergeSource(int64_t triangles) {
	auto g = Sphere(triangles);
	g->AllocateRgb(g->PrimitiveBinding.count());
	for (vx::Color &c : g->VertexColor)
		c = vx::Color(1, 1, 1, 1);
	return g;
}

// range(0): triangles of the sphere, range(1): copies.
void Merge(benchmark::State &state) {
	auto g = MergeSource(state.range(0));
	std::vector<const Geometry *> sources(size_t(state.range(1)), g.get());
	std::vector<vx::Matrix4> transforms(sources.size());
	for (size_t i = 0; i < transforms.size(); ++i)
		transforms[i].e[3] = float(i);
	for (auto _ : state) {
		std::unique_ptr<Geometry> merged(
		    vx::core::GeometryMerge("merged", uint32_t(sources.size()), sources.data(), transforms.data()));
		benchmark::DoNotOptimize(merged.get());
	}
	SetTriangles(state, *g, state.range(1));
}

template <class T> void Append(std::vector<T> &to, size_t &at, const vx::array<T> &from) {
	std::memcpy(static_cast<void *>(to.data() + at), from.data(), from.count() * sizeof(T));
	at += from.count();
}

// The yardstick: the same arrays copied into arrays of the merged size with memcpy.
void MemcpyOfTheArrays(benchmark::State &state) {
	auto g = MergeSource(state.range(0));
	size_t copies = size_t(state.range(1));
	for (auto _ : state) {
		std::vector<Vector3> vertices(g->Vertex.count() * copies), normals(g->VertexNormal.count() * copies);
		std::vector<uint32_t> binding(g->PrimitiveBinding.count() * copies);
		std::vector<vx::core::Polygon> polygons(g->Primitive.count() * copies);
		std::vector<vx::Color> colors(g->VertexColor.count() * copies);
		std::vector<vx::core::TangentFrame> frames(g->VertexTangentFrame.count() * copies);
		std::vector<vx::Vector2> uvs(g->VertexUVSet[0].count() * copies);
		size_t v = 0, b = 0, p = 0, n = 0, c = 0, f = 0, u = 0;
		for (size_t s = 0; s < copies; ++s) {
			Append(vertices, v, g->Vertex);
			Append(binding, b, g->PrimitiveBinding);
			Append(polygons, p, g->Primitive);
			Append(normals, n, g->VertexNormal);
			Append(colors, c, g->VertexColor);
			Append(frames, f, g->VertexTangentFrame);
			Append(uvs, u, static_cast<const vx::array<vx::Vector2> &>(g->VertexUVSet[0]));
		}
		benchmark::DoNotOptimize(vertices.data());
		benchmark::DoNotOptimize(uvs.data());
	}
	SetTriangles(state, *g, state.range(1));
}

} // namespace

BENCHMARK(VertexNormals)->ArgsProduct({{1000, 10000, 100000}, {700, 10}})->Unit(benchmark::kMicrosecond);
BENCHMARK(SummedCrossProducts)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(VertexNormalsAgainstYardstick)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ConeApexNormals)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(Merge)
    ->Args({100000, 100})
    ->Args({1000, 10})
    ->Args({1000, 100})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpyOfTheArrays)
    ->Args({100000, 100})
    ->Args({1000, 10})
    ->Args({1000, 100})
    ->Args({1000, 1000})
    ->Unit(benchmark::kMillisecond);
