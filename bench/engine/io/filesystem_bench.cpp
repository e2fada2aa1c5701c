#include "engine/io/cfile.h"
#include "engine/io/filesystem.h"
#include "engine/io/memory_driver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t file_size = size_t(64) << 20;
constexpr size_t chunk = size_t(64) << 10;

// One 64 MiB file in a fresh temporary directory, removed at exit.
struct BenchFile {
	BenchFile() {
		std::string pattern = (std::filesystem::temp_directory_path() / "morvane-io-bench-XXXXXX").string();
		if (!mkdtemp(pattern.data()))
			std::abort();
		directory = pattern;
		path = directory + "/big.bin";
		std::vector<char> block(chunk);
		for (size_t i = 0; i < block.size(); ++i)
			block[i] = char(i * 31);
		FILE *file = std::fopen(path.c_str(), "wb");
		for (size_t done = 0; done < file_size; done += chunk)
			std::fwrite(block.data(), 1, block.size(), file);
		std::fclose(file);
	}
	~BenchFile() {
		std::error_code ignored;
		std::filesystem::remove_all(directory, ignored);
	}
	std::string directory;
	std::string path;
};

const BenchFile &File() {
	static BenchFile file;
	return file;
}

void BM_ReadHostFileThroughFilesystem(benchmark::State &state) {
	vx::io::Filesystem fs;
	fs.Mount(new vx::io::CFile(File().directory.c_str()), "@data/");
	std::vector<char> buffer(chunk);
	for (auto _ : state) {
		std::unique_ptr<vx::io::Handle> handle(fs.Open("@data/big.bin"));
		size_t total = 0;
		while (size_t n = handle->Read(buffer.data(), buffer.size()))
			total += n;
		if (total != file_size)
			state.SkipWithError("short read");
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file_size));
}
BENCHMARK(BM_ReadHostFileThroughFilesystem)->Unit(benchmark::kMillisecond);

void BM_ReadHostFileWithFread(benchmark::State &state) {
	std::vector<char> buffer(chunk);
	for (auto _ : state) {
		FILE *file = std::fopen(File().path.c_str(), "rb");
		size_t total = 0;
		while (size_t n = std::fread(buffer.data(), 1, buffer.size(), file))
			total += n;
		std::fclose(file);
		if (total != file_size)
			state.SkipWithError("short read");
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file_size));
}
BENCHMARK(BM_ReadHostFileWithFread)->Unit(benchmark::kMillisecond);

// The host driver under "@data/", then memory drivers up to the count of mounts: the file's
// driver was mounted first, so every other prefix is tried before it. Then the file is opened and
// closed again, as often as the state asks.
void OpenCloseThroughMounts(benchmark::State &state, vx::io::CFile *host, int64_t mounts) {
	vx::io::Filesystem fs;
	fs.Mount(host, "@data/");
	for (int64_t i = 1; i < mounts; ++i)
		fs.Mount(new vx::io::Memory, ("@mount" + std::to_string(i) + "/").c_str());
	const vx::string path("@data/big.bin");
	for (auto _ : state) {
		vx::io::Handle *handle = fs.Open(path);
		if (!handle)
			state.SkipWithError("open failed");
		benchmark::DoNotOptimize(handle);
		delete handle;
	}
}

void BM_OpenCloseThroughTenMounts(benchmark::State &state) {
	OpenCloseThroughMounts(state, new vx::io::CFile(File().directory.c_str()), 10);
}
BENCHMARK(BM_OpenCloseThroughTenMounts);

// The same with the file's driver sandboxed: each open walks from the root's descriptor.
void BM_OpenCloseThroughTenMountsSandboxed(benchmark::State &state) {
	OpenCloseThroughMounts(state, new vx::io::CFile(File().directory.c_str(), true), 10);
}
BENCHMARK(BM_OpenCloseThroughTenMountsSandboxed);

// Growth with the number of mounts.
void BM_OpenCloseThroughMounts(benchmark::State &state) {
	OpenCloseThroughMounts(state, new vx::io::CFile(File().directory.c_str()), state.range(0));
}
BENCHMARK(BM_OpenCloseThroughMounts)->Arg(1)->Arg(10)->Arg(100);

// An open that is used: the first read also asks the file's type, as stdio's asks its block size.
void BM_OpenReadCloseThroughTenMounts(benchmark::State &state) {
	vx::io::Filesystem fs;
	fs.Mount(new vx::io::CFile(File().directory.c_str()), "@data/");
	for (int i = 1; i < 10; ++i)
		fs.Mount(new vx::io::Memory, ("@mount" + std::to_string(i) + "/").c_str());
	const vx::string path("@data/big.bin");
	char bytes[16];
	for (auto _ : state) {
		vx::io::Handle *handle = fs.Open(path);
		if (!handle || handle->Read(bytes, sizeof(bytes)) != sizeof(bytes))
			state.SkipWithError("read failed");
		benchmark::DoNotOptimize(bytes);
		delete handle;
	}
}
BENCHMARK(BM_OpenReadCloseThroughTenMounts);

void BM_OpenReadCloseWithFopen(benchmark::State &state) {
	const std::string path = File().path;
	char bytes[16];
	for (auto _ : state) {
		FILE *file = std::fopen(path.c_str(), "rb");
		if (!file || std::fread(bytes, 1, sizeof(bytes), file) != sizeof(bytes))
			state.SkipWithError("read failed");
		benchmark::DoNotOptimize(bytes);
		if (file)
			std::fclose(file);
	}
}
BENCHMARK(BM_OpenReadCloseWithFopen);

void BM_OpenCloseWithFopen(benchmark::State &state) {
	const std::string path = File().path;
	for (auto _ : state) {
		FILE *file = std::fopen(path.c_str(), "rb");
		benchmark::DoNotOptimize(file);
		std::fclose(file);
	}
}
BENCHMARK(BM_OpenCloseWithFopen);

} // namespace
