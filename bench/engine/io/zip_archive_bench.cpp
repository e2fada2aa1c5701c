// Reading every entry of archives of 10 and 10,000 entries of 1 KiB, through the zip driver over a
// memory file and over a host file, against inflating the same deflate streams with zlib alone.
// Deflated and stored archives: stored entries are served in place after a CRC check.
#include "engine/io/cfile.h"
#include "engine/io/memory_driver.h"
#include "engine/io/zip_driver.h"
#include "tests/engine/io/zip_fixture.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t entry_size = 1024;

std::string EntryContent(uint32_t seed) {
	static const char *const words[] = {"node ", "mesh ", "light ", "0.5 ", "texture ", "-2 ", "\n", "camera "};
	std::string text;
	uint32_t state = seed * 2654435761u + 1;
	while (text.size() < entry_size) {
		state = state * 1664525u + 1013904223u;
		text += words[(state >> 24) % 8];
	}
	text.resize(entry_size);
	return text;
}

struct Archive {
	std::string bytes;
	std::vector<std::string> names;
	std::vector<std::string> streams; // each entry's deflate stream, as it lies in the archive
	std::string directory;            // a host copy of the archive, removed at exit
	~Archive() {
		if (!directory.empty()) {
			std::error_code ignored;
			std::filesystem::remove_all(directory, ignored);
		}
	}
};

const Archive &Get(int entries, int method) {
	static std::map<std::pair<int, int>, std::unique_ptr<Archive>> made;
	std::unique_ptr<Archive> &archive = made[{entries, method}];
	if (archive)
		return *archive;
	archive = std::make_unique<Archive>();
	std::vector<ZipEntrySpec> specs;
	for (int i = 0; i < entries; ++i) {
		specs.push_back({"data/entry" + std::to_string(i) + ".txt", EntryContent(uint32_t(i)), method});
		archive->names.push_back(specs.back().name);
	}
	archive->bytes = BuildZip(specs);
	// The entries' streams exactly as they lie in the archive, found through the local headers.
	const std::string &bytes = archive->bytes;
	auto word = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
	for (size_t at = 0; method == Z_DEFLATED && bytes.compare(at, 4, "PK\x03\x04") == 0;) {
		const size_t start = at + 30 + word(at + 26) + word(at + 28);
		const size_t length = word(at + 18) | word(at + 20) << 16;
		archive->streams.push_back(bytes.substr(start, length));
		at = start + length;
	}
	if (method == Z_DEFLATED && archive->streams.size() != size_t(entries))
		std::abort();
	std::string pattern = (std::filesystem::temp_directory_path() / "morvane-zip-bench-XXXXXX").string();
	if (archive->bytes.empty() || !mkdtemp(pattern.data()))
		std::abort();
	archive->directory = pattern;
	FILE *file = std::fopen((pattern + "/archive.zip").c_str(), "wb");
	std::fwrite(archive->bytes.data(), 1, archive->bytes.size(), file);
	std::fclose(file);
	return *archive;
}

vx::io::Handle *MemoryArchive(const std::string &bytes) {
	vx::shared_ptr<vx::io::Memory> memory(new vx::io::Memory);
	std::unique_ptr<vx::io::Handle> writer(memory->Open("archive.zip", vx::io::ModeWrite));
	writer->Write(bytes.data(), bytes.size());
	return memory->Open("archive.zip");
}

// Arguments: entry count, 0 for a memory archive or 1 for a host file, the method.
void ZipDriverReadsEveryEntry(benchmark::State &state) {
	const int entries = int(state.range(0));
	const Archive &archive = Get(entries, int(state.range(2)));
	vx::shared_ptr<vx::io::CFile> host(new vx::io::CFile(archive.directory.c_str()));
	vx::shared_ptr<vx::io::Zip> zip(
	    new vx::io::Zip(state.range(1) ? host->Open("archive.zip") : MemoryArchive(archive.bytes)));
	std::vector<vx::string> names;
	for (const std::string &name : archive.names)
		names.emplace_back(name.c_str());
	char out[entry_size];
	for (auto _ : state) {
		for (const vx::string &name : names) {
			std::unique_ptr<vx::io::Handle> handle(zip->Open(name));
			if (!handle || handle->Read(out, entry_size) != entry_size) {
				state.SkipWithError("read failed");
				return;
			}
			benchmark::DoNotOptimize(out);
		}
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * entries * int64_t(entry_size));
}
BENCHMARK(ZipDriverReadsEveryEntry)
    ->ArgNames({"entries", "on_disk", "method"})
    ->Args({10, 0, Z_DEFLATED})
    ->Args({10000, 0, Z_DEFLATED})
    ->Args({10, 1, Z_DEFLATED})
    ->Args({10000, 1, Z_DEFLATED})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Unit(benchmark::kMillisecond);

// Each entry's stream inflated by zlib into fresh memory of the entry's size and slack bytes more.
void InflateEveryEntry(benchmark::State &state, size_t slack) {
	const int entries = int(state.range(0));
	const Archive &archive = Get(entries, Z_DEFLATED);
	for (auto _ : state) {
		for (const std::string &deflated : archive.streams) {
			std::unique_ptr<char[]> out(new char[entry_size + slack]);
			z_stream stream{};
			inflateInit2(&stream, -MAX_WBITS);
			stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.data()));
			stream.avail_in = uInt(deflated.size());
			stream.next_out = reinterpret_cast<Bytef *>(out.get());
			stream.avail_out = uInt(entry_size + slack);
			const bool done = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == entry_size;
			inflateEnd(&stream);
			if (!done) {
				state.SkipWithError("inflate failed");
				return;
			}
			benchmark::DoNotOptimize(out.get());
		}
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * entries * int64_t(entry_size));
}

// The yardstick: each entry's stream inflated by zlib into fresh memory of its size, as a reader
// of a file of known size would.
void ZlibInflatesEveryEntry(benchmark::State &state) { InflateEveryEntry(state, 0); }
BENCHMARK(ZlibInflatesEveryEntry)->ArgName("entries")->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same with 258 bytes of room past the entry, as the driver gives zlib when it reads a small
// entry whole: zlib's fast decoder then runs to the stream's end.
void ZlibInflatesEveryEntryWithRoom(benchmark::State &state) { InflateEveryEntry(state, 258); }
BENCHMARK(ZlibInflatesEveryEntryWithRoom)->ArgName("entries")->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
