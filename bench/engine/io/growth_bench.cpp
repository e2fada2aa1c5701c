// Growth with size: a memory file written in 4 KiB pieces up to 1, 8 and 64 MiB, and path cleaning
// of paths 100 times longer each step. Each counter "ns_per_MiB" / "ns_per_KiB" must stay flat for
// linear growth. Yardsticks: a std::vector appended to in the same pieces, and one copy of the path.
#include "engine/io/memory_driver.h"
#include "engine/io/path.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The engine's memory file and CleanPath each run beside a standard-library loop registered with
// the same sizes, so rows of equal argument can be compared. The size comes from state.range(0),
// the input is built before the timed loop, and SetPerMiB or SetPerKiB runs after it, once the
// iteration count is known.
constexpr size_t piece = 4096;

void SetPerMiB(benchmark::State &state, size_t bytes) {
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
	// The counter holds the total MiB handled; kIsRate divides it by the measured time and kInvert
	// flips the quotient into seconds per MiB. Ten iterations of 8 MiB in 0.04 s give 80 / 0.04 =
	// 2000, inverted to 0.0005 s.
	state.counters["ns_per_MiB"] = benchmark::Counter(double(state.iterations()) * double(bytes) / double(1 << 20),
	                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void MemoryFileWrittenInPieces(benchmark::State &state) {
	const size_t total = size_t(state.range(0)) << 20;
	const std::vector<char> block(piece, 'm');
	for (auto _ : state) {
		// A new driver and file in each iteration make every run grow from empty; their
		// destruction falls within the timing too.
		vx::shared_ptr<vx::io::Memory> memory(new vx::io::Memory);
		std::unique_ptr<vx::io::Handle> handle(memory->Open("file", vx::io::ModeWrite));
		// The total is a whole number of MiB, so it divides evenly into pieces: 1 MiB takes 256
		// writes and no short last one.
		for (size_t done = 0; done < total; done += piece)
			if (handle->Write(block.data(), piece) != piece) {
				state.SkipWithError("write failed");
				return;
			}
	}
	SetPerMiB(state, total);
}
BENCHMARK(MemoryFileWrittenInPieces)->ArgName("MiB")->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

void VectorAppendedInPieces(benchmark::State &state) {
	const size_t total = size_t(state.range(0)) << 20;
	const std::vector<char> block(piece, 'm');
	for (auto _ : state) {
		// There is no reserve, so the reallocations made while growing are part of the time.
		std::vector<char> file;
		for (size_t done = 0; done < total; done += piece)
			file.insert(file.end(), block.begin(), block.end());
		benchmark::DoNotOptimize(file.data());
	}
	SetPerMiB(state, total);
}
BENCHMARK(VectorAppendedInPieces)->ArgName("MiB")->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

// 3.2 KB of parts such as "dir/./x\\..//name", repeated.
std::string LongPath(int kilo) {
	std::string text;
	// The size is tested before each append, so the text may run past kilo * 1000 by part of a
	// chunk. It starts "name0/../dir1/./sub\..//dir2/./sub\..//name3/../", which is why callers
	// report path.size() and not the argument.
	for (int i = 0; text.size() < size_t(kilo) * 1000; ++i)
		text += i % 3 ? "dir" + std::to_string(i) + "/./sub\\..//" : "name" + std::to_string(i) + "/../";
	return text;
}

void SetPerKiB(benchmark::State &state, size_t bytes) {
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
	state.counters["ns_per_KiB"] = benchmark::Counter(double(state.iterations()) * double(bytes) / 1024.0,
	                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void CleanPathOfLength(benchmark::State &state) {
	const vx::string path(LongPath(int(state.range(0))).c_str());
	for (auto _ : state) {
		vx::string cleaned = vx::io::CleanPath(path);
		benchmark::DoNotOptimize(cleaned.c_str());
	}
	SetPerKiB(state, path.size());
}
BENCHMARK(CleanPathOfLength)->ArgName("KB")->Arg(3)->Arg(32)->Arg(320)->Unit(benchmark::kMicrosecond);

void CopyPathOfLength(benchmark::State &state) {
	const std::string path = LongPath(int(state.range(0)));
	for (auto _ : state) {
		std::string copy = path;
		for (char &c : copy)
			if (c == '\\')
				c = '/';
		benchmark::DoNotOptimize(copy.data());
	}
	SetPerKiB(state, path.size());
}
BENCHMARK(CopyPathOfLength)->ArgName("KB")->Arg(3)->Arg(32)->Arg(320)->Unit(benchmark::kMicrosecond);

} // namespace
