/*
 * Times rectangle packing against a simple shelf packer, and a radix sort against
 * std::stable_sort. Fixed seeds give both sides of each comparison the same input on every run.
 * Packing starts from an empty page in each iteration and sorting from a fresh unsorted copy,
 * whereas the refusal benchmark fills its packer once and times only the failing request.
 */
#include "engine/font/radix_sort.h"
#include "engine/font/rect_packer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Glyph-like cells: 3 to 16 pixels wide, 6 to 19 tall, tallest first as raster fonts ask.
std::vector<vx::tVector2<int>> Cells(int n) {
	std::vector<vx::tVector2<int>> cells;
	uint32_t seed = 12345;
	for (int i = 0; i < n; ++i) {
		seed = seed * 1664525u + 1013904223u;
		// Takes higher bits because the lowest bits of such a generator repeat quickly. The first
		// seed, 87628868, gives 342300 % 14 = 0 and 83 % 14 = 13, hence a cell of 3 by 19.
		cells.push_back({int(3 + (seed >> 8) % 14), int(6 + (seed >> 20) % 14)});
	}
	std::stable_sort(cells.begin(), cells.end(), [](auto a, auto b) { return a.y > b.y; });
	return cells;
}

constexpr int kPage = 2048;

void BM_RectPackerPack(benchmark::State &state) {
	const auto cells = Cells(int(state.range(0)));
	for (auto _ : state) {
		vx::RectPacker<int> packer;
		packer.Reset(vx::iRect(0, 0, kPage, kPage));
		vx::iRect out;
		for (const auto &cell : cells)
			benchmark::DoNotOptimize(packer.Pack(cell, out));
	}
	// Counts requests, whether or not the cell found a place.
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RectPackerPack)->Arg(100)->Arg(1000)->Arg(10000);

// The yardstick: a hand-written shelf packer (rows left to right, a new row when one is full),
// constant work per request.
void BM_ShelfPackerYardstick(benchmark::State &state) {
	const auto cells = Cells(int(state.range(0)));
	for (auto _ : state) {
		int x = 0, y = 0, row = 0;
		for (const auto &cell : cells) {
			// A cell may end exactly at the page edge: at x = 2040 a width of 8 stays in the row,
			// while 9 opens a new one.
			if (x + cell.x > kPage) {
				x = 0;
				y += row + 1;
				row = 0;
			}
			benchmark::DoNotOptimize(vx::iRect(x, y, x + cell.x, y + cell.y));
			x += cell.x + 1;
			// With the tallest cells first, the first cell of a row already sets its height.
			row = std::max(row, cell.y);
		}
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShelfPackerYardstick)->Arg(100)->Arg(1000)->Arg(10000);

// The slow path: a request that fits nowhere visits every node of a filled tree.
void BM_RectPackerRefusedOnFullTree(benchmark::State &state) {
	const auto cells = Cells(int(state.range(0)));
	vx::RectPacker<int> packer;
	packer.Reset(vx::iRect(0, 0, kPage, kPage));
	vx::iRect out;
	for (const auto &cell : cells)
		packer.Pack(cell, out);
	// Once any cell is placed, a request for the whole page cannot fit.
	for (auto _ : state)
		benchmark::DoNotOptimize(packer.Pack({kPage, kPage}, out));
	state.counters["nodes"] = double(packer.splits.size());
}
BENCHMARK(BM_RectPackerRefusedOnFullTree)->Arg(100)->Arg(1000)->Arg(10000);

std::vector<vx::RadixRecord> Records(int n) {
	std::vector<vx::RadixRecord> records;
	uint32_t seed = 99;
	for (int i = 0; i < n; ++i) {
		seed = seed * 1664525u + 1013904223u;
		records.push_back({seed, uint32_t(i)});
	}
	return records;
}

void BM_RadixSort32(benchmark::State &state) {
	const auto input = Records(int(state.range(0)));
	// The second buffer is sized once, outside the timing.
	std::vector<vx::RadixRecord> a, b(input.size());
	for (auto _ : state) {
		// Restores the unsorted order; without it later iterations would sort sorted data. The
		// yardstick pays for the same copy.
		a = input;
		benchmark::DoNotOptimize(vx::RadixSort32(uint32_t(a.size()), a.data(), b.data()));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RadixSort32)->Arg(1000)->Arg(10000)->Arg(100000);

// The yardstick: the standard library's stable sort on the same records.
void BM_StableSortYardstick(benchmark::State &state) {
	const auto input = Records(int(state.range(0)));
	std::vector<vx::RadixRecord> a;
	for (auto _ : state) {
		a = input;
		// Compares keys alone, so records with equal keys keep their input order.
		std::stable_sort(a.begin(), a.end(), [](const auto &x, const auto &y) { return x.key < y.key; });
		benchmark::DoNotOptimize(a.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StableSortYardstick)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace
